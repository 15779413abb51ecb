#include "gui/SubMeshGeometry.h"

#include <cmath>

namespace
{
// The eye looks at the plane of the quads from cameraDistance units; the frustum's near and far
// planes lie around it.
constexpr float nearPlane = 4.0f, farPlane = 30.0f, cameraDistance = 10.0f;
} // namespace

SubMeshState::SubMeshState()
{
    SubMeshGeometry::setIdentity (translation);
    SubMeshGeometry::setIdentity (scale);
    SubMeshGeometry::setIdentity (rotation);
}

void SubMeshGeometry::setIdentity (float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void SubMeshGeometry::makeProjection (float w, float h, float projection[16], float view[16])
{
    if (w <= 0.0f || h <= 0.0f)
        return; // no size yet: nothing sensible to project onto

    // The frustum (left -a, right a, bottom -b, top b at the near plane) that shows the
    // component whole in the plane of the quads: its half-width there is w / 2 pixels.
    constexpr float nearHalfWidthPerPixel = nearPlane / (2.0f * (float) pixelsPerUnit * cameraDistance); // 1 / 750
    const float a = nearHalfWidthPerPixel * w;
    const float b = a * (h / w);

    for (int i = 0; i < 16; ++i)
        projection[i] = 0.0f;

    projection[0] = 2.0f * nearPlane / (2.0f * a);
    projection[5] = 2.0f * nearPlane / (2.0f * b);
    projection[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    projection[11] = -1.0f;
    projection[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);

    setIdentity (view);
    view[14] = -cameraDistance;
}

void SubMeshGeometry::calculateMatrices (SubMeshState& s, const OpenGLTextureAtlasDef& features, double width, double height)
{
    if (s.states.empty() || s.currentState < 0 || s.currentState >= (int) s.states.size())
        return;

    const auto& cur = s.states[(size_t) s.currentState].rect;
    const auto& first = s.states.front().rect;
    const auto& f = features;

    if (f.useTranslation)
    {
        double tx = cur.getX() + s.translationOffset[0] - first.getX();
        double ty = cur.getY() + s.translationOffset[1] - first.getY();

        if (f.useRotation || f.useScale)
        {
            // The centred quad is carried to the centre of the current state's own rectangle, so
            // a state scaled smaller (a meter bar) stays inside its place.
            tx = cur.getX() + s.translationOffset[0] + cur.getWidth() / 2.0 - width / 2.0;
            ty = cur.getY() + s.translationOffset[1] + cur.getHeight() / 2.0 - height / 2.0;
        }

        setIdentity (s.translation);
        s.translation[12] = (float) (tx / pixelsPerUnit);
        s.translation[13] = (float) (ty / pixelsPerUnit);
        s.translation[14] = 0.0f;
    }

    if (f.useRotation)
    {
        const float theta = s.states[(size_t) s.currentState].rotationDegrees / 180.0f * juce::MathConstants<float>::pi;
        setIdentity (s.rotation);
        s.rotation[0] = std::cos (theta);
        s.rotation[1] = std::sin (theta);
        s.rotation[4] = -std::sin (theta);
        s.rotation[5] = std::cos (theta);
    }

    if (f.useScale)
    {
        // A first state of no size has nothing to scale from; such a quad keeps its base scale.
        const auto sx = first.getWidth() != 0.0 ? cur.getWidth() / first.getWidth() : 1.0;
        const auto sy = first.getHeight() != 0.0 ? cur.getHeight() / first.getHeight() : 1.0;
        setIdentity (s.scale);
        s.scale[0] = (float) (s.baseScale[0] * sx);
        s.scale[5] = (float) -(s.baseScale[1] * sy);
    }
}

Mesh SubMeshGeometry::buildMesh (const std::vector<SubMeshState>& subMeshes, const OpenGLTextureAtlasDef& features,
                                 const std::vector<juce::Rectangle<float>>& lowResTextureRects, double width, double height)
{
    Mesh mesh;
    const bool centred = features.useScale || features.useRotation;
    const auto W = width, H = height;
    mesh.firstIndex.assign (subMeshes.size(), -1);

    for (size_t i = 0; i < subMeshes.size(); ++i)
    {
        const auto& s = subMeshes[i];

        if (s.states.empty())
            continue; // nothing to place it by; callers give every sub-mesh a state first

        mesh.firstIndex[i] = mesh.indices.size();
        const auto& r = s.states.front().rect;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        float left, right, top, bottom;

        if (centred)
        {
            left = (float) (-w / (2.0 * pixelsPerUnit));
            right = (float) (w / (2.0 * pixelsPerUnit));
            top = (float) (-h / (2.0 * pixelsPerUnit));
            bottom = (float) (h / (2.0 * pixelsPerUnit));
        }
        else
        {
            left = (float) ((x - W / 2.0) / pixelsPerUnit);
            right = (float) ((x + w - W / 2.0) / pixelsPerUnit);
            top = (float) ((y - H / 2.0) / pixelsPerUnit);
            bottom = (float) ((y + h - H / 2.0) / pixelsPerUnit);
        }

        juce::Rectangle<float> t;

        if (i < lowResTextureRects.size())
            t = lowResTextureRects[i];

        float fw = t.getWidth(), fh = t.getHeight();
        const int p = s.framesPerColumn;
        const int m = OpenGLTextureAtlas::getNumColumns (s.frameCount, p);

        if (p >= 1 && m >= 1)
        {
            switch (s.filmStripMode)
            {
                case FilmStripMode::Columns:
                case FilmStripMode::ColumnsMirrored:
                case FilmStripMode::ColumnsReversed:
                    fw = t.getWidth() / (float) m;
                    fh = t.getHeight() / (float) p;
                    break;
                case FilmStripMode::Rows:
                    fw = t.getWidth() / (float) p;
                    fh = t.getHeight() / (float) m;
                    break;
                case FilmStripMode::None:
                default:
                    break;
            }
        }

        const float tx = t.getX(), ty = 1.0f - t.getY();
        const float index = (float) i;
        const auto base = (juce::uint32) mesh.vertices.size();

        const auto add = [&] (float px, float py, float u, float v)
        {
            mesh.vertices.add ({ { px, py, 0.0f }, { 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 1.0f }, { u, v }, index });
        };

        add (left, top, tx, ty);                // top-left
        add (right, top, tx + fw, ty);          // top-right
        add (right, bottom, tx + fw, ty - fh);  // bottom-right
        add (left, bottom, tx, ty - fh);        // bottom-left

        for (auto k : { 0u, 1u, 3u, 1u, 2u, 3u })
            mesh.indices.add (base + k);
    }

    return mesh;
}
