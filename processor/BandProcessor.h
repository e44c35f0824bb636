#pragma once

#include "CrossoverFilter.h"

// The processing state of one band.
struct BandProcessor
{
    CrossoverFilter lowPass;  // the band's upper edge (low-pass, or unity low shelves)
    CrossoverFilter highPass; // the band's lower edge (high-pass, or unity high shelves)
};
