// Builds the user's manual: manualgen <source> <output.pdf> --pictures <folder> --presets <folder>
// [--fact name=value]... The ranges and defaults of the controls come from the parameter table,
// as the plug-in shows them, and the preset names from the factory preset folder; the build stops
// when the text names a fact that does not exist or leaves a control or a preset out.
#include "ManualSource.h"
#include "Typesetter.h"

#include "processor/AudioFXParameter.h"
#include "processor/AudioFXParameterDEF.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductFolders.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: manualgen <source> <output.pdf> --pictures <folder> --presets <folder> [--fact name=value]...\n");
    return 2;
}

// A value and its unit stay on one line.
juce::String unbroken (const juce::String& text)
{
    return text.replace (" ", juce::String::charToString ((juce::juce_wchar) 0x00a0));
}

// "range <name>" and "default <name>" of every parameter, in the texts the plug-in shows.
void addParameterFacts (std::map<std::string, std::string>& facts, std::vector<std::string>& required)
{
    const AudioFXParameterDEF::DEF table;
    for (const auto& row : table.parameters)
    {
        const AudioFXParameter parameter (nullptr, row);
        const auto name = row.name.toStdString();
        const auto low = parameter.getText (0.0f, 32), high = parameter.getText (1.0f, 32);
        const auto range = row.type == Switch ? juce::String ("Off or On") : unbroken (low) + " to " + unbroken (high);
        facts["range " + name] = range.toStdString();
        facts["default " + name] = unbroken (parameter.getText (parameter.getDefaultValue(), 32)).toStdString();
        required.push_back ("range " + name);
    }
}

// "preset <name>" for every factory preset: the name as the preset menu shows it.
bool addPresetFacts (const std::string& folder, std::map<std::string, std::string>& facts, std::vector<std::string>& required)
{
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (folder.c_str())));
    const auto files = dir.findChildFiles (juce::File::findFiles, false, "*.xml");
    if (files.isEmpty())
        return false;
    for (const auto& f : files)
    {
        const auto name = f.getFileNameWithoutExtension().toStdString();
        facts["preset " + name] = name;
        required.push_back ("preset " + name);
    }
    return true;
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string sourcePath = argv[1], outputPath = argv[2];
    std::string pictures = ".", presets;
    std::map<std::string, std::string> facts;
    std::vector<std::string> required;
    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (a == "--pictures")
            pictures = value;
        else if (a == "--presets")
            presets = value;
        else if (a == "--fact" && value.find ('=') != std::string::npos)
            facts[value.substr (0, value.find ('='))] = value.substr (value.find ('=') + 1);
        else
            return usage();
    }

    const juce::String product (PluginProcessor::productString);
    facts["product"] = product.toStdString();
    facts["manual file"] = ProductFolders::manualFile (product).getFullPathName().toStdString();
    // The user's folder as a reader writes it: ~ for the home folder.
    ProductFolders::User someone;
    someone.home = "/home/~";
    facts["preset folder"] = ProductFolders::presetFolder (product, someone).getFullPathName().replace ("/home/~", "~").toStdString();
    addParameterFacts (facts, required);
    if (presets.empty() || ! addPresetFacts (presets, facts, required))
    {
        std::fprintf (stderr, "manualgen: no factory presets in \"%s\"\n", presets.c_str());
        return 1;
    }

    std::ifstream in (sourcePath, std::ios::binary);
    if (! in)
    {
        std::fprintf (stderr, "manualgen: cannot read %s\n", sourcePath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string expanded = text.str();

    std::string error;
    ManualSource source;
    if (! ManualSource::expand (expanded, facts, required, error) || ! source.parse (expanded, error))
    {
        std::fprintf (stderr, "manualgen: %s: %s\n", sourcePath.c_str(), error.c_str());
        return 1;
    }

    Typesetter typesetter (source, pictures);
    if (! typesetter.write (outputPath, error))
    {
        std::remove (outputPath.c_str());
        std::fprintf (stderr, "manualgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
