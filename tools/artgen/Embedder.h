#pragma once

#include "ImageCatalogue.h"

// Writes the data-only files that embed the encoded images: images.h/.cpp and kwimages.h/.cpp.
// Each array is declared with its exact length, so sizeof gives the file's byte count; the
// bytes are pulled in by the assembler from the files just written, which keeps the build
// from parsing megabytes of initialisers.
namespace art
{
juce::String writeEmbeddedData (const std::vector<ArtImage>& images, const juce::File& artDir, const juce::File& outDir);
} // namespace art
