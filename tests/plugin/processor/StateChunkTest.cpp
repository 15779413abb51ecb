/*
 * Saves plug-in instances to binary state chunks, restores them into others, and checks what the
 * restore did to parameter values, undo steps, fade frames and host reports. A test sets values on
 * one Rig, takes its chunk or builds one by hand from XML text, and passes it to
 * setStateInformation through applyChunk. Tests about presets first fill a TempTree and hand its
 * preset folder to the Rig. The engine's frame count then shows whether a restore went through a
 * preset load, since the chunk's own values are applied without a frame.
 */
#include "StateTestRig.h"

#include <clocale>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace statetest;

namespace
{
// Returns null when the block has no valid JUCE envelope or its text does not parse.
std::unique_ptr<juce::XmlElement> chunkElement (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// JUCE puts 8 bytes in front of the XML text, a marker and a length, and a zero byte after it. The
// truncation cases below rely on this layout.
juce::MemoryBlock chunkOf (const juce::XmlElement& e)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (e, block);
    return block;
}

// The text must be well formed: parseXML returns null otherwise, and the result is dereferenced at
// once. The parsed element lives until chunkOf has copied it into the block.
juce::MemoryBlock chunkOfText (const juce::String& xml)
{
    return chunkOf (*juce::parseXML (xml));
}

void applyChunk (Rig& rig, const juce::MemoryBlock& block)
{
    rig.processor->setStateInformation (block.getData(), (int) block.getSize());
}
}

TEST (StateChunk, EveryValueSurvivesIntoANewInstance)
{
    Rig source;
    // No parameter sits at its default, so one that the restore skipped shows up as a difference.
    const auto wanted = offDefaultValues();
    for (const auto& [name, value] : wanted)
        source.automate (name, value);
    // Read back from the source instead of reusing the wanted values, so rounding in the
    // conversion to normalised and back is not blamed on the restore.
    const auto stored = source.values();

    Rig restored;
    applyChunk (restored, source.chunk());
    expectValues (restored, stored);
    // A restore records no undo step and runs no fade frame.
    EXPECT_EQ (restored.undoSteps (0), 0);
    EXPECT_EQ (restored.engine->frames(), 0);
    for (int i = 0; i < restored.processor->getNumParameterObjects(); ++i)
        EXPECT_TRUE (std::isfinite (restored.processor->getParameterObject (i)->getValue()));
}

TEST (StateChunk, RestoreTellsTheHostEveryNewValue)
{

    Rig source;
    for (const auto& [name, value] : offDefaultValues())
        source.automate (name, value);
    Rig restored;
    HostListener counter;
    // Added just before the restore, so reports from construction are not counted, and removed
    // again before the listener goes out of scope ahead of the processor.
    restored.processor->addListener (&counter);
    applyChunk (restored, source.chunk());
    restored.processor->removeListener (&counter);

    // The map is keyed by parameter index, so 24 entries mean 24 different parameters. Repeated
    // reports for one index count once and keep the last value.
    ASSERT_EQ (counter.seen.size(), 24u);
    for (const auto& [index, value] : counter.seen)
        EXPECT_EQ (value, restored.processor->getParameterObject (index)->getValue()) << index;
}

TEST (StateChunk, LV2HostsLearnEveryValueWhenThePluginIsPrepared)
{
    // JUCE's LV2 wrapper starts listening after construction, and an LV2 host need not ask for
    // the values, so they must be reported once it listens: when it prepares the plug-in. Other
    // formats ask.
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        size_t reported;
    };
    TempTree tree;
    // The default preset differs from the table in every value, so reporting the table's defaults
    // by mistake would be noticed.
    tree.write ("Presets/Factory Presets/default.xml", presetDocument (offDefaultValues()));
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_LV2, 24 }, Case { juce::AudioProcessor::wrapperType_VST3, 0 },
                           Case { juce::AudioProcessor::wrapperType_Standalone, 0 } })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.wrapper));
        // JUCE reads this setting in the AudioProcessor constructor, so it must be set before the
        // Rig is built. It is reset right after, or later processors on this thread would take on
        // the same wrapper type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        Rig rig (tree.presets);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        HostListener counter;
        rig.processor->addListener (&counter);
        rig.processor->setRateAndBufferSizeDetails (48000.0, 512);
        rig.processor->prepareToPlay (48000.0, 512);
        rig.processor->removeListener (&counter);

        ASSERT_EQ (counter.seen.size(), c.reported);
        // The values reported are those of the default preset, not the table's defaults.
        for (const auto& [index, value] : counter.seen)
            EXPECT_EQ (value, rig.processor->getParameterObject (index)->getValue()) << index;
        // Checked for all three wrappers: the formats that report nothing must still hold the
        // preset's values.
        expectValues (rig, offDefaultValues());
    }
}

