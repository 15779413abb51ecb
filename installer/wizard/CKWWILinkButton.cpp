/*
 * Copies the link through a buffer of fixed size into the stored string.
 */
#include "CKWWILinkButton.h"

#include "KWWITextHelper.h"

#include <vector>

void CKWWILinkButton::setURL(const std::string& link)
{
    // The extra zeroed element leaves room for a terminator after maxURLLength characters.
    std::vector<char> buffer(maxURLLength + 1);
    kw_strncpy(buffer.data(), link.c_str(), maxURLLength, '\0');
    url = buffer.data();
}
