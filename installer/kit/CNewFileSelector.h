#pragma once

#include "CBaseObject.h"

#include <functional>
#include <string>

class CFrame;

// The platform's file and folder chooser, run without blocking.
class CNewFileSelector : public CBaseObject
{
public:
    enum Style
    {
        kSelectDirectory,
    };

    CNewFileSelector(CFrame* owner, Style chooserStyle = kSelectDirectory) : frame(owner), style(chooserStyle) {}

    void setTitle(const std::string& text) { title = text; }
    void setInitialDirectory(const std::string& folder) { initialDirectory = folder; }
    const std::string& getTitle() const { return title; }
    const std::string& getInitialDirectory() const { return initialDirectory; }

    // Shows the chooser; done runs later with the chosen folder, or with null when the user
    // cancelled. False when the frame has no platform to ask.
    bool run(std::function<void(const std::string* chosen)> done);

private:
    CFrame* frame;
    Style style;
    std::string title;
    std::string initialDirectory;
};
