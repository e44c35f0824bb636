#pragma once

// Eight float lanes as one value, for the lane kernels. Sse2Lanes holds them in two 4-wide SSE2
// registers, Avx2Lanes in one 8-wide AVX2 register; both offer the same operations, so a kernel is
// written once as a template and compiled for each instruction set in its own translation unit.
//
// Every operation is one IEEE single-precision operation per lane (no fused multiply-add, no
// approximate reciprocal), so a kernel that repeats a scalar formula operation for operation gives
// the scalar formula's result in every lane. Operand order is kept as written in the scalar code.
//
// This header is included only by the kernel translation units, after <immintrin.h>, inside the
// namespace of their instruction set, so no inline function compiled for AVX2 can stand in for an
// SSE2 one at link time.

#if ! defined (TOLVANE_LANE_KERNEL_UNIT)
 #error "LaneVectors.h belongs to the lane kernel translation units only"
#endif

struct Sse2Lanes
{
    __m128 lo, hi;

    static Sse2Lanes load (const float* p) noexcept         { return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) }; }
    void store (float* p) const noexcept                    { _mm_storeu_ps (p, lo); _mm_storeu_ps (p + 4, hi); }
    static Sse2Lanes broadcast (float x) noexcept           { return { _mm_set1_ps (x), _mm_set1_ps (x) }; }

    friend Sse2Lanes operator+ (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_add_ps (a.lo, b.lo), _mm_add_ps (a.hi, b.hi) }; }
    friend Sse2Lanes operator- (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_sub_ps (a.lo, b.lo), _mm_sub_ps (a.hi, b.hi) }; }
    friend Sse2Lanes operator* (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_mul_ps (a.lo, b.lo), _mm_mul_ps (a.hi, b.hi) }; }
    friend Sse2Lanes operator/ (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_div_ps (a.lo, b.lo), _mm_div_ps (a.hi, b.hi) }; }

    // Comparisons give all-ones lanes where true; an unordered comparison (not-a-number) is false.
    static Sse2Lanes lessThan (Sse2Lanes a, Sse2Lanes b) noexcept    { return { _mm_cmplt_ps (a.lo, b.lo), _mm_cmplt_ps (a.hi, b.hi) }; }
    static Sse2Lanes greaterThan (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_cmpgt_ps (a.lo, b.lo), _mm_cmpgt_ps (a.hi, b.hi) }; }

    static Sse2Lanes bitAnd (Sse2Lanes a, Sse2Lanes b) noexcept    { return { _mm_and_ps (a.lo, b.lo), _mm_and_ps (a.hi, b.hi) }; }
    static Sse2Lanes bitOr (Sse2Lanes a, Sse2Lanes b) noexcept     { return { _mm_or_ps (a.lo, b.lo), _mm_or_ps (a.hi, b.hi) }; }
    static Sse2Lanes bitXor (Sse2Lanes a, Sse2Lanes b) noexcept    { return { _mm_xor_ps (a.lo, b.lo), _mm_xor_ps (a.hi, b.hi) }; }
    static Sse2Lanes bitAndNot (Sse2Lanes notThis, Sse2Lanes b) noexcept { return { _mm_andnot_ps (notThis.lo, b.lo), _mm_andnot_ps (notThis.hi, b.hi) }; }

    // a where the mask lane is all ones, b where it is zero.
    static Sse2Lanes select (Sse2Lanes mask, Sse2Lanes a, Sse2Lanes b) noexcept
    {
        return bitOr (bitAnd (mask, a), bitAndNot (mask, b));
    }
};

struct Sse2IntLanes
{
    __m128i lo, hi;

    static Sse2IntLanes broadcast (int x) noexcept { return { _mm_set1_epi32 (x), _mm_set1_epi32 (x) }; }
    static Sse2IntLanes bitsOf (Sse2Lanes f) noexcept { return { _mm_castps_si128 (f.lo), _mm_castps_si128 (f.hi) }; }
    Sse2Lanes asFloatBits() const noexcept { return { _mm_castsi128_ps (lo), _mm_castsi128_ps (hi) }; }

    // C conversions: float to int truncates toward zero, int to float rounds to nearest.
    static Sse2IntLanes truncate (Sse2Lanes f) noexcept { return { _mm_cvttps_epi32 (f.lo), _mm_cvttps_epi32 (f.hi) }; }
    Sse2Lanes toFloat() const noexcept { return { _mm_cvtepi32_ps (lo), _mm_cvtepi32_ps (hi) }; }

    friend Sse2IntLanes operator+ (Sse2IntLanes a, Sse2IntLanes b) noexcept { return { _mm_add_epi32 (a.lo, b.lo), _mm_add_epi32 (a.hi, b.hi) }; }
    friend Sse2IntLanes operator- (Sse2IntLanes a, Sse2IntLanes b) noexcept { return { _mm_sub_epi32 (a.lo, b.lo), _mm_sub_epi32 (a.hi, b.hi) }; }
    friend Sse2IntLanes operator& (Sse2IntLanes a, Sse2IntLanes b) noexcept { return { _mm_and_si128 (a.lo, b.lo), _mm_and_si128 (a.hi, b.hi) }; }

