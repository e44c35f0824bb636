#pragma once

#include <string>

// Text building for the tests of the saved-state reader (no test framework needed).
namespace text_support
{
    // The piece written count times in a row.
    inline std::string repeat (const std::string& piece, int count)
    {
        std::string result;

        for (int i = 0; i < count; ++i)
            result += piece;

        return result;
    }
}
