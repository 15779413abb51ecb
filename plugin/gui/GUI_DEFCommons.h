#pragma once

#include "gui/ElementKinds.h"
#include "gui/OpenGLTextureAtlas.h"

#include <cstdint>
#include <vector>

// The tables a product GUI is built from: the atlas pairs and one vector of records per element
// kind (ElementKinds). The product's definition fills them in its constructor; they never change
// afterwards, because elements keep pointers into them.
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

    template <typename Kind>
    using Definitions = std::vector<typename Kind::Definition>;

    // The records of one kind (an element class of ElementKinds), in definition order.
    template <typename Kind>
    Definitions<Kind>& definitionsOf() noexcept { return recordsByKind.template of<Kind>(); }
    template <typename Kind>
    const Definitions<Kind>& definitionsOf() const noexcept { return recordsByKind.template of<Kind>(); }

    // Calls f (records) with every kind's records, in ElementKinds order.
    template <typename F>
    void forEachKindOfRecords (F&& f) const
    {
        ElementKinds::forEach ([&] (auto kind) { f (definitionsOf<typename decltype (kind)::type>()); });
    }

    // Calls f (const CommonDef&) for every record, kind by kind in ElementKinds order.
    template <typename F>
    void forEachRecord (F&& f) const
    {
        forEachKindOfRecords ([&] (const auto& list)
        {
            for (const CommonDef& d : list)
                f (d);
        });
    }

    int32_t elementCount = 0;
    std::vector<OpenGLTextureAtlasDef> atlasDefs; // in pairs: 2i high resolution, 2i + 1 low

private:
    PerElementKind<Definitions, ElementKinds> recordsByKind;

    JUCE_DECLARE_NON_COPYABLE (GUI_DEFCommons)
};
