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
    const juce::String banner = "// The editor's embedded images, drawn by tools/artgen at build time. Generated: do not edit.\n";
    juce::String header = "#pragma once\n\n" + banner + "\n";
    juce::String elf, macho;
    for (const auto* image : images)
    {
        const auto file = artDir.getChildFile (image->file);
        const auto size = juce::String (file.getSize());
        if (file.getSize() <= 0)
            return "missing image " + file.getFullPathName();
        const auto name = arrayName (*image);
        const auto path = file.getFullPathName().replace ("\\", "\\\\").replace ("\"", "\\\"");
        header << "extern const unsigned char " << name << "[" << size << "];\n";
        elf << "    \".global " << name << "\\n\"\n    \".type " << name << ", @object\\n\"\n    \".balign 16\\n\"\n    \"" << name
            << ":\\n\"\n    \".incbin \\\"" << path << "\\\"\\n\"\n    \".size " << name << ", " << size << "\\n\"\n";
        macho << "    \".globl _" << name << "\\n\"\n    \".p2align 4\\n\"\n    \"_" << name << ":\\n\"\n    \".incbin \\\"" << path
              << "\\\"\\n\"\n";
    }
    const auto source = banner + "#include \"resources/" + stem + ".h\"\n\n#if defined (__APPLE__)\n__asm__ (\n    \".const\\n\"\n" + macho
                        + "    \".text\\n\");\n#else\n__asm__ (\n    \".section .rodata\\n\"\n" + elf + "    \".previous\\n\");\n#endif\n";
    // The source always changes with the bytes it pulls in, so it is written every run.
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
