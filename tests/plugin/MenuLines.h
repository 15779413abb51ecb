#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrotest
{
// A pop-up menu as text, one line per entry: "id text", "-" for a separator, "[name]" ... "[/]"
// around a submenu.
inline void describeMenu (const juce::PopupMenu& menu, juce::StringArray& lines)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("-");
        else if (item.subMenu != nullptr)
        {
            lines.add ("[" + item.text + "]");
            describeMenu (*item.subMenu, lines);
            lines.add ("[/]");
        }
        else
            lines.add (juce::String (item.itemID) + " " + item.text);
    }
}

inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describeMenu (menu, lines);
    return lines;
}
}