    template <int bits> Sse2IntLanes shiftedLeft() const noexcept { return { _mm_slli_epi32 (lo, bits), _mm_slli_epi32 (hi, bits) }; }

    // Signed comparisons, as float-typed masks for Sse2Lanes::select.
    static Sse2Lanes greaterThan (Sse2IntLanes a, Sse2IntLanes b) noexcept
    {
        return { _mm_castsi128_ps (_mm_cmpgt_epi32 (a.lo, b.lo)), _mm_castsi128_ps (_mm_cmpgt_epi32 (a.hi, b.hi)) };
    }

    static Sse2Lanes equal (Sse2IntLanes a, Sse2IntLanes b) noexcept
    {
        return { _mm_castsi128_ps (_mm_cmpeq_epi32 (a.lo, b.lo)), _mm_castsi128_ps (_mm_cmpeq_epi32 (a.hi, b.hi)) };
    }
};

#if defined (__AVX2__)

struct Avx2Lanes
{
    __m256 v;

    static Avx2Lanes load (const float* p) noexcept         { return { _mm256_loadu_ps (p) }; }
    void store (float* p) const noexcept                    { _mm256_storeu_ps (p, v); }
    static Avx2Lanes broadcast (float x) noexcept           { return { _mm256_set1_ps (x) }; }

    friend Avx2Lanes operator+ (Avx2Lanes a, Avx2Lanes b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend Avx2Lanes operator- (Avx2Lanes a, Avx2Lanes b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend Avx2Lanes operator* (Avx2Lanes a, Avx2Lanes b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    friend Avx2Lanes operator/ (Avx2Lanes a, Avx2Lanes b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }

    // Ordered, non-signalling comparisons: the same results as SSE2's cmplt and cmpgt.
    static Avx2Lanes lessThan (Avx2Lanes a, Avx2Lanes b) noexcept    { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ) }; }
    static Avx2Lanes greaterThan (Avx2Lanes a, Avx2Lanes b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ) }; }

    static Avx2Lanes bitAnd (Avx2Lanes a, Avx2Lanes b) noexcept    { return { _mm256_and_ps (a.v, b.v) }; }
    static Avx2Lanes bitOr (Avx2Lanes a, Avx2Lanes b) noexcept     { return { _mm256_or_ps (a.v, b.v) }; }
    static Avx2Lanes bitXor (Avx2Lanes a, Avx2Lanes b) noexcept    { return { _mm256_xor_ps (a.v, b.v) }; }
    static Avx2Lanes bitAndNot (Avx2Lanes notThis, Avx2Lanes b) noexcept { return { _mm256_andnot_ps (notThis.v, b.v) }; }

    static Avx2Lanes select (Avx2Lanes mask, Avx2Lanes a, Avx2Lanes b) noexcept
    {
        return { _mm256_blendv_ps (b.v, a.v, mask.v) };
    }
};

struct Avx2IntLanes
{
    __m256i v;

    static Avx2IntLanes broadcast (int x) noexcept { return { _mm256_set1_epi32 (x) }; }
    static Avx2IntLanes bitsOf (Avx2Lanes f) noexcept { return { _mm256_castps_si256 (f.v) }; }
    Avx2Lanes asFloatBits() const noexcept { return { _mm256_castsi256_ps (v) }; }

    static Avx2IntLanes truncate (Avx2Lanes f) noexcept { return { _mm256_cvttps_epi32 (f.v) }; }
    Avx2Lanes toFloat() const noexcept { return { _mm256_cvtepi32_ps (v) }; }

    friend Avx2IntLanes operator+ (Avx2IntLanes a, Avx2IntLanes b) noexcept { return { _mm256_add_epi32 (a.v, b.v) }; }
    friend Avx2IntLanes operator- (Avx2IntLanes a, Avx2IntLanes b) noexcept { return { _mm256_sub_epi32 (a.v, b.v) }; }
    friend Avx2IntLanes operator& (Avx2IntLanes a, Avx2IntLanes b) noexcept { return { _mm256_and_si256 (a.v, b.v) }; }

    template <int bits> Avx2IntLanes shiftedLeft() const noexcept { return { _mm256_slli_epi32 (v, bits) }; }

    static Avx2Lanes greaterThan (Avx2IntLanes a, Avx2IntLanes b) noexcept
    {
        return { _mm256_castsi256_ps (_mm256_cmpgt_epi32 (a.v, b.v)) };
    }

    static Avx2Lanes equal (Avx2IntLanes a, Avx2IntLanes b) noexcept
    {
        return { _mm256_castsi256_ps (_mm256_cmpeq_epi32 (a.v, b.v)) };
    }
};

#endif
