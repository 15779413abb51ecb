#pragma once

#include <string>
#include <utility>

// Title and text of a package failure. Each caller owns one (a worker run keeps its own in its
// state), so no two runs ever write the same strings.
struct KWErrorText
{
    std::string title;
    std::string text;

    void set(std::string newTitle, std::string newText)
    {
        title = std::move(newTitle);
        text = std::move(newText);
    }
    void clear()
    {
        title.clear();
        text.clear();
    }
    bool empty() const { return title.empty() && text.empty(); }
    bool operator==(const KWErrorText& other) const { return title == other.title && text == other.text; }
};
