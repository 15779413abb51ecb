/*
 * Checks the order and number of calls Broadcaster makes, using listeners that append their id and
 * the record's name to one shared log.
 */
#include "processor/Broadcaster.h"
#include "processor/ParamStructType.h"

#include <gtest/gtest.h>

namespace
{
struct Recorder : Listener<ParamStructType>
{
    Recorder (std::vector<juce::String>& into, juce::String name) : log (into), id (std::move (name)) {}
    void receive (ParamStructType* r) override { log.push_back (id + ":" + r->elementName); }
    std::vector<juce::String>& log;
    juce::String id;
};
}

TEST (Broadcaster, CallsListenersInRegistrationOrderWithDuplicates)
{
    std::vector<juce::String> log;
    Recorder a (log, "a"), b (log, "b");
    Broadcaster<ParamStructType> caster;

    ParamStructType record;
    record.elementName = "x";
    // With no listener added yet, the broadcast must simply do nothing.
    caster.broadcast (record);
    EXPECT_TRUE (log.empty());

    caster.addListener (&a);
    caster.addListener (&b);
    // A second registration is not merged with the first, so a is called twice.
    caster.addListener (&a);
    caster.broadcast (record);
    EXPECT_EQ (log, (std::vector<juce::String> { "a:x", "b:x", "a:x" }));
}
