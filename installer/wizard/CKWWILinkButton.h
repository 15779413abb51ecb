#pragma once

#include "CKWWIKickButton.h"

#include <string>

// A push button over a web link of the licence text; it keeps the link.
class CKWWILinkButton : public CKWWIKickButton
{
public:
    static constexpr size_t maxURLLength = 1024;

    using CKWWIKickButton::CKWWIKickButton;

    void setURL(const std::string& link);
    const std::string& getURL() const { return url; }

private:
    std::string url;
};
