// The built LV2 binary driven through its descriptor alone, the way an LV2 host calls it: for what
// JUCE's LV2 host cannot do, such as deactivating an instance and activating it again.
#include "../NoUserFolders.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <dlfcn.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t blockSize = 512;

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        return it->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

// One instance of the plug-in with its ports connected: stereo audio, the atom ports, the
// latency, free-wheeling and enabled controls.
class Instance
{
public:
    Instance()
    {
        tavrotest::keepAwayFromUserFolders();
        library = dlopen (TAVRO_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        maxBlock = (int32_t) blockSize;
        options = { { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                      uris.map (LV2_ATOM__Int), &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        const LV2_Feature map { LV2_URID__map, &uris.feature }, opts { LV2_OPTIONS__options, options.data() },
            bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &map, &opts, &bounded, nullptr };
        handle = descriptor->instantiate (descriptor, rate, TAVRO_LV2_BUNDLE, features);
        if (handle == nullptr)
            return;

        for (auto& channel : audio)
            channel.assign (blockSize, 0.0f);
        for (uint32_t port = 0; port < 4; ++port)
            descriptor->connect_port (handle, port, audio[port].data());
        descriptor->connect_port (handle, 4, eventsIn.data());
        descriptor->connect_port (handle, 5, eventsOut.data());
        descriptor->connect_port (handle, 6, &latency);
        descriptor->connect_port (handle, 7, &freeWheeling);
        descriptor->connect_port (handle, 8, &enabled);
        lv2_atom_forge_init (&forge, &uris.feature);
    }

    ~Instance()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        // The library stays loaded: JUCE's statics may outlive their last instance.
    }

    bool loaded() const { return handle != nullptr; }
    void activate() { descriptor->activate (handle); }
    void deactivate() { descriptor->deactivate (handle); }

    // Parameters by name, 0..1, sent as patch:Set events with the next block.
    void set (std::vector<std::pair<const char*, float>> values) { pending = std::move (values); }

    // A patch:Get with the next block: for one parameter, or for all when none is named; about
    // the plug-in, or about another subject.
    void ask (const char* name = nullptr, bool aboutThePlugin = true)
    {
        askFor = name != nullptr ? name : "";
        asking = true;
        askAboutThePlugin = aboutThePlugin;
    }

    // What the plug-in told the host in the last block: the value of each property it set.
    std::map<LV2_URID, float> told;

    LV2_URID parameter (const char* name) { return uris.map ((std::string (TAVRO_LV2_URI) + ":" + name).c_str()); }

    // One block; returns the peak of both outputs. The input is the given samples or silence.
    float run (const std::vector<float>* input = nullptr)
    {
        for (int c = 0; c < 2; ++c)
            std::fill (audio[(size_t) c].begin(), audio[(size_t) c].end(), 0.0f);
        if (input != nullptr)
            for (int c = 0; c < 2; ++c)
                std::copy (input->begin(), input->begin() + blockSize, audio[(size_t) c].begin());

        lv2_atom_forge_set_buffer (&forge, eventsIn.data(), eventsIn.size());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [name, value] : pending)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, uris.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, uris.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, parameter (name));
            lv2_atom_forge_key (&forge, uris.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        if (asking)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, uris.map (LV2_PATCH__Get));
            lv2_atom_forge_key (&forge, uris.map (LV2_PATCH__subject));
            lv2_atom_forge_urid (&forge, uris.map (askAboutThePlugin ? TAVRO_LV2_URI : "urn:another-plugin"));
            if (! askFor.empty())
            {
                lv2_atom_forge_key (&forge, uris.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, parameter (askFor.c_str()));
            }
            lv2_atom_forge_pop (&forge, &object);
            asking = false;
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();

        // The host tells the plug-in how much room the output port has.
        auto* out = reinterpret_cast<LV2_Atom*> (eventsOut.data());
        out->size = (uint32_t) (eventsOut.size() - sizeof (LV2_Atom));
        out->type = uris.map (LV2_ATOM__Chunk);

        descriptor->run (handle, blockSize);
        readWhatWasTold();

