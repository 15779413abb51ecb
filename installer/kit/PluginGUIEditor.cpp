/*
 * Forwards idle calls to the frame when there is one.
 */
#include "PluginGUIEditor.h"

#include "CFrame.h"

void PluginGUIEditor::idle()
{
    if (frame != nullptr)
        frame->idle();
}
