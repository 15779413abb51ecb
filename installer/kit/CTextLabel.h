/*
 * Adds a stored string to CParamDisplay and hands it out as the display text; setText is virtual
 * so that CTextEdit can also reset its caret.
 */
#pragma once

#include "CParamDisplay.h"

#include <string>

// A line of fixed UTF-8 text.
class CTextLabel : public CParamDisplay
{
public:
    explicit CTextLabel(const CRect& size, const std::string& text = {}, CBitmap* background = nullptr,
                        int32_t style = kDefaultStyle);

    virtual void setText(const std::string& newText);
    const std::string& getText() const { return text; }
    std::string getDisplayText() const override { return text; }

protected:
    std::string text;
};
