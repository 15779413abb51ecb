#include "Embedder.h"

namespace art
{
namespace
{
juce::String writeIfChanged (const juce::File& file, const juce::String& content)
{
    if (file.existsAsFile() && file.loadFileAsString() == content)
        return {};
    return file.replaceWithText (content, false, false, "\n") ? juce::String() : "cannot write " + file.getFullPathName();
}

juce::String writeOne (const juce::String& stem, const std::vector<const ArtImage*>& images, const juce::File& artDir,
                       const juce::File& outDir)
{
    juce::String header = "#pragma once\n\n// The editor's embedded images, drawn by tools/artgen at build time. Generated: do not edit.\n\n";
    juce::String source = "// The editor's embedded images, drawn by tools/artgen at build time. Generated: do not edit.\n#include \"resources/"
                          + stem + ".h\"\n\n__asm__ (\n    \".section .rodata\\n\"\n";
    for (const auto* image : images)
    {
        const auto file = artDir.getChildFile (image->file);
        const auto size = file.getSize();
        if (size <= 0)
            return "missing image " + file.getFullPathName();
        const auto name = arrayName (*image);
        header << "extern const unsigned char " << name << "[" << juce::String (size) << "];\n";
        source << "    \".global " << name << "\\n\"\n"
               << "    \".type " << name << ", @object\\n\"\n"
               << "    \".balign 16\\n\"\n"
               << "    \"" << name << ":\\n\"\n"
               << "    \".incbin \\\"" << file.getFullPathName() << "\\\"\\n\"\n"
               << "    \".size " << name << ", " << juce::String (size) << "\\n\"\n";
    }
    source << "    \".previous\\n\");\n";
    // The source always changes with the bytes it includes, so it is rewritten every run.
    if (! outDir.getChildFile (stem + ".cpp").replaceWithText (source, false, false, "\n"))
        return "cannot write " + outDir.getChildFile (stem + ".cpp").getFullPathName();
    return writeIfChanged (outDir.getChildFile (stem + ".h"), header);
}
} // namespace

juce::String writeEmbeddedData (const std::vector<ArtImage>& images, const juce::File& artDir, const juce::File& outDir)
{
    if (! outDir.createDirectory())
        return "cannot create " + outDir.getFullPathName();
    std::vector<const ArtImage*> main, brand;
    for (const auto& image : images)
        (image.brand ? brand : main).push_back (&image);
    auto error = writeOne ("images", main, artDir, outDir);
    return error.isNotEmpty() ? error : writeOne ("kwimages", brand, artDir, outDir);
}
} // namespace art