TEST (StateChunk, ElementNameAndAttributesInTableOrder)
{
    const AudioFXParameterDEF::DEF table;
    TempTree tree;
    // A Rig given this folder starts with this preset as its current one, which is where the 25th
    // attribute below comes from.
    tree.write ("Presets/Factory Presets/default.xml", presetDocument ({}));

    for (bool withFolder : { false, true })
    {
        SCOPED_TRACE (withFolder ? "with preset folder" : "without preset folder");
        Rig rig (withFolder ? tree.presets : juce::File());
        // 12.345 has no exact binary form, so text written with too few digits would read back as
        // a different float.
        rig.automate ("size", 12.345f);
        const auto e = chunkElement (rig.chunk());
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->getTagName(), settingsTag);
        ASSERT_EQ (e->getNumAttributes(), 24 + (withFolder ? 1 : 0));
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ (e->getAttributeName (i), table.parameters[(size_t) i].name);
        if (withFolder)
        {
            EXPECT_EQ (e->getAttributeName (24), juce::String ("preset"));
            // A preset inside the folder is stored relative to it, with a leading slash, so the
            // reference does not depend on where the folder lies.
            EXPECT_EQ (e->getStringAttribute ("preset"), juce::String ("/Factory Presets/default.xml"));
        }
        // The text carries the float value exactly.
        EXPECT_EQ ((float) e->getDoubleAttribute ("size"), rig.plain ("size"));
    }
}

TEST (StateChunk, NumbersDoNotFollowTheProcessLocale)
{
    Rig source;
    source.automate ("size", 12.5f);
    source.automate ("wet_gain", -3.25f);

    // A null argument only queries the locale. The returned text may be overwritten by the next
    // setlocale call, hence the copy.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    // The same locale goes by two spellings on different systems. A failed call leaves the locale
    // as it was, so skipping here needs no restore.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale (LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";

    // Writing and reading both happen under the decimal comma. A writer that followed it would
    // store "12,5", and a reader that followed it would stop at the point in "12.5" and yield 12.
    const auto block = source.chunk();
    Rig restored;
    applyChunk (restored, block);
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests would inherit the locale.
    std::setlocale (LC_ALL, previous.c_str());

    const auto e = chunkElement (block);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("size"), juce::String ("12.5"));
    EXPECT_FLOAT_EQ (restored.plain ("size"), 12.5f);
    EXPECT_FLOAT_EQ (restored.plain ("wet_gain"), -3.25f);
}

TEST (StateChunk, ForeignTruncatedOrRandomChunksChangeNothing)
{
    Rig source;
    source.automate ("gain", 6.0f);
    const auto good = source.chunk();

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;
    cases.push_back ({ "one byte", juce::MemoryBlock (1, true) });
    cases.push_back ({ "envelope only", juce::MemoryBlock (good.getData(), 8) });
    // 9 bytes leave a single character of text after the envelope. The longest cut drops the final
    // zero byte and the last two characters of the XML, so the document is never closed.
    for (size_t n : { (size_t) 9, (size_t) 20, good.getSize() / 2, good.getSize() - 3 })
        cases.push_back ({ "truncated to " + juce::String ((int) n), juce::MemoryBlock (good.getData(), n) });
    // The envelope and the XML are valid here and gain is a known name, so only the tag can turn
    // this chunk away.
    cases.push_back ({ "another product", chunkOfText ("<otherPLUGINSETTINGS gain=\"6\"/>") });
    cases.push_back ({ "plain XML", chunkOfText ("<a><b gain=\"6\"/></a>") });

    // The fixed seed gives the same noise on every run, so a failing case can be repeated.
    juce::Random random (1234);
    for (int i = 0; i < 20; ++i)
    {
        // The upper end is excluded: sizes run from 1 to 399 bytes.
        juce::MemoryBlock noise ((size_t) random.nextInt ({ 1, 400 }));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        if (i % 2 == 0 && noise.getSize() >= 8)
            noise.copyFrom (good.getData(), 0, 8); // a valid envelope header over random text
        cases.push_back ({ "noise " + juce::String (i), noise });
    }

    Rig rig;
    // -12 is neither the default 0 nor the 6 in the good chunk, so both a reset and a partly
    // applied chunk would show.
    rig.automate ("gain", -12.0f);
    const auto before = rig.values();
    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        applyChunk (rig, block);
        expectValues (rig, before);
    }
    // Pointer and size can each be unusable alone: no data with a positive size, then real data
    // with a negative one.
    rig.processor->setStateInformation (nullptr, 100);
    rig.processor->setStateInformation (good.getData(), -5);
    expectValues (rig, before);
    EXPECT_EQ (rig.engine->frames(), 0);
}

