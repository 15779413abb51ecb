#pragma once

#include <cstdint>

// An editor's rectangle, in whole pixels.
struct ERect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};
