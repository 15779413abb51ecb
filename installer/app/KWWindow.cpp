#include "KWWindow.h"

#include "JuceKitView.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KWWindow::Window : public juce::DocumentWindow
{
public:
    Window(const juce::String& title, int buttons) : juce::DocumentWindow(title, juce::Colour(25, 27, 31), buttons)
    {
    }
    void closeButtonPressed() override { closed = true; }
    bool closed = false;
    JuceKitView view;
};

KWWindow::KWWindow(int width, int height, const char* title, int type, bool miniaturizable, bool resizable,
                   const std::string& iconPath)
    : windowType(type)
{
    if (windowType != applicationWindow)
        return;
    int buttons = juce::DocumentWindow::closeButton;
    if (miniaturizable)
        buttons |= juce::DocumentWindow::minimiseButton;
    window = std::make_unique<Window>(juce::String::fromUTF8(title), buttons);
    window->setUsingNativeTitleBar(true);
    window->view.setSize(width, height);
    window->setContentNonOwned(&window->view, true);
    window->setResizable(resizable, false);
    if (!iconPath.empty())
    {
        const juce::Image icon = juce::ImageFileFormat::loadFrom(juce::File(juce::String::fromUTF8(iconPath.c_str())));
        if (icon.isValid())
            window->setIcon(icon);
    }
    window->centreWithSize(window->getWidth(), window->getHeight());
    window->setVisible(true);
    window->toFront(true);
    window->view.grabKeyboardFocus();
}

KWWindow::~KWWindow()
{
    if (window != nullptr)
    {
        // The view is a member of Window and is destroyed before the DocumentWindow base. Taking
        // it out here keeps the base from holding a content component that is gone.
        window->view.setEditor(nullptr);
        window->clearContentComponent();
    }
}

void* KWWindow::getPlatformWindow() const { return window.get(); }

JuceKitView* KWWindow::getPlatformView() const { return window != nullptr ? &window->view : nullptr; }

void KWWindow::setSize(int width, int height)
{
    // Resizing the view is enough, as the window follows the size of its content.
    if (window != nullptr)
        window->view.setSize(width, height);
}

void KWWindow::getSize(int* width, int* height) const
{
    // Without a window neither output is written, so callers that may have none should set them
    // beforehand.
    if (window == nullptr)
        return;
    if (width != nullptr)
        *width = window->view.getWidth();
    if (height != nullptr)
        *height = window->view.getHeight();
}

bool KWWindow::isOpen() const { return window != nullptr && !window->closed; }
