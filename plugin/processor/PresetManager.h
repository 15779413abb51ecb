#pragma once

class PluginProcessorCommons;

class PresetManager
{
public:
    explicit PresetManager (PluginProcessorCommons& owner) : processor (owner) {}

private:
    PluginProcessorCommons& processor;
};