TEST (StateChunk, HowAttributesAreRead)
{
    struct Case
    {
        const char* what;
        std::map<juce::String, juce::String> attributes;
        // The parameter to check, which need not be among the attributes: the first case stores
        // only size and looks at gain.
        const char* name;
        float expected;
    };
    // A missing attribute counts as 0 and is then clamped to the range. Gain runs from -24 to 12
    // and stays at 0, while size starts at 0.1 and ends there.
    const Case cases[] = {
        { "missing gain reads 0 dB", { { "size", "20" } }, "gain", 0.0f },
        { "missing size is clamped to its minimum", { { "gain", "1" } }, "size", 0.1f },
        { "a switch stored between its ends selects its maximum", { { "phase_left", "0" } }, "phase_left", -1.0f },
        { "a value beyond the range is clamped", { { "feedback", "250" } }, "feedback", 99.0f },
        { "trailing text after the number", { { "wet_gain", "-4.5 dB" } }, "wet_gain", -4.5f },
        { "no number at all reads 0", { { "pan", "left" } }, "pan", 0.0f },
        // Not finite: read like a missing attribute, so gain lands on 0 dB, not on a range end.
        { "nan", { { "gain", "nan" } }, "gain", 0.0f },
        { "-NaN", { { "gain", "-NaN" } }, "gain", 0.0f },
        { "inf", { { "size", "inf" } }, "size", 0.1f },
        { "-inf", { { "tilt", "-inf" } }, "tilt", 0.0f },
        { "overflowing exponent", { { "MS", "1e999" } }, "MS", 0.0f },
        { "infinity spelled out", { { "wet_gain", "Infinity" } }, "wet_gain", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        // Starting from the maximum shows that the chunk was really read. From its default, gain
        // would already be at the expected 0 dB.
        rig.automate (c.name, rig.param (c.name).maxValue);
        applyChunk (rig, chunkOfText (settingsDocument (c.attributes)));
        EXPECT_FLOAT_EQ (rig.plain (c.name), c.expected);
        // Covers all parameters, not just the one under test, because the restore also sets those
        // the chunk leaves out.
        for (int i = 0; i < rig.processor->getNumParameterObjects(); ++i)
        {
            auto* p = rig.processor->getParameterObject (i);
            EXPECT_TRUE (std::isfinite (p->getPlainValue()) && std::isfinite (p->getValue())) << p->name;
        }
    }

    // The tag is compared without letter case.
    Rig rig;
    applyChunk (rig, chunkOfText (settingsDocument ({ { "gain", "3" } }, "DROSVELAUDIOTAVROpluginsettings")));
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 3.0f);
}

TEST (StateChunk, NamedPresetLoadsFirstAndTheChunkValuesWin)
{
    TempTree tree;
    const auto preset = tree.write ("Presets/Factory Presets/warm.xml", presetDocument ({ { "gain", 5.0f }, { "tilt", 2.0f } }));

    // The second form uses backslashes, as in a Windows path. Both must find the same file and end
    // up as the same current path.
    for (const char* reference : { "/Factory Presets/warm.xml", "\\Factory Presets\\warm.xml" })
    {
        SCOPED_TRACE (reference);
        Rig rig (tree.presets);
        // The preset first sets gain to 5 and tilt to 2. The chunk then sets gain to -3 and,
        // having no tilt, puts tilt back to 0.
        applyChunk (rig, chunkOfText (settingsDocument ({ { "gain", "-3" }, { "preset", reference } })));
        EXPECT_EQ (rig.engine->frames(), 1);
        EXPECT_FLOAT_EQ (rig.plain ("gain"), -3.0f);
        EXPECT_FLOAT_EQ (rig.plain ("tilt"), 0.0f); // missing in the chunk
        EXPECT_EQ (rig.presets().getCurrentPresetPath (0), tree.presets.getFullPathName() + "/Factory Presets/warm.xml");
        // The preset load records one step per parameter; the chunk's own values add none.
        EXPECT_EQ (rig.undoSteps (0), 24);

        // Those are the preset's steps: undoing them all returns to the defaults before it.
        for (int i = 0; i < 24; ++i)
            EXPECT_TRUE (rig.state().undo());
        EXPECT_FALSE (rig.state().undo());
        EXPECT_FLOAT_EQ (rig.plain ("gain"), 0.0f);
    }
    juce::ignoreUnused (preset);
}

