#pragma once

#include "CColor.h"

// The wizard's colours.
namespace KWOIPalette
{
constexpr CColor backgroundColour{25, 27, 31, 255};
constexpr CColor panelColour{54, 58, 65, 255};
constexpr CColor textColour{255, 255, 255, 255};
constexpr CColor transparentColour{0, 0, 0, 0};
constexpr CColor highlightColour{86, 207, 255, 255};
constexpr CColor linkColour{12, 191, 242, 255};
// Secondary text and the warning under the folder field.
constexpr CColor legendColour{142, 148, 156, 255};
constexpr CColor warningColour{255, 90, 90, 255};
} // namespace KWOIPalette
