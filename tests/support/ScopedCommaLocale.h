#pragma once

#include <clocale>
#include <locale>
#include <string>

// Installs, for its lifetime, a global C++ locale that writes numbers the way much of Europe
// does: a decimal comma and a point between groups of three digits (8000.5 -> "8.000,5"). When
// the machine has a comma locale for the C library as well, LC_NUMERIC is switched to it too.
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
        : previous (std::locale::global (std::locale (std::locale::classic(), new CommaNumpunct()))),
          previousCNumeric (std::setlocale (LC_NUMERIC, nullptr))
    {
        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }

    ~ScopedCommaLocale()
    {
        std::setlocale (LC_NUMERIC, previousCNumeric.c_str());
        std::locale::global (previous);
    }

    ScopedCommaLocale (const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator= (const ScopedCommaLocale&) = delete;

private:
    struct CommaNumpunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    std::locale previous;
    std::string previousCNumeric;
};
