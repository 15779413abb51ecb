#pragma once

#include <cstdint>

// The engine's peak values by index: the levels of the input and of the output, each side, that
// the audio thread raises and the editor's meters take.
struct Peak
{
    enum Index : int32_t
    {
        inputLeft = 0,
        inputRight = 1,
        outputLeft = 2,
        outputRight = 3,
        count = 4
    };
};
