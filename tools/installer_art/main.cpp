// Draws the installer's bitmaps: the side logo, the check box and the window icon, in the
// product's look (dark anodised panel, one light from the top left, amber placement accent).
// Usage: installer_art OUTPUT_FOLDER

#include "ArtKit.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
using juce::Colour;

// The editor's palette, under the names these pictures use.
const Colour& panelTop = art::colour::panelTop;
const Colour& panelBottom = art::colour::panelBottom;
const Colour& plate = art::colour::plate;
const Colour& plateTopEdge = art::colour::plateTopEdge;
const Colour& plateBottomEdge = art::colour::plateBottomEdge;
const Colour& recess = art::colour::recess;
const Colour& legend = art::colour::title;
const Colour& legendDim = art::colour::legend;
const Colour& amber = art::colour::amber;
const Colour& teal = art::colour::teal;
const Colour link(0xff0cbff2);

juce::Font face(float points, bool semibold)
{
    const juce::StringArray names = juce::Font::findAllTypefaceNames();
    const juce::String family = names.contains("Inter") ? "Inter" : juce::Font::getDefaultSansSerifFontName();
    juce::Font f(family, points, juce::Font::plain);
    const juce::StringArray styles = juce::Font::findAllTypefaceStyles(family);
    if (semibold)
        f.setTypefaceStyle(styles.contains("Semi Bold") ? "Semi Bold" : styles.contains("SemiBold") ? "SemiBold" : "Bold");
    else if (styles.contains("Light"))
        f.setTypefaceStyle("Light");
    return f.withPointHeight(points);
}

void drawTracked(juce::Graphics& g, const juce::String& text, juce::Font font, float tracking, juce::Rectangle<float> area)
{
    font.setExtraKerningFactor(tracking);
    g.setFont(font);
    g.drawText(text, area, juce::Justification::centred, false);
}

// A top view of a listener: head, nose forward (up), two ears, with a rim light from the top left.
void drawListener(juce::Graphics& g, juce::Point<float> c, float r)
{
    g.setColour(juce::Colour(0xff5a6068));
    g.fillEllipse(c.x - r * 1.18f, c.y - r * 0.28f, r * 0.36f, r * 0.56f);
    g.fillEllipse(c.x + r * 0.82f, c.y - r * 0.28f, r * 0.36f, r * 0.56f);
    juce::ColourGradient head(juce::Colour(0xff8d939b), c.x - r * 0.5f, c.y - r * 0.6f, juce::Colour(0xff3e434a),
                              c.x + r * 0.6f, c.y + r * 0.8f, true);
    g.setGradientFill(head);
    g.fillEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    juce::Path nose;
    nose.addTriangle(c.x - r * 0.2f, c.y - r * 0.92f, c.x + r * 0.2f, c.y - r * 0.92f, c.x, c.y - r * 1.22f);
    g.setColour(juce::Colour(0xff7a8088));
    g.fillPath(nose);
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    juce::Path rim;
    rim.addCentredArc(c.x, c.y, r - 0.8f, r - 0.8f, 0, -2.2f, -0.4f, true);
    g.strokePath(rim, juce::PathStrokeType(1.4f));
}

// A small speaker cabinet seen from above, turned by angle, its cone in amber.
void drawSpeaker(juce::Graphics& g, juce::Point<float> c, float size, float angle, float alpha)
{
    juce::Graphics::ScopedSaveState save(g);
    g.addTransform(juce::AffineTransform::rotation(angle).translated(c));
    const juce::Rectangle<float> box(-size / 2, -size * 0.38f, size, size * 0.76f);
    g.setColour(juce::Colours::black.withAlpha(0.35f * alpha));
    g.fillRoundedRectangle(box.translated(1.2f, 1.6f), size * 0.12f);
    juce::ColourGradient body(juce::Colour(0xff4a4f57).withAlpha(alpha), box.getX(), box.getY(),
                              juce::Colour(0xff2a2d33).withAlpha(alpha), box.getRight(), box.getBottom(), false);
    g.setGradientFill(body);
    g.fillRoundedRectangle(box, size * 0.12f);
    g.setColour(amber.withAlpha(alpha));
    g.fillRoundedRectangle(-size * 0.36f, -size * 0.46f, size * 0.72f, size * 0.14f, size * 0.05f);
}

