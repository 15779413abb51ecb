/*
 * Bridges the kit's drawing calls to one juce::Graphics and takes its typefaces from a shared
 * JuceKitFonts. The view builds a context on the stack for each paint and hands it to the frame,
 * so nothing may keep it beyond that call. Graphics state is not held here: saveState and
 * restoreState go to JUCE's own stack and must be paired.
 */
#pragma once

#include "CDrawContext.h"
#include "JuceKitFonts.h"

#include <juce_graphics/juce_graphics.h>

// Draws the kit's views with a JUCE graphics context.
class JuceDrawContext : public CDrawContext
{
public:
    JuceDrawContext(juce::Graphics& graphics, JuceKitFonts& fontSet) : g(graphics), fonts(fontSet) {}

    void fillRect(const CRect& rect, CColor colour) override;
    void fillRoundRect(const CRect& rect, double radius, CColor colour) override;
    void frameRect(const CRect& rect, CColor colour, double lineWidth) override;
    void drawLine(CPoint from, CPoint to, CColor colour, double lineWidth) override;
    void drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align, const CFontDesc* font,
                    CColor colour) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint offset) override;
    void saveState() override { g.saveState(); }
    void restoreState() override { g.restoreState(); }
    void translate(double dx, double dy) override;
    void clipTo(const CRect& rect) override;

    static juce::Colour toColour(CColor c) { return juce::Colour(c.red, c.green, c.blue, c.alpha); }
    static juce::Rectangle<float> toRect(const CRect& r)
    {
        return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.getWidth()),
                static_cast<float>(r.getHeight())};
    }

private:
    // Both references point to objects of the caller, which must outlive the context.
    juce::Graphics& g;
    JuceKitFonts& fonts;
};