TEST (StateChunk, PresetReferenceOnlyNamesRegularFilesInsideTheFolder)
{
    TempTree tree;
    const auto good = presetDocument ({ { "gain", 5.0f } });
    tree.write ("Presets/inside.xml", good);
    tree.write ("Presets/sub/deeper.xml", good);
    tree.write ("outside.xml", good);
    // A sibling whose name merely begins with the folder's name, to catch a check that compares
    // path text without a separator.
    tree.write ("Presets2/sibling.xml", good);
    tree.write ("elsewhere/inner.xml", good);
    // These two links lie inside the folder by name but lead out of it, so the path text alone
    // does not give them away; the link has to be resolved.
    tree.root.getChildFile ("outside.xml").createSymbolicLink (tree.presets.getChildFile ("escape.xml"), true);
    tree.root.getChildFile ("elsewhere").createSymbolicLink (tree.presets.getChildFile ("linked"), true);
    tree.presets.getChildFile ("inside.xml").createSymbolicLink (tree.presets.getChildFile ("alias.xml"), true);
    // Reading this device never reaches an end, so a load that tried to take in the whole file
    // would hang.
    juce::File ("/dev/zero").createSymbolicLink (tree.presets.getChildFile ("zero.xml"), true);
    const auto fifo = tree.presets.getChildFile ("fifo.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    {
        // Valid XML followed by more than the size cap of blanks.
        juce::String big = good;
        // Blanks after the root element keep the XML valid, so the size alone is the ground for
        // refusal.
        big << juce::String::repeatedString (" ", (int) PresetManager::maxPresetFileSize);
        tree.write ("Presets/big.xml", big);
    }

    struct Case
    {
        const char* reference;
        bool loads;
    };
    // References are appended to the folder's path. The empty one therefore names the folder
    // itself, and "/dev/null" names a file below the folder that does not exist.
    const Case cases[] = {
        { "/inside.xml", true },
        { "/sub/deeper.xml", true },
        { "/alias.xml", true }, // a link that stays inside the folder
        { "/../outside.xml", false },
        { "/sub/../../outside.xml", false },
        { "\\..\\outside.xml", false },
        { "2/sibling.xml", false }, // appended to ".../Presets" it names ".../Presets2"
        { "/escape.xml", false },
        { "/linked/inner.xml", false },
        { "/zero.xml", false },
        { "/fifo.xml", false },
        { "/big.xml", false },
        { "/sub", false },
        { "", false },
        { "/missing.xml", false },
        { "/dev/null", false },
    };

    // Whoever opens the FIFO gets a valid preset from this writer; only a refusal leaves it waiting.
    std::thread writer ([path = fifo.getFullPathName().toStdString(), text = good.toStdString()]
    {
        // Opening a FIFO for writing blocks until some reader opens it, so this thread waits here
        // for as long as the restore refuses the FIFO.
        const int fd = ::open (path.c_str(), O_WRONLY);
        if (fd >= 0)
        {
            [[maybe_unused]] auto n = ::write (fd, text.data(), text.size());
            ::close (fd);
        }
    });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reference);
        Rig rig (tree.presets);
        applyChunk (rig, chunkOfText (settingsDocument ({ { "gain", "-3" }, { "preset", c.reference } })));
        EXPECT_EQ (rig.engine->frames(), c.loads ? 1 : 0);
        EXPECT_EQ (rig.undoSteps (0), c.loads ? 24 : 0);
        EXPECT_EQ (rig.presets().getCurrentPresetPath (0).isNotEmpty(), c.loads);
        // The chunk's values are applied all the same.
        EXPECT_FLOAT_EQ (rig.plain ("gain"), -3.0f);
    }

    // Releases the writer if it is still waiting; this must come before join, which would
    // otherwise never return. O_NONBLOCK lets the open succeed without a writer. The descriptor
    // stays open until after the join, because writing to a FIFO with no reader raises SIGPIPE.
    const int unblock = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (unblock >= 0)
        ::close (unblock);
}

TEST (StateChunk, PresetOutsideTheFolderIsWrittenAsItsFullPath)
{
    TempTree tree;
    const auto outside = tree.write ("mine/outside.xml", presetDocument ({ { "gain", 4.0f } }));

    Rig rig (tree.presets);
    ASSERT_TRUE (rig.presets().loadPresetFrom (outside));
    const auto block = rig.chunk();
    EXPECT_EQ (chunkElement (block)->getStringAttribute ("preset"), outside.getFullPathName());

    Rig restored (tree.presets);
    applyChunk (restored, block);
    // The stored full path loads no preset on restore. The gain of 4 comes from the chunk's own
    // attribute.
    EXPECT_EQ (restored.engine->frames(), 0);
    EXPECT_FLOAT_EQ (restored.plain ("gain"), 4.0f);

    // Without a preset folder there is no "preset" attribute, and one that arrives is ignored.
    Rig noFolder;
    EXPECT_FALSE (chunkElement (noFolder.chunk())->hasAttribute ("preset"));
    applyChunk (noFolder, block);
    EXPECT_EQ (noFolder.engine->frames(), 0);
    EXPECT_FLOAT_EQ (noFolder.plain ("gain"), 4.0f);
}
