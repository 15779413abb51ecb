/*
 * Connects one JUCE component to the kit's frame. Mouse, wheel and key events are turned into kit
 * points, button bits and key codes and go to the frame that the current editor answers at that
 * moment; with no editor or no frame they are dropped. In the other direction the kit asks for
 * redraws, images, text widths and a folder through the KitPlatformView methods. Painting and text
 * measuring are given the same fonts object.
 */
#include "JuceKitView.h"

#include "CFrame.h"
#include "JuceDrawContext.h"
#include "JuceKitBitmap.h"
#include "PluginGUIEditor.h"

namespace
{
// Packs buttons, modifiers and the click count into one bit set, so several can hold at once: a
// left double-click with Shift down gives kLButton | kShift | kDoubleClick.
CButtonState buttonsOf(const juce::MouseEvent& e)
{
    int32_t state = 0;
    const juce::ModifierKeys& m = e.mods;
    if (m.isLeftButtonDown())
        state |= CButtonState::kLButton;
    if (m.isRightButtonDown())
        state |= CButtonState::kRButton;
    if (m.isMiddleButtonDown())
        state |= CButtonState::kMButton;
    if (m.isShiftDown())
        state |= CButtonState::kShift;
    if (m.isCtrlDown())
        state |= CButtonState::kControl;
    if (m.isAltDown())
        state |= CButtonState::kAlt;
    // A third quick click in a row also counts as a double-click.
    if (e.getNumberOfClicks() > 1)
        state |= CButtonState::kDoubleClick;
    return CButtonState(state);
}

CPoint pointOf(const juce::MouseEvent& e) { return {e.position.x, e.position.y}; }

// One notch of an X11 wheel is 50/256 in JUCE's units; the kit counts notches.
constexpr float notch = 50.0f / 256.0f;
} // namespace

JuceKitView::JuceKitView()
{
    // An opaque component promises JUCE to cover its whole area; paint keeps that promise by
    // filling the background first, even when there is no frame to draw.
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

JuceKitView::~JuceKitView() { chooser.reset(); }

// The editor is borrowed, not owned: it has to outlive its use here or be replaced with null
// before it goes.
void JuceKitView::setEditor(PluginGUIEditor* newEditor)
{
    editor = newEditor;
    repaint();
}

CFrame* JuceKitView::frame() const { return editor != nullptr ? editor->getFrame() : nullptr; }

void JuceKitView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(25, 27, 31));
    if (CFrame* f = frame())
    {
        JuceDrawContext context(g, fonts);
        f->draw(&context);
    }
}

void JuceKitView::mouseDown(const juce::MouseEvent& e)
{
    // JUCE sends keys to the focused component, so a click claims the focus before the frame sees
    // it.
    grabKeyboardFocus();
    if (CFrame* f = frame())
    {
        CPoint p = pointOf(e);
        f->onMouseDown(p, buttonsOf(e));
    }
}

void JuceKitView::mouseUp(const juce::MouseEvent& e)
{
    if (CFrame* f = frame())
    {
        CPoint p = pointOf(e); // a release still names the button that went up
        f->onMouseUp(p, buttonsOf(e));
    }
}

void JuceKitView::mouseDrag(const juce::MouseEvent& e)
{
    if (CFrame* f = frame())
    {
        CPoint p = pointOf(e);
        f->onMouseMoved(p, buttonsOf(e));
    }
}

// Moves with and without a held button take the same route; the button bits tell them apart.
void JuceKitView::mouseMove(const juce::MouseEvent& e) { mouseDrag(e); }

void JuceKitView::mouseExit(const juce::MouseEvent& e)
{
    if (CFrame* f = frame())
    {
        CPoint p = pointOf(e);
        f->onMouseExited(p, buttonsOf(e));
    }
}

void JuceKitView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (CFrame* f = frame())
    {
        // A deltaY of 0.390625 divided by 0.1953125 gives 2 notches. The result stays a fraction,
        // so the small steps of a smooth-scrolling device are not rounded away.
        float distance = wheel.deltaY / notch;
        if (wheel.isReversed)
            distance = -distance;
        f->onWheel(pointOf(e), distance, buttonsOf(e));
    }
}

