// The message thread's writes against the render thread's reads, without a GL context: a
// writer thread switches states and sets sub-mesh properties while a reader thread takes frames
// and meshes the way the renderer does. Every value read must be one the writer wrote whole.
// Run under ThreadSanitizer by scripts/tsan.sh.
#include "GuiTestSupport.h"
#include "gui/OpenGLManager.h"
#include "gui/OpenGLMultiImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr int numSubMeshes = 16;

TEST (HandOff, RenderSideNeverSeesAHalfWrittenState)
{
    OpenGLManager gui;
    gui.setSize (400, 300);
    auto high = guitest::atlasDefFor (guitest::solidPng (80, 40, juce::Colours::white));
    auto low = guitest::atlasDefFor (guitest::solidPng (40, 20, juce::Colours::white));
    high.useTranslation = true;
    high.useVisibility = true;
    high.useWindow = true;
    high.useOverlayColour = true;
    OpenGLMultiImage image (&high, &low, &gui);

    const juce::Rectangle<double> placeA { 10, 10, 20, 20 }, placeB { 160, 160, 20, 20 };

    for (int i = 0; i < numSubMeshes; ++i)
    {
        // Clip windows here are always 10 x 10, from the start.
        const auto s = image.addSubMesh ({ 0, 0, 80, 40 }, FilmStripMode::Columns, 4, 2, true, { 0, 0, 10, 10 });
        image.addState (placeA, 0.0f, 0, s);
        image.addState (placeB, 0.0f, 3, s);
    }

    // The film-strip offsets of the two states' frames.
    float offset0[2] = {}, offset3[2] = {};
    image.getLowResAtlas().getTextureOffset (0, 0, 4, &offset0, FilmStripMode::Columns, 2);
    image.getLowResAtlas().getTextureOffset (0, 3, 4, &offset3, FilmStripMode::Columns, 2);

    // Top-left mesh corner of a quad whose first state is at place (world units, y up).
    const auto cornerOf = [] (juce::Rectangle<double> place)
    {
        return std::pair { (float) ((place.getX() - 200.0) / 150.0), (float) (((300.0 - place.getY()) - 150.0) / 150.0) };
    };

    std::atomic<bool> writing { true };
    std::atomic<long> frames { 0 }, torn { 0 };

    std::thread reader ([&]
    {
        OpenGLMultiImage::RenderData d;
        Mesh mesh;
        bool changed = false;

        while (writing.load() || frames.load() < 200)
        {
            if (! image.takeFrame (d, mesh, changed, numSubMeshes))
            {
                ++torn;
                break;
            }

            for (int i = 0; i < numSubMeshes; ++i)
            {
                // State 0 sits where the mesh is; state 1 is 150 px right and 150 px down.
                const auto tx = d.translations[(size_t) (16 * i + 12)];
                const auto ty = d.translations[(size_t) (16 * i + 13)];
                const auto u = d.textureOffsets[(size_t) (2 * i)], v = d.textureOffsets[(size_t) (2 * i + 1)];
                const bool inA = tx == 0.0f && ty == 0.0f && u == offset0[0] && v == offset0[1];
                const bool inB = tx == 1.0f && ty == -1.0f && u == offset3[0] && v == offset3[1];

                const float* w = &d.windows[(size_t) (4 * i)];
                const bool windowWhole = w[2] - w[0] == 10.0f && w[1] - w[3] == 10.0f;
                const float* c = &d.overlayColours[(size_t) (4 * i)];
                const bool colourWhole = c[0] == c[1] && c[1] == c[2] && c[2] == c[3];

                if (! (inA || inB) || ! windowWhole || ! colourWhole)
                    ++torn;
            }

            // The mesh follows the first state, which the writer moves between two places whole.
            const auto m = image.getMesh();
            for (int i = 0; i < numSubMeshes; ++i)
            {
                const auto left = m.vertices[4 * i].position[0];
                const auto corner = std::pair { left, m.vertices[4 * i].position[1] };
                if (corner != cornerOf (placeA) && corner != cornerOf (placeB))
                    ++torn;

                const auto right = m.vertices[4 * i + 2].position[0];
                const auto top = m.vertices[4 * i].position[1];
                const auto bottom = m.vertices[4 * i + 2].position[1];
                if (std::abs ((right - left) - 20.0f / 150.0f) > 1e-5f || std::abs ((top - bottom) - 20.0f / 150.0f) > 1e-5f
                    || std::abs (m.vertices[4 * i + 1].position[1] - top) > 1e-6f
                    || std::abs (m.vertices[4 * i + 3].position[0] - left) > 1e-6f)
                    ++torn;
            }

            ++frames;
        }
    });

    std::thread writer ([&]
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
        int n = 0;

        while (std::chrono::steady_clock::now() < end)
        {
            for (int i = 0; i < numSubMeshes; ++i, ++n)
            {
                const auto k = (double) (n % 97);
                image.setState ((n / numSubMeshes) % 2, i);
                image.setClipWindow (i, { k, k, 10.0, 10.0 });
                image.setOverlayColour (i, juce::PixelARGB ((juce::uint8) n, (juce::uint8) n, (juce::uint8) n, (juce::uint8) n));
                image.setAlpha (i, (float) (n % 11) / 10.0f);
                image.setVisible (i, (n & 1) == 0);

                // Replace the first state by the same shape at another place, keeping state 0
                // "at the mesh" (translation 0) once the batch is set.
                const auto& place = (n % 3 == 0) ? placeB : placeA;
                image.updateState (place, 0.0f, 0, i, 0, true);
                image.updateState (place + juce::Point<double> (150, 150), 0.0f, 3, i, 1, true);
                image.setState ((n / numSubMeshes) % 2, i);
            }
        }

        writing = false;
    });

    writer.join();
    reader.join();

    EXPECT_GT (frames.load(), 0);
    EXPECT_EQ (torn.load(), 0);
}
} // namespace
