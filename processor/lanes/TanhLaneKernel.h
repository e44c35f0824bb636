#pragma once

// The C library's single-precision tanh in lanes, bit for bit: glibc's tanhf and the expm1f it
// calls, every branch computed in every lane and the lane's own branch selected at the end. The
// branch limits are tests on the bit pattern, as in the scalar code. Included by the kernel
// translation units only (see LaneVectors.h).

// Bit-pattern limits of |x| (in the scalar code's notation).
constexpr int expm1ReductionLimit  = 0x3eb17218; // 0.5 ln 2: above it the argument is reduced
constexpr int expm1NearLimit       = 0x3f851592; // 1.5 ln 2: below it k is +-1
constexpr int expm1TinyLimit       = 0x33000000; // 2^-25: below it expm1 (x) = x
constexpr int tanhOneLimit         = 0x3f800000; // 1: from it tanh uses expm1 (2|x|)
constexpr int tanhSaturationLimit  = 0x41b00000; // 22: from it tanh is +-1
constexpr int tanhTinyLimit        = 0x24000000; // 2^-55: below it tanh (x) = x (1 + x)
constexpr int infinityBits         = 0x7f800000;

template <typename F, typename I>
inline F atLeast (I bits, int limit) noexcept   { return I::greaterThan (bits, I::broadcast (limit - 1)); }

template <typename F, typename I>
inline F below (I bits, int limit) noexcept     { return I::greaterThan (I::broadcast (limit), bits); }

// glibc's expm1f for the arguments tanhf hands it: -2|x| in (-2, 0) for |x| below 1, and 2|x| in
// [2, 44) from 1 on (what other lanes get is discarded). For these, the reduction's k is never +1,
// a reduction within 1.5 ln 2 always has k = -1, and the saturation to -1 below -27 ln 2 never
// applies; every branch that can be taken is computed as the scalar code computes it.
template <typename F, typename I>
inline F expm1ForTanhLanes (F x) noexcept
{
    const auto one = F::broadcast (1.0f);
    const auto signOfX = F::bitAnd (x, F::broadcast (-0.0f));
    const auto hx = I::bitsOf (x) & I::broadcast (0x7fffffff);

    // Argument reduction: x = k ln 2 + (hi - lo), c the rounding error of hi - lo. The scalar code
    // takes hi = x + ln2_hi, lo = -ln2_lo for k = -1, and x itself (c unused) for k = 0: both are
    // what x - t ln2_hi and t ln2_lo give for t = -1 and t = 0, exactly.
    const auto reduced = atLeast<F> (hx, expm1ReductionLimit + 1);
    const auto near = F::bitAnd (reduced, below<F> (hx, expm1NearLimit));

    const auto kFar = I::truncate (F::broadcast (1.4426950216e+00f) * x + F::bitXor (F::broadcast (0.5f), signOfX));
    const auto k = I::bitsOf (F::bitAnd (reduced, F::select (near, I::broadcast (-1).asFloatBits(), kFar.asFloatBits())));
    const auto t = k.toFloat();
    const auto hi = x - t * F::broadcast (6.9313812256e-01f);
    const auto lo = t * F::broadcast (9.0580006145e-06f);
    const auto r = hi - lo;
    const auto c = (hi - r) - lo;

    // The primary range.
    const auto hfx = F::broadcast (0.5f) * r;
    const auto hxs = r * hfx;
    const auto r1 = one + hxs * (F::broadcast (-3.3333335072e-02f)
                      + hxs * (F::broadcast (1.5873016091e-03f)
                      + hxs * (F::broadcast (-7.9365076090e-05f)
                      + hxs * (F::broadcast (4.0082177293e-06f)
                      + hxs * F::broadcast (-2.0109921195e-07f)))));
    const auto u = F::broadcast (3.0f) - r1 * hfx;
    auto e = hxs * ((r1 - u) / (F::broadcast (6.0f) - r * u));

    const auto resultK0 = r - (r * e - hxs);

    e = (r * (e - c) - c);
    e = e - hxs;

    const auto resultKMinus1 = F::broadcast (0.5f) * (r - e) - F::broadcast (0.5f);

    const auto exponentK = k.template shiftedLeft<23>();
    const auto twoToMinusK = (I::broadcast (0x7f) - k).template shiftedLeft<23>().asFloatBits();
    const auto scaled = [exponentK] (F y) { return (I::bitsOf (y) + exponentK).asFloatBits(); };

    const auto resultFar = scaled (one - (e - r)) - one;
    const auto resultMid = scaled ((one - twoToMinusK) - (e - r));
    const auto resultHigh = scaled ((r - (e + twoToMinusK)) + one);

    const auto kIsFar = F::bitOr (I::greaterThan (I::broadcast (-1), k), I::greaterThan (k, I::broadcast (56)));
    const auto kIsMid = I::greaterThan (I::broadcast (23), k);

    auto result = F::select (kIsMid, resultMid, resultHigh);
    result = F::select (kIsFar, resultFar, result);
    result = F::select (I::equal (k, I::broadcast (-1)), resultKMinus1, result);
    result = F::select (I::equal (k, I::broadcast (0)), resultK0, result);

    const auto tiny = below<F> (hx, expm1TinyLimit);
    return F::select (tiny, x, result);
}

template <typename F, typename I>
inline F tanhLanes (F x) noexcept
{
    const auto one = F::broadcast (1.0f);
    const auto two = F::broadcast (2.0f);
    const auto signOfX = F::bitAnd (x, F::broadcast (-0.0f));
    const auto ix = I::bitsOf (x) & I::broadcast (0x7fffffff);
    const auto absX = F::bitAndNot (F::broadcast (-0.0f), x);

    const auto fromOne = atLeast<F> (ix, tanhOneLimit);
    const auto argument = F::select (fromOne, two, F::broadcast (-2.0f)) * absX;
    const auto t = expm1ForTanhLanes<F, I> (argument);

    // From 1: 1 - 2 / (t + 2); below: -t / (t + 2). One division serves both.
    const auto quotient = F::select (fromOne, two, F::bitXor (t, F::broadcast (-0.0f))) / (t + two);
    auto z = F::select (fromOne, one - quotient, quotient);
    z = F::select (atLeast<F> (ix, tanhSaturationLimit), F::broadcast (1.0f - 1.0e-30f), z);
    auto result = F::bitXor (z, signOfX);

    result = F::select (below<F> (ix, tanhTinyLimit), x * (one + x), result);
    result = F::select (I::equal (ix, I::broadcast (0)), x, result);

    const auto reciprocal = one / x;
    const auto negative = I::greaterThan (I::broadcast (0), I::bitsOf (x)); // sign bit set
    const auto nonFinite = F::select (negative, reciprocal - one, reciprocal + one);
    return F::select (atLeast<F> (ix, infinityBits), nonFinite, result);
}

template <typename F, typename I>
void tanhOfLanes (const float* in, float* out, std::size_t count) noexcept
{
    std::size_t i = 0;

    for (; i + laneCount <= count; i += laneCount)
        tanhLanes<F, I> (F::load (in + i)).store (out + i);

    if (i < count)
    {
        float padded[laneCount] {};

        for (std::size_t j = i; j < count; ++j)
            padded[j - i] = in[j];

        tanhLanes<F, I> (F::load (padded)).store (padded);

        for (std::size_t j = i; j < count; ++j)
            out[j] = padded[j - i];
    }
}