// Tries paste first, then the named keys, then the key's text character. The answer matters to
// JUCE: a key reported as not handled is offered to the parent component.
bool JuceKitView::keyPressed(const juce::KeyPress& key)
{
    CFrame* f = frame();
    if (f == nullptr)
        return false;
    const juce::ModifierKeys mods = key.getModifiers();
    KitKeyCode code;
    if (mods.isShiftDown())
        code.modifiers |= CButtonState::kShift;
    if (mods.isCtrlDown())
        code.modifiers |= CButtonState::kControl;
    if (mods.isAltDown())
        code.modifiers |= CButtonState::kAlt;

    // Both outcomes of the paste return from here, so the frame does not see the V itself. Each
    // pasted character gets a fresh KitKeyCode without modifiers, otherwise the held Ctrl would
    // mark it as a shortcut.
    if (mods.isCtrlDown() && (key.getKeyCode() == 'V' || key.getKeyCode() == 'v'))
    {
        // Paste: the clipboard's first line, typed character by character.
        const juce::String text = juce::SystemClipboard::getTextFromClipboard().upToFirstOccurrenceOf("\n", false, false);
        bool handled = false;
        for (const juce::juce_wchar c : text)
        {
            KitKeyCode typed;
            typed.character = static_cast<char32_t>(c);
            // The call stands left of the || so that it runs for each character, even after an
            // earlier one was handled; one handled character makes the whole paste handled.
            handled = f->onKeyDown(typed) == kKeyHandled || handled;
        }
        return handled;
    }

    const int k = key.getKeyCode();
    struct Mapping
    {
        int juceKey;
        KitVirtualKey virt;
    };
    const Mapping mappings[] = {
        {juce::KeyPress::backspaceKey, KitVirtualKey::back},  {juce::KeyPress::tabKey, KitVirtualKey::tab},
        {juce::KeyPress::returnKey, KitVirtualKey::enter},    {juce::KeyPress::escapeKey, KitVirtualKey::escape},
        {juce::KeyPress::endKey, KitVirtualKey::end},         {juce::KeyPress::homeKey, KitVirtualKey::home},
        {juce::KeyPress::leftKey, KitVirtualKey::left},       {juce::KeyPress::upKey, KitVirtualKey::up},
        {juce::KeyPress::rightKey, KitVirtualKey::right},     {juce::KeyPress::downKey, KitVirtualKey::down},
        {juce::KeyPress::pageUpKey, KitVirtualKey::pageUp},   {juce::KeyPress::pageDownKey, KitVirtualKey::pageDown},
        {juce::KeyPress::deleteKey, KitVirtualKey::deleteKey},
    };
    for (const Mapping& m : mappings)
        if (k == m.juceKey)
            code.virt = m.virt;
    // Named keys skip this block, so Tab or Return goes out as a virtual key alone and not also as
    // a control character.
    if (code.virt == KitVirtualKey::none)
    {
        const juce::juce_wchar c = key.getTextCharacter();
        if (c == 0)
            return false;
        code.character = static_cast<char32_t>(c);
        // Ctrl+C arrives as 3 and becomes 'a' + 3 - 1 = 'c', so the frame gets a letter plus the
        // kControl bit.
        if (mods.isCtrlDown() && c < 0x20)
            code.character = static_cast<char32_t>('a' + c - 1); // Ctrl+A arrives as 1
    }
    return f->onKeyDown(code) == kKeyHandled;
}

void JuceKitView::invalidate(const CRect& r)
{
    // Rounds outward and then adds a pixel on each side: edges at 10.4 and 20.6 become 10 and 21,
    // then 9 and 22. Smoothed edges that spill past the rectangle are thus redrawn too.
    repaint(JuceDrawContext::toRect(r).getSmallestIntegerContainer().expanded(1));
}

std::shared_ptr<const KitPlatformBitmap> JuceKitView::loadBitmap(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (!file.existsAsFile())
        return nullptr;
    juce::Image image = juce::ImageFileFormat::loadFrom(file);
    if (!image.isValid())
        return nullptr;
    return std::make_shared<JuceKitBitmap>(image);
}

double JuceKitView::getStringWidth(const std::string& text, const CFontDesc* font)
{
    return fonts.resolve(font).getStringWidthFloat(juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())));
}

void JuceKitView::chooseFolder(const std::string& title, const std::string& initialFolder,
                               std::function<void(const std::string* chosen)> done)
{
    juce::File start(juce::String::fromUTF8(initialFolder.c_str()));
    // Climbs to the nearest folder that exists, so a remembered folder that was deleted still
    // opens close by. The root is its own parent, which ends the loop.
    while (!start.isDirectory() && start.getParentDirectory() != start)
        start = start.getParentDirectory();
    // launchAsync returns at once, so the chooser has to live in a member; a local one would be
    // destroyed while its dialog is still open. A second call replaces the first chooser.
    chooser = std::make_unique<juce::FileChooser>(juce::String::fromUTF8(title.c_str()), start);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                         [done = std::move(done)](const juce::FileChooser& c) {
                             const juce::File result = c.getResult();
                             if (result == juce::File())
                             {
                                 done(nullptr);
                                 return;
                             }
                             // The string lives only until done returns, so a receiver that wants
                             // the folder later must copy it, not keep the pointer.
                             const std::string path = result.getFullPathName().toStdString();
                             done(&path);
                         });
}
