#pragma once

#include "gui/CharacterField2D.h"
#include "gui/GUIElement.h"
#include "processor/Broadcaster.h"
#include "processor/ParamStructType.h"

#include <cstdint>
#include <memory>
#include <vector>

// How an entered text is validated.
enum class ValueFormat : int32_t
{
    FreeText = 0,
    Integer = 1,
    Decimal = 2 // any other value rejects every text
};

// Where the text sits in the cells.
enum class TextJustification : int32_t
{
    Left = 0,
    Right = 1,
    Centred = 2
};

struct Textfield2DDef : CommonDef
{
    juce::String prefix;
    juce::String suffix;
    juce::String allowedCharacters; // empty accepts every character
    bool staticText = false;  // fixed text: drawn once, never polls, no caret
    bool editable = false;    // with an image: takes clicks and opens text entry only when set
    bool recordUndo = false;
    int32_t maxCharacters = 1; // glyph cells; every text is cut to this many characters
    int32_t glyphCount = CharacterField2DDef::standardGlyphCount; // glyphs per row of the font strip
    int32_t decimals = 0;
    ValueFormat valueFormat = ValueFormat::FreeText;
    TextJustification justification = TextJustification::Left;
    int32_t audioParameterIndex = -1;

    juce::String check (const DefinitionLimits& limits) const;
};

// A line of text: a parameter's value with prefix and unit, a fixed label, or a free text. With
// an image it draws glyph cells and takes keys through a hidden editor; without one (imageIndex
// -1) a plain editor shows the text. A click opens text entry, which holds the parameter's host
// gesture until the entry ends.
class Textfield2D : public GUIElement,
                    public juce::TextEditor::Listener,
                    public Broadcaster<ParamStructType>
{
public:
    using Definition = Textfield2DDef;
    static constexpr TickPhase tickPhase = TickPhase::AfterProduct;

    static constexpr int caretPeriodTicks = 16;
    static constexpr const char* caretCharacter = "|";

    Textfield2D (Textfield2DDef* def, GUICommons* commons, OpenGLMultiImage* image);
    ~Textfield2D() override;

    // Shows a text, cut to maxCharacters.
    void setText (juce::String const& text);
    // Makes a text the field's value and shows it between the field's prefix and suffix, as a
    // redraw after the context is created again shows it too.
    void setTextValue (juce::String const& text);

    // Validates and normalises a value text; output is written only when the answer is true.
    bool isTextValid (juce::String const& text, juce::String* output) const;

    void setValue (float newValue, bool updateText, bool notify);

    void initGL() override;
    void setVisibleGL (bool visible) override;
    void setAlphaGL (float alpha) override;
    void update() override;
    int getAudioParameterIndex() const override;
    void setHighlightColour (juce::Colour colour) override;
    void boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas) override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    // What the cells show now, one character per cell (a blank for a space), for tests and
    // screenshots.
    juce::String getCellText (bool shiftedRow) const;
    bool isEditing() const;

    float value = 0.0f;
    bool needsRefresh = true;
    Textfield2DDef* def = nullptr;
    juce::TextEditor textEditor;
    juce::String validText;
    std::vector<std::unique_ptr<CharacterField2D>> cells;
    std::vector<std::unique_ptr<CharacterField2D>> shiftedCells;
    std::vector<std::unique_ptr<CharacterField2D>>* caretCells = nullptr;
    int32_t firstCell = 0;
    bool pressed = false;

    // The caret's blink counter; each field keeps its own, so fields of two editors open at
    // once blink at their own pace (message thread).
    int blinker = 0;

private:
    // Shows a text (cut) in the editor and the cells without making it the accepted text, so a
    // prefix and suffix shown around the value never become part of it.
    juce::String showText (juce::String const& text);
    void showValidText();
    void blankCells();
    template <typename Fn>
    void forEachCellSubMesh (Fn&& fn);
    void drawCells (const juce::String& text);
    void updateCursor();
    void openEntry();
    void closeEntry();
    juce::String valueText (float v) const;
    bool hasCells() const noexcept { return image != nullptr && ! cells.empty(); }

    bool redrawPending = false; // initGL blanked the cells: the next update draws them again
    juce::String shownText;     // what the cells show
    bool entryOpen = false;
    int ticksWithoutFocus = 0;
    static constexpr int focusWaitTicks = 30; // about half a second
    bool entryOwnsGesture = false;
    int maxCharacters = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Textfield2D)
};
