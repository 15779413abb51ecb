#pragma once

#include "CBaseObject.h"

#include <cstdint>
#include <string>

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

enum CHoriTxtAlign : int32_t
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};

// A font by family, size in points and face flags. Drawing picks an installed face that fits.
class CFontDesc : public CBaseObject
{
public:
    CFontDesc(std::string familyName, double fontSize, int32_t fontStyle = kNormalFace)
        : name(std::move(familyName)), size(fontSize), style(fontStyle)
    {
    }

    const std::string& getName() const { return name; }
    double getSize() const { return size; }
    int32_t getStyle() const { return style; }

private:
    std::string name;
    double size;
    int32_t style;
};
