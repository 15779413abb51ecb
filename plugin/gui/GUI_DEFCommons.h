#pragma once

#include "gui/Button2D.h"
#include "gui/FilmStripImage2D.h"
#include "gui/Image2D.h"
#include "gui/Label2D.h"
#include "gui/Levelmeter2D.h"
#include "gui/Module2D.h"
#include "gui/OpenGLTextureAtlas.h"
#include "gui/ScrollableWindow2D.h"
#include "gui/SignalLane2D.h"
#include "gui/Slider2D.h"
#include "gui/Textfield2D.h"

#include <cstdint>
#include <vector>

// The tables a product GUI is built from: the atlas pairs and one vector of records per element
// kind. The product's definition fills them in its constructor; they never change afterwards,
// because elements keep pointers into them.
class GUI_DEFCommons
{
public:
    GUI_DEFCommons();
    // Virtual so that the runtime, which owns the product's definition through this type,
    // deletes it whole.
    virtual ~GUI_DEFCommons();

    // Hands out the next element id: ids run 0, 1, 2, ... in definition order.
    int32_t nextId() noexcept { return elementCount++; }

    int getNumImagePairs() const noexcept { return (int) (atlasDefs.size() / 2); }

    // The record with this id, whatever its kind; null when there is none.
    const CommonDef* findRecord (int id) const;

    // Every fault that keeps the definition from being built, one message each naming the
    // element and the field; empty when it can be built. parameterCount bounds parameter
    // indices (-1 skips that check).
    juce::StringArray check (int parameterCount = -1) const;

    int32_t elementCount = 0;
    std::vector<OpenGLTextureAtlasDef> atlasDefs; // in pairs: 2i high resolution, 2i + 1 low
    std::vector<Image2DDef> imageDefs;
    std::vector<Button2DDef> buttonDefs;
    std::vector<Slider2DDef> sliderDefs;
    std::vector<Textfield2DDef> textfieldDefs;
    std::vector<Levelmeter2DDef> levelmeterDefs;
    std::vector<SignalLane2DDef> signalLaneDefs;
    std::vector<FilmStripImage2DDef> filmStripDefs;
    std::vector<ScrollableWindow2DDef> scrollableWindowDefs;
    std::vector<Module2DDef> moduleDefs;
    std::vector<Label2DDef> labelDefs;

    // Calls f (const CommonDef&) for every record, kind by kind in creation order.
    template <typename F>
    void forEachRecord (F&& f) const
    {
        for (auto& d : scrollableWindowDefs) f (d);
        for (auto& d : imageDefs) f (d);
        for (auto& d : sliderDefs) f (d);
        for (auto& d : buttonDefs) f (d);
        for (auto& d : textfieldDefs) f (d);
        for (auto& d : levelmeterDefs) f (d);
        for (auto& d : signalLaneDefs) f (d);
        for (auto& d : moduleDefs) f (d);
        for (auto& d : filmStripDefs) f (d);
        for (auto& d : labelDefs) f (d);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (GUI_DEFCommons)
};
