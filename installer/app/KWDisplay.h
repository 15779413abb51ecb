#pragma once

// A connection to the X display the window opens on, held while the window lives.
class KWDisplay
{
public:
    KWDisplay();
    ~KWDisplay();
    KWDisplay(const KWDisplay&) = delete;
    KWDisplay& operator=(const KWDisplay&) = delete;

    // False when no X server answers at DISPLAY.
    bool isOpen() const { return display != nullptr; }

private:
    // The connection also keeps the window-manager atoms that the window's set-up names in
    // existence: a server without a window manager has not made them, and a server that
    // resets when its last client leaves would forget them.
    void* display = nullptr;
};
