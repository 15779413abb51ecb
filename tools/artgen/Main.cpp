// tavro_artgen: draws the editor's artwork and embeds it.
//   tavro_artgen draw <art-dir> <source-dir>   every image, then images.h/.cpp and kwimages.h/.cpp
//   tavro_artgen sheet <art-dir>               contact sheet and previews from the written images
//   tavro_artgen crop <in.png> x y w h zoom <out.png>   a magnified cut-out, for review
#include "ContactSheet.h"
#include "Embedder.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// The message goes to stderr and the returned 1 becomes the exit code, so a command can end with
// one return statement.
int fail (const juce::String& message)
{
    std::cerr << "tavro_artgen: " << message << std::endl;
    return 1;
}

// Draws one catalogue entry and writes it into dir. An empty result means success and anything
// else is the error message, which lets draw collect the results of a whole run.
juce::String encode (const art::ArtImage& spec, const juce::File& dir)
{
    auto image = spec.draw();
    // The size is checked before the old file is deleted, so a picture of the wrong size leaves
    // the earlier file in place.
    if (image.getWidth() != spec.width || image.getHeight() != spec.height)
        return spec.file + " came out " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight());
    // Both pngOpaque and jpeg lose their alpha channel here.
    if (spec.encoding != art::Encoding::png)
        image = image.convertedToFormat (juce::Image::RGB);

    const auto file = dir.getChildFile (spec.file);
    // FileOutputStream appends to a file that already exists, so the old one has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return "cannot write " + file.getFullPathName();
    if (spec.encoding == art::Encoding::jpeg)
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.94f);
        return jpeg.writeImageToStream (image, stream) ? juce::String() : "cannot encode " + spec.file;
    }
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream) ? juce::String() : "cannot encode " + spec.file;
}

int draw (const juce::File& artDir, const juce::File& sourceDir)
{
    if (! artDir.createDirectory())
        return fail ("cannot create " + artDir.getFullPathName());
    const auto images = art::imageCatalogue();

    // One picture after another: JUCE's glyph loading is not thread safe, and every build must
    // draw the same bytes.
    std::vector<juce::String> errors;
    for (const auto& image : images)
        errors.push_back (encode (image, artDir));
    // By now each image has been tried, but only the first message in catalogue order is reported.
    // A failure also stops the run before the embedded sources are written.
    for (const auto& e : errors)
        if (e.isNotEmpty())
            return fail (e);

    const auto error = art::writeEmbeddedData (images, artDir, sourceDir);
    return error.isEmpty() ? 0 : fail (error);
}

int sheet (const juce::File& artDir)
{
    // After the first error the remaining previews are skipped. Without one the loops write
    // preview-1x.png, preview-options-1x.png, preview-2x.png and preview-options-2x.png.
    auto error = art::writeContactSheet (art::imageCatalogue(), artDir, artDir.getChildFile ("contact-sheet.png"));
    for (auto s : { 1.0f, 2.0f })
        for (auto overlay : { false, true })
            if (error.isEmpty())
                error = art::writePreview (artDir, s, overlay,
                                           artDir.getChildFile (juce::String ("preview") + (overlay ? "-options" : "") + "-"
                                                                + juce::String ((int) s) + "x.png"));
    return error.isEmpty() ? 0 : fail (error);
}

int crop (const juce::StringArray& args)
{
    const auto in = juce::ImageFileFormat::loadFrom (juce::File (args[2]));
    if (! in.isValid())
        return fail ("cannot read " + args[2]);
    // A rectangle that hangs over the edge is trimmed: 20 x 20 at (90, 90) in a 100 x 100 image
    // leaves 10 x 10.
    const auto r = juce::Rectangle<int> (args[3].getIntValue(), args[4].getIntValue(), args[5].getIntValue(), args[6].getIntValue())
                       .getIntersection (in.getBounds());
    if (r.isEmpty())
        return fail ("the cut-out lies outside the image");
    // A zoom that is zero, negative or not a number counts as 1.
    const auto zoom = juce::jmax (1, args[7].getIntValue());
    juce::Image out (juce::Image::RGB, r.getWidth() * zoom, r.getHeight() * zoom, true);
    juce::Graphics g (out);
    g.fillCheckerBoard (out.getBounds().toFloat(), 8.0f, 8.0f, juce::Colour (0xff404040), juce::Colour (0xff505050));
    // Nearest-neighbour sampling keeps each source pixel a hard square of zoom x zoom.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (in, 0, 0, out.getWidth(), out.getHeight(), r.getX(), r.getY(), r.getWidth(), r.getHeight());
    juce::File file (args[8]);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (out, stream) ? 0 : fail ("cannot write " + args[8]);
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE has to stay initialised while fonts and images are in use, so this object lives until
    // main returns.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto faces = art::loadFaces();
    if (faces.isNotEmpty())
        return fail (faces);

    // The count includes the program's name. StringArray gives an empty string for an index out of
    // range, so a call without arguments ends at the usage message.
    if (args[1] == "draw" && args.size() == 4)
        return draw (juce::File (args[2]), juce::File (args[3]));
    if (args[1] == "sheet" && args.size() == 3)
        return sheet (juce::File (args[2]));
    if (args[1] == "crop" && args.size() == 9)
        return crop (args);
    return fail ("usage: tavro_artgen draw <art-dir> <source-dir> | sheet <art-dir> | crop <in> x y w h zoom <out>");
}