// An arc of radius r around c, from -extent to extent radians off straight up.
juce::Path arcAround(juce::Point<float> c, float r, float extent)
{
    juce::Path arc;
    arc.addCentredArc(c.x, c.y, r, r, 0, -extent, extent, true);
    return arc;
}

// The point at angle a (radians off straight up) on the circle of radius r around c.
juce::Point<float> onCircle(juce::Point<float> c, float r, float a)
{
    return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}

// The placement accent: an amber arc over a wider faint glow of it.
void drawSpread(juce::Graphics& g, const juce::Path& spread, float glowWidth, float glowAlpha, float lineWidth)
{
    g.setColour(amber.withAlpha(glowAlpha));
    g.strokePath(spread, juce::PathStrokeType(glowWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(amber);
    g.strokePath(spread, juce::PathStrokeType(lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void save(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
        std::cerr << "installer_art: cannot write " << file.getFullPathName() << "\n";
        std::exit(1);
    }
}

// The side logo of every page: 114 × 354 points, drawn at twice that.
juce::Image drawSideLogo()
{
    const int s = 2;
    const int w = 114 * s, h = 354 * s;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(s)));
    const juce::Rectangle<float> area(0, 0, 114, 354);

    // The plate, with its top and bottom edges.
    const auto plateArea = area.reduced(1.0f);
    juce::ColourGradient base(plate.brighter(0.04f), 0, 0, panelBottom, 0, 354, false);
    g.setGradientFill(base);
    g.fillRoundedRectangle(plateArea, 8);
    g.setColour(plateTopEdge);
    g.drawRoundedRectangle(plateArea, 8, 1.0f);
    g.setColour(plateBottomEdge);
    g.drawLine(10, 352.5f, 104, 352.5f, 1.0f);

    // The speaker field: a recess with faint arcs, the listener, speakers placed around it.
    const juce::Point<float> centre(57, 112);
    const auto field = juce::Rectangle<float>(9, 18, 96, 168);
    g.setColour(recess);
    g.fillRoundedRectangle(field, 6);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawRoundedRectangle(field.translated(0, -0.5f), 6, 1);
    for (int i = 1; i <= 4; ++i)
    {
        g.setColour(legendDim.withAlpha(0.10f + 0.03f * static_cast<float>(4 - i)));
        g.strokePath(arcAround(centre, 13.0f * static_cast<float>(i) + 6.0f, 1.25f), juce::PathStrokeType(0.8f));
    }
    // The spread: an amber arc in front of the listener.
    drawSpread(g, arcAround(centre, 38, 0.95f), 7.0f, 0.18f, 1.6f);
    for (int i = 0; i < 5; ++i)
    {
        const float a = -0.95f + 0.475f * static_cast<float>(i);
        drawSpeaker(g, onCircle(centre, 38.0f, a), 11.0f, a, i == 2 ? 1.0f : 0.85f);
    }
    // A motion pulse along the lane under the field.
    drawListener(g, centre, 10.0f);
    g.setColour(teal.withAlpha(0.85f));
    g.fillRoundedRectangle(22, 168, 70, 2.2f, 1.1f);
    g.setColour(teal.withAlpha(0.2f));
    g.fillRoundedRectangle(20, 166, 74, 6.2f, 3.1f);

    // The wordmark and its line.
    g.setColour(legend);
    drawTracked(g, "TAVRO", face(21, false), 0.28f, {0, 198, 114, 28});
    g.setColour(legendDim);
    drawTracked(g, "STEREO PLACEMENT", face(6.6f, true), 0.12f, {0, 226, 114, 12});

    g.setColour(plateTopEdge);
    g.drawLine(30, 262, 84, 262, 1.0f);
    g.setColour(legendDim);
    drawTracked(g, "SETUP", face(7.5f, true), 0.30f, {0, 270, 114, 12});

    // The maker, in the brand bar at the foot.
    g.setColour(recess);
    g.fillRoundedRectangle(9, 318, 96, 26, 5);
    g.setColour(amber);
    g.fillEllipse(19, 328, 6, 6);
    g.setColour(legend);
    drawTracked(g, "Ostrevan", face(10.5f, true), 0.06f, {24, 318, 78, 26});
    return image;
}

// The check box: unchecked above, checked below, 12 points square each, drawn at twice that.
juce::Image drawCheckbox()
{
    const int s = 2;
    juce::Image image(juce::Image::ARGB, 12 * s, 24 * s, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(s)));
    for (int half = 0; half < 2; ++half)
    {
        const juce::Rectangle<float> box(1.0f, 1.0f + 12.0f * static_cast<float>(half), 10.0f, 10.0f);
        if (half == 0)
        {
            g.setColour(recess);
            g.fillRoundedRectangle(box, 2.2f);
            g.setColour(juce::Colour(0xff5a6068));
            g.drawRoundedRectangle(box.reduced(0.4f), 2.0f, 0.8f);
        }
        else
        {
            juce::ColourGradient fill(link.brighter(0.25f), box.getX(), box.getY(), link.darker(0.2f), box.getRight(),
                                      box.getBottom(), false);
            g.setGradientFill(fill);
            g.fillRoundedRectangle(box, 2.2f);
            juce::Path tick;
            tick.startNewSubPath(box.getX() + 2.4f, box.getCentreY() + 0.2f);
            tick.lineTo(box.getX() + 4.3f, box.getBottom() - 2.6f);
            tick.lineTo(box.getRight() - 2.2f, box.getY() + 2.6f);
            g.setColour(juce::Colours::white);
            g.strokePath(tick, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    return image;
}

// The window icon, 256 pixels square.
juce::Image drawIcon()
{
    juce::Image image(juce::Image::ARGB, 256, 256, true);
    juce::Graphics g(image);
    const juce::Rectangle<float> body(12, 12, 232, 232);
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.fillRoundedRectangle(body.translated(3, 5), 46);
    juce::ColourGradient base(panelTop.brighter(0.08f), 0, 12, panelBottom, 0, 244, false);
    g.setGradientFill(base);
    g.fillRoundedRectangle(body, 46);
    g.setColour(plateTopEdge.brighter(0.2f));
    g.drawRoundedRectangle(body.reduced(1.5f), 45, 2.0f);

    const juce::Point<float> centre(128, 160);
    g.setColour(legendDim.withAlpha(0.18f));
    for (int i = 1; i <= 3; ++i)
        g.strokePath(arcAround(centre, 30.0f * static_cast<float>(i) + 8.0f, 1.2f), juce::PathStrokeType(2.0f));
    drawSpread(g, arcAround(centre, 82, 0.9f), 18.0f, 0.2f, 5.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float a = -0.9f + 0.9f * static_cast<float>(i);
        drawSpeaker(g, onCircle(centre, 82, a), 34, a, 1.0f);
    }
    drawListener(g, centre, 26);
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: installer_art OUTPUT_FOLDER\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "installer_art: cannot create " << argv[1] << "\n";
        return 1;
    }
    // The faces the editor's artwork is drawn with; none is replaced by another.
    if (const juce::String missing = art::loadFaces(); missing.isNotEmpty())
    {
        std::cerr << "installer_art: " << missing << "\n";
        return 1;
    }
    save(drawSideLogo(), folder.getChildFile("QDLogoSmall.png"));
    save(drawCheckbox(), folder.getChildFile("ButtonCheckbox.png"));
    save(drawIcon(), folder.getChildFile("Icon.png"));
    return 0;
}
