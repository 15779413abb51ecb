/*
 * Carries out the kit's drawing calls on a JUCE graphics context, converting rectangles and
 * colours on the way. Each shape or text call sets its own colour first, so none depends on the
 * one before. Translation and clipping do accumulate, and they affect all later calls until the
 * saved state is restored.
 */
#include "JuceDrawContext.h"

#include "CBitmap.h"
#include "JuceKitBitmap.h"

#include <algorithm>
#include <cmath>

void JuceDrawContext::fillRect(const CRect& rect, CColor colour)
{
    g.setColour(toColour(colour));
    g.fillRect(toRect(rect));
}

void JuceDrawContext::fillRoundRect(const CRect& rect, double radius, CColor colour)
{
    g.setColour(toColour(colour));
    g.fillRoundedRectangle(toRect(rect), static_cast<float>(radius));
}

void JuceDrawContext::frameRect(const CRect& rect, CColor colour, double lineWidth)
{
    g.setColour(toColour(colour));
    g.drawRect(toRect(rect), static_cast<float>(lineWidth));
}

void JuceDrawContext::drawLine(CPoint from, CPoint to, CColor colour, double lineWidth)
{
    g.setColour(toColour(colour));
    g.drawLine(static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(to.x),
               static_cast<float>(to.y), static_cast<float>(lineWidth));
}

void JuceDrawContext::drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align,
                                 const CFontDesc* font, CColor colour)
{
    if (text.empty())
        return;
    g.setColour(toColour(colour));
    g.setFont(fonts.resolve(font));
    // An alignment other than centre or right falls back to left.
    const int horizontal = align == kCenterText  ? juce::Justification::horizontallyCentred
                           : align == kRightText ? juce::Justification::right
                                                 : juce::Justification::left;
    // The byte count is passed along because the text is UTF-8. The final false turns off the
    // ellipsis, so text that is too long is cut.
    g.drawText(juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())), toRect(rect),
               juce::Justification(horizontal | juce::Justification::verticallyCentred), false);
}

void JuceDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint offset)
{
    // The cast gives null for a missing image as well as for one of another platform type, and
    // nothing is drawn then.
    const auto* platform = dynamic_cast<const JuceKitBitmap*>(bitmap.getPlatformBitmap());
    if (platform == nullptr || !platform->image.isValid())
        return;
    const double scale = bitmap.getScaleFactor();
    // The part of the image that falls into dest at the bitmap's own size.
    const double w = std::min(dest.getWidth(), bitmap.getWidth() - offset.x);
    // The image is never stretched to fill dest. With dest 50 wide, a bitmap 40 wide and offset
    // 10, w is 30; at scale 2 the source then starts at pixel 20 and is 60 pixels wide.
    const double h = std::min(dest.getHeight(), bitmap.getHeight() - offset.y);
    if (w <= 0 || h <= 0)
        return;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(platform->image, static_cast<int>(std::lround(dest.left)), static_cast<int>(std::lround(dest.top)),
                static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)),
                static_cast<int>(std::lround(offset.x * scale)), static_cast<int>(std::lround(offset.y * scale)),
                static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale)));
}

void JuceDrawContext::translate(double dx, double dy)
{
    // Added to the current transform, so nested containers sum their offsets.
    g.addTransform(juce::AffineTransform::translation(static_cast<float>(dx), static_cast<float>(dy)));
}

void JuceDrawContext::clipTo(const CRect& rect)
{
    // Narrows the current clip and cannot widen it. Fractions round outwards: 10.4 to 20.2 becomes
    // 10 to 21, so partly covered edge pixels are kept.
    g.reduceClipRegion(toRect(rect).getSmallestIntegerContainer());
}
