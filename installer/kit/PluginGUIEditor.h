#pragma once

#include "ERect.h"

class CFrame;

// The editor of a window: its rectangle, its frame and the idle entry the message loop calls.
class PluginGUIEditor
{
public:
    PluginGUIEditor() = default;
    virtual ~PluginGUIEditor() = default;
    PluginGUIEditor(const PluginGUIEditor&) = delete;
    PluginGUIEditor& operator=(const PluginGUIEditor&) = delete;

    virtual bool getRect(ERect** rect)
    {
        *rect = &rect_;
        return true;
    }
    // Keeps the platform window; answers true.
    virtual bool open(void* window)
    {
        systemWindow = window;
        return true;
    }
    virtual void close() { systemWindow = nullptr; }
    // The frame's idle work.
    virtual void idle();
    // Called by the message loop after every step.
    virtual void doIdleStuff() { idle(); }

    CFrame* getFrame() const { return frame; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    ERect rect_;
    CFrame* frame = nullptr;
    void* systemWindow = nullptr;
};
