#include "gui/GUI_DEFCommons.h"

#include <set>

GUI_DEFCommons::GUI_DEFCommons() = default;
GUI_DEFCommons::~GUI_DEFCommons() = default;

// The walk over the records can't be stopped early, so the null test is what keeps the first match
// when an id occurs twice. The pointer leads into one of the record vectors and is lost if that
// vector grows.
const CommonDef* GUI_DEFCommons::findRecord (int id) const
{
    const CommonDef* found = nullptr;
    forEachRecord ([&] (const CommonDef& d)
    {
        if (found == nullptr && d.id == id)
            found = &d;
    });
    return found;
}

juce::StringArray GUI_DEFCommons::check (int parameterCount) const
{
    juce::StringArray faults;

    if (atlasDefs.size() % 2 != 0)
        faults.add ("atlasDefs holds " + juce::String ((int) atlasDefs.size())
                    + " definitions; they come in pairs, high resolution then low");

    DefinitionLimits limits;
    limits.elementCount = elementCount;
    limits.imagePairCount = getNumImagePairs();
    limits.parameterCount = parameterCount;
    limits.levelmeterCount = (int) definitionsOf<Levelmeter2D>().size();

    const auto add = [&faults] (const juce::String& fault)
    {
        if (fault.isNotEmpty())
            faults.add (fault);
    };

    forEachKindOfRecords ([&] (const auto& list)
    {
        for (const auto& d : list)
            add (d.check (limits));
    });

    if (elementCount < 0)
    {
        faults.add ("elementCount is " + juce::String (elementCount));
        return faults;
    }

    // Ids: each one used once, and together 0 to elementCount - 1 without gaps.
    std::vector<const CommonDef*> byId ((size_t) elementCount, nullptr);
    int records = 0;

    forEachRecord ([&] (const CommonDef& d)
    {
        ++records;

        if (! juce::isPositiveAndBelow (d.id, elementCount))
            return; // reported with the record

        if (auto* other = byId[(size_t) d.id])
            faults.add (d.describe() + "id " + juce::String (d.id) + " is taken by '" + other->name + "' too");
        else
            byId[(size_t) d.id] = &d;
    });

    for (int id = 0; id < elementCount; ++id)
        if (byId[(size_t) id] == nullptr)
            faults.add ("no element definition has id " + juce::String (id) + " (elementCount is "
                        + juce::String (elementCount) + ")");

    if (records != elementCount)
        faults.add ("there are " + juce::String (records) + " element definitions but elementCount is "
                    + juce::String (elementCount));

    // Parents: a chain of parents always ends at a root.
    for (int id = 0; id < elementCount; ++id)
    {
        const auto* d = byId[(size_t) id];

        if (d == nullptr)
            continue;

        std::set<int> chain { id };

        for (auto p = d->parentId; p != -1;)
        {
            if (! juce::isPositiveAndBelow (p, elementCount) || byId[(size_t) p] == nullptr)
                break; // reported with the record

            if (! chain.insert (p).second)
            {
                faults.add (d->describe() + "parentId leads round in a circle (through id " + juce::String (p) + ")");
                break;
            }

            p = byId[(size_t) p]->parentId;
        }
    }

    return faults;
}
