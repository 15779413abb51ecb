#pragma once

#include "JuceKitFonts.h"
#include "KitPlatformView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginGUIEditor;

// The one JUCE component under the kit: it draws the editor's frame and hands the frame its
// mouse, wheel and key events. It also loads images, measures text and runs the folder chooser.
class JuceKitView : public juce::Component, public KitPlatformView
{
public:
    JuceKitView();
    ~JuceKitView() override;

    // The editor whose frame is drawn; the frame is looked up on every event, so a closed
    // editor simply draws nothing.
    void setEditor(PluginGUIEditor* editor);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;

    void invalidate(const CRect& frameRect) override;
    std::shared_ptr<const KitPlatformBitmap> loadBitmap(const std::string& path) override;
    double getStringWidth(const std::string& text, const CFontDesc* font) override;
    void chooseFolder(const std::string& title, const std::string& initialFolder,
                      std::function<void(const std::string* chosen)> done) override;

private:
    class CFrame* frame() const;
    PluginGUIEditor* editor = nullptr;
    JuceKitFonts fonts;
    std::unique_ptr<juce::FileChooser> chooser;
};
