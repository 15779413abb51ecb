#pragma once

#include <cstdint>

// Mouse buttons and modifier keys of one event.
class CButtonState
{
public:
    enum : int32_t
    {
        kLButton = 1 << 0,
        kMButton = 1 << 1,
        kRButton = 1 << 2,
        kShift = 1 << 3,
        kControl = 1 << 4,
        kAlt = 1 << 5,
        kDoubleClick = 1 << 6,
    };

    CButtonState(int32_t state = 0) : flags(state) {}
    int32_t getButtonState() const { return flags; }
    bool isLeftButton() const { return (flags & kLButton) != 0; }
    bool operator&(int32_t mask) const { return (flags & mask) != 0; }

private:
    int32_t flags;
};

enum CMouseEventResult
{
    kMouseEventNotHandled = 0,
    kMouseEventHandled,                   // the view wants the moves and the release that follow
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// What a view's key handler answers; a handled key goes to no other view.
enum KitKeyResult : int32_t
{
    kKeyNotHandled = -1,
    kKeyHandled = 1,
};

enum class KitVirtualKey : int32_t
{
    none = 0,
    back,
    tab,
    enter,
    escape,
    end,
    home,
    left,
    up,
    right,
    down,
    pageUp,
    pageDown,
    deleteKey,
};

// One key press: a printable character (0 for none) or a virtual key, and the modifiers
// (CButtonState's kShift, kControl and kAlt).
struct KitKeyCode
{
    char32_t character = 0;
    KitVirtualKey virt = KitVirtualKey::none;
    int32_t modifiers = 0;
};