        float peak = 0.0f;
        for (int c = 2; c < 4; ++c)
            for (const float s : audio[(size_t) c])
                peak = std::isfinite (s) ? std::max (peak, std::fabs (s)) : INFINITY;
        return peak;
    }

private:
    void readWhatWasTold()
    {
        told.clear();
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (eventsOut.data());
        if (sequence->atom.type != uris.map (LV2_ATOM__Sequence))
            return;
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != uris.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != uris.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom *property = nullptr, *value = nullptr;
            lv2_atom_object_get (object, uris.map (LV2_PATCH__property), &property, uris.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && property->type == uris.map (LV2_ATOM__URID) && value != nullptr
                && value->type == uris.map (LV2_ATOM__Float))
                told[reinterpret_cast<const LV2_Atom_URID*> (property)->body] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    UridMap uris;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    int32_t maxBlock = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<float> audio[4];
    alignas (8) std::array<uint8_t, 16384> eventsIn {}, eventsOut {};
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    LV2_Atom_Forge forge {};
    std::vector<std::pair<const char*, float>> pending;
    std::string askFor;
    bool asking = false, askAboutThePlugin = true;
};

std::vector<float> noise()
{
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> n (blockSize);
    for (auto& s : n)
        s = d (random);
    return n;
}
} // namespace

// A host activates an instance before its first run and again after it deactivated it (a plug-in
// switched off and on): the echoes of what it heard before end, after a fade short enough not to
// click, and new input sounds again.
TEST (Lv2Descriptor, AnActivationAfterADeactivationEndsWhatStillSounds)
{
    Instance p;
    ASSERT_TRUE (p.loaded()) << TAVRO_LV2_BINARY;
    p.activate();
    p.set ({ { "feedback", 1.0f }, { "size", 1.0f } }); // the longest delay, the most feedback
    const auto in = noise();
    for (int i = 0; i < 30; ++i)
        p.run (&in);

    // Without a deactivation the echoes go on for long after the input stops.
    float ringing = 0.0f;
    for (int i = 0; i < 15; ++i)
        ringing = p.run();
    ASSERT_GT (ringing, 1.0e-3f) << "no echoes to end";

    p.deactivate();
    p.activate();
    float fade = 0.0f, after = 0.0f;
    for (int i = 0; i < 15; ++i)
    {
        const float peak = p.run();
        (i < 5 ? fade : after) = std::max (i < 5 ? fade : after, peak);
    }
    EXPECT_TRUE (std::isfinite (fade));
    EXPECT_LT (after, 1.0e-5f) << "the echoes went on after the host activated the instance again";

    float back = 0.0f;
    for (int i = 0; i < 10; ++i)
        back = std::max (back, p.run (&in));
    EXPECT_GT (back, 0.05f) << "silent after the activation";
    p.deactivate();
}

// A host may ask for the parameters' values (patch:Get) instead of waiting to be told: the next
// block answers with the value of the one asked for, or of all 24 when the request names none;
// a request about another subject is not the plug-in's to answer.
TEST (Lv2Descriptor, AHostThatAsksForTheValuesIsToldThem)
{
    Instance p;
    ASSERT_TRUE (p.loaded()) << TAVRO_LV2_BINARY;
    p.activate();
    for (int i = 0; i < 4; ++i)
        p.run(); // what it tells at the start
    p.set ({ { "feedback", 0.5f } });
    p.run();
    p.run();
    ASSERT_TRUE (p.told.empty()) << "told without being asked";

    p.ask();
    p.run();
    EXPECT_EQ (p.told.size(), 24u);
    ASSERT_EQ (p.told.count (p.parameter ("feedback")), 1u);
    EXPECT_FLOAT_EQ (p.told[p.parameter ("feedback")], 0.5f);

    p.ask ("size");
    p.run();
    EXPECT_EQ (p.told.size(), 1u);
    EXPECT_EQ (p.told.count (p.parameter ("size")), 1u);

    p.ask (nullptr, false);
    p.run();
    EXPECT_TRUE (p.told.empty());
    p.deactivate();
}
