#pragma once

class PluginProcessorCommons;

class StateManager
{
public:
    explicit StateManager (PluginProcessorCommons& owner) : processor (owner) {}

private:
    PluginProcessorCommons& processor;
};
