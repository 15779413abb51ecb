#pragma once

#include <cstdint>
#include <string>

// What the wizard asks of the application around it.
class KWWizardHost
{
public:
    virtual ~KWWizardHost() = default;
    // Milliseconds of a monotonic clock; differences are taken as unsigned 32-bit numbers.
    virtual uint32_t ticks() = 0;
    // Ends the message loop at its next step.
    virtual void quit() = 0;
    // Opens a web link for the user; false when it was refused or could not be opened.
    virtual bool openURL(const std::string& url) = 0;
    // A page was shown (index as in the page table).
    virtual void pageShown(int32_t) {}
};
