#pragma once

// The limiting rule the whole chain uses: lower when the value is below lower, else the smaller
// of the value and upper. A NaN passes through unchanged (neither comparison holds), so callers
// that must not see one replace it themselves.
inline constexpr float limitTo (float value, float lower, float upper) noexcept
{
    return value < lower ? lower : (upper < value ? upper : value);
}
