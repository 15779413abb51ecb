/*
 * Shows one line of text, either through a plain editor or as glyph cells fed by a hidden editor,
 * and turns what the user types into a checked value. Between entries, update() polls the bound
 * parameter, and changes pass through setValue, isTextValid and showValidText down to showText and
 * drawCells. A click runs the other way: openEntry opens the host gesture, each edit is filtered
 * and redrawn, and closeEntry validates the text, broadcasts the value and closes the gesture.
 * validText is the accepted text without prefix and suffix, shownText is what was last drawn, and
 * entryOpen keeps polled values from overwriting typing.
 */
#include "gui/Textfield2D.h"

#include "gui/FontFallback.h"
#include "gui/GUICommons.h"
#include "processor/AudioFXParameter.h"

#include <cmath>

namespace
{
constexpr int maxDecimals = 8; // 10^decimals stays exact in single precision

// Halves round away from zero: 1.25 with 1 decimal becomes 12.5, then 13, then 1.3. Callers clamp
// decimals to 0 to maxDecimals first, which keeps the scale within the exact powers of ten.
float roundToDecimals (float v, int decimals)
{
    const auto scale = std::pow (10.0f, (float) decimals);
    return std::round (v * scale) / scale;
}

// The leading number of a text, as the locale-independent parser reads it; 0 when there is none.
float readNumber (const juce::String& text)
{
    double v = 0.0;

    // Infinite, out-of-range and "nan" texts come back as notFinite and also read as 0 here, so
    // the result is finite unless the narrowing to float overflows.
    if (ParameterText::parseLeadingNumber (text, v) != ParameterText::Parsed::number)
        return 0.0f;

    return (float) v;
}

// Splits off a leading minus. False when a minus stands anywhere else, or alone.
bool takeSign (juce::String& s, juce::String& sign)
{
    // The last minus decides: "5-", "--5" and "1e-5" all have one past index 0 and fail. An empty
    // text passes, which is why callers test for it beforehand.
    if (s == "-" || s.lastIndexOfChar ('-') > 0)
        return false;

    if (s.startsWithChar ('-'))
    {
        sign = "-";
        s = s.substring (1);
    }

    return true;
}
} // namespace

juce::String Textfield2DDef::check (const DefinitionLimits& limits) const
{
    // Checks run in order and the first message is returned; an empty string means the definition
    // passed.
    const auto common = CommonDef::check (limits.elementCount, limits.imagePairCount);

    if (common.isNotEmpty())
        return common;

    const auto who = describe();

    if (maxCharacters < 1)
        return who + "maxCharacters is " + juce::String (maxCharacters) + "; a text field needs at least 1 cell";

    // The glyph count matters only when an image supplies the font strip, so a field shown by the
    // plain editor may leave it at any value.
    if (imageIndex >= 0 && glyphCount < 1)
        return who + "glyphCount is " + juce::String (glyphCount) + "; the font strip needs at least 1 glyph per row";

    if (decimals < 0 || decimals > maxDecimals)
        return who + "decimals is " + juce::String (decimals) + "; it must lie in 0 to " + juce::String (maxDecimals);

    return checkIndex ("audioParameterIndex", audioParameterIndex, limits.parameterCount, "parameter");
}

Textfield2D::Textfield2D (Textfield2DDef* d, GUICommons* c, OpenGLMultiImage* i)
    : GUIElement (d, c, i), def (d)
{
    acceptsChildren = false;

    // Without a definition no cells are made and no listener is registered. Code that reaches def
    // later either tests it or, like drawCells, runs only when cells exist.
    if (def == nullptr)
        return;

    refuse (def->check ({}));
    // A negative count becomes 0; showText then shows nothing and boundsChanged places no cells,
    // which avoids a division by zero.
    maxCharacters = juce::jmax (0, def->maxCharacters);

    textEditor.setMultiLine (false, true);
    textEditor.setCaretVisible (true);
    textEditor.setScrollbarsShown (false);
    textEditor.setWantsKeyboardFocus (false);
    // Clicks pass through the editor to this component, so mouseDown and mouseUp decide when an
    // entry opens.
    textEditor.setInterceptsMouseClicks (false, false);

    if (image != nullptr)
    {
        setInterceptsMouseClicks (def->editable, false);
        textEditor.setMouseClickGrabsKeyboardFocus (false);
        // The editor has no area because the cells draw the text, yet it is added and visible:
        // JUCE gives the keyboard only to a component that is showing.
        textEditor.setBounds (0, 0, 0, 0);
        addAndMakeVisible (textEditor);

        if (! def->textureRects.empty() && def->glyphCount >= 1)
        {
            CharacterField2DDef cell;
            cell.cellRect = { 0, 0, 1, 1 };
            cell.imageIndex = def->imageIndex;
            cell.glyphStripRect = def->textureRects[0];
            cell.glyphsPerRow = def->glyphCount;

            for (int k = 0; k < maxCharacters; ++k)
                cells.push_back (std::make_unique<CharacterField2D> (cell, image));

            // The shifted row sits half a cell to the left and has one cell more, because n
            // characters have n + 1 caret places, counting the one after the last. Static text has
            // no caret and goes without this row.
            if (! def->staticText)
                for (int k = 0; k <= maxCharacters; ++k)
                    shiftedCells.push_back (std::make_unique<CharacterField2D> (cell, image));
        }

        // Blank until the first tick draws the text (a new cell shows its first glyph).
        blankCells();

        // Before any text: the caret row is the shifted one, at the place an empty text has.
        if (! shiftedCells.empty())
        {
            caretCells = &shiftedCells;
            firstCell = def->justification == TextJustification::Right ? maxCharacters
                      : def->justification == TextJustification::Centred ? maxCharacters / 2 : 0;
        }
    }
    else
    {
        textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        textEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        textEditor.setFont (FontFallback::withInstalledFace (juce::Font ("Helvetica", 13.0f, juce::Font::plain)));
        addAndMakeVisible (textEditor);
    }

    textEditor.addListener (this);

    // The broadcasts of setValue reach commons through this registration.
    if (commons != nullptr)
        addListener (commons);

    // This works on the whole application: whichever JUCE component held the keyboard gives it up
    // when a field is created.
    juce::Component::unfocusAllComponents();
}

Textfield2D::~Textfield2D()
{
    // Comes first so that no editor callback can reach closeEntry while the field is being
    // destroyed.
    textEditor.removeListener (this);

    // An entry open when the editor closes ends its gesture; the text is not committed.
    if (entryOwnsGesture && commons != nullptr && def != nullptr)
        commons->closeGesture (def->audioParameterIndex);
}

int Textfield2D::getAudioParameterIndex() const
{
    return def != nullptr ? def->audioParameterIndex : -1;
}

//==============================================================================
void Textfield2D::blankCells()
{
    for (auto* row : { &cells, &shiftedCells })
        for (auto& c : *row)
            c->showChar (" ");
}

// Text goes into one row and the caret into the other, half a cell apart, so the caret falls on
// the boundary between two characters. firstCell is the caret row's index for caret position 0. An
// empty text leaves caretCells and firstCell as they were.
void Textfield2D::drawCells (const juce::String& t)
{
    if (! hasCells())
        return;

    blankCells();

    const auto length = t.length();
    const auto n = maxCharacters;
    const auto show = [&] (std::vector<std::unique_ptr<CharacterField2D>>& row, int start)
    {
        // Characters that would land outside the row are dropped.
        for (int k = 0; k < length; ++k)
            if (juce::isPositiveAndBelow (start + k, (int) row.size()))
                row[(size_t) (start + k)]->showChar (juce::String::charToString (t[k]));
    };

    switch (def->justification)
    {
        case TextJustification::Left:
            show (cells, 0);
            if (length > 0 && ! shiftedCells.empty())
            {
                caretCells = &shiftedCells;
                firstCell = 0;
            }
            break;

        case TextJustification::Right:
            // With 8 cells and 3 characters the text fills cells 5 to 7. The caret after the last
            // character is then at 5 + 3 = 8, the extra cell of the shifted row.
            show (cells, n - length);
            if (length > 0 && ! shiftedCells.empty())
            {
                caretCells = &shiftedCells;
                firstCell = n - length;
            }
            break;

        case TextJustification::Centred:
        {
            if (shiftedCells.empty())
            {
                // A static field has no shifted row: centred as near as whole cells allow.
                show (cells, (n - length) / 2);
                break;
            }

            // Start index of the text, in whichever row can centre it exactly. Equal parity uses
            // the plain row: 8 cells and 4 characters give 4 - 2 = 2, cells 2 to 5. Different
            // parity uses the shifted row: 8 and 3 give 4 - 1 = 3, while 7 and 4 need the last
            // term, 3 - 2 + 1 = 2.
            const auto s = n / 2 - length / 2 + (1 - length % 2) * (n % 2);

            if (length % 2 == n % 2)
            {
                show (cells, s);
                if (length > 0)
                {
                    caretCells = &shiftedCells;
                    firstCell = s;
                }
            }
            else
            {
                show (shiftedCells, s);
                if (length > 0)
                {
                    caretCells = &cells;
                    // Plain cell s - 1 is centred on the left edge of shifted cell s, so caret
                    // position 0 stands just before the first character.
                    firstCell = s - 1;
                }
            }
            break;
        }

        default:
            break;
    }
}

void Textfield2D::setText (juce::String const& text)
{
    if (def == nullptr)
        return;

    // For a numeric format the text is only shown, and validText waits for closeEntry to check it.
    // Free text needs no check and is accepted at once, as cut.
    const auto t = showText (text);

    if (def->valueFormat == ValueFormat::FreeText)
        validText = t;
}

void Textfield2D::setTextValue (juce::String const& text)
{
    if (def == nullptr)
        return;

    // Stored uncut; the cut is made on the complete line when it is shown.
    validText = text;
    showValidText();
}

juce::String Textfield2D::showText (juce::String const& text)
{
    const auto t = maxCharacters < 1 ? juce::String() : text.substring (0, maxCharacters);
    // The false suppresses the change notification. textEditorTextChanged itself ends up here, so
    // a notification would call it again for text the field set itself.
    textEditor.setText (t, false);
    shownText = t;
    drawCells (t);
    return t;
}

void Textfield2D::showValidText()
{
    // Prefix, value and suffix are cut as one line, so the end goes first: with 5 characters,
    // "12.5" and " dB" show as "12.5 ".
    showText (def->prefix + validText + def->suffix);
}

juce::String Textfield2D::getCellText (bool shiftedRow) const
{
    juce::String out;
    const auto& row = shiftedRow ? shiftedCells : cells;

    for (auto& c : row)
    {
        // Looks the glyph up backwards, from the frame the cell shows to its key; a cell without a
        // sub-mesh or with an unlisted frame reads "?". Cells exist only together with an image,
        // so image needs no test.
        const auto state = c->subMesh >= 0 ? image->getCurrentState (c->subMesh) : -1;
        juce::String character = "?";

        for (const auto& [key, frame] : *c->glyphIndex)
            if (frame == state)
                character = key;

        out << character;
    }

    return out;
}

//==============================================================================
bool Textfield2D::isTextValid (juce::String const& text, juce::String* output) const
{
    if (def == nullptr)
        return false;

    juce::String s, sign;

    switch (def->valueFormat)
    {
        case ValueFormat::FreeText:
            if (output != nullptr)
                *output = text;
            return true;

        case ValueFormat::Integer:
            s = text;

            if (s.isEmpty() || ! takeSign (s, sign))
                return false;

            // "007" becomes "7"; the length test keeps the last digit, so "000" becomes "0".
            while (s.length() >= 2 && s.startsWithChar ('0'))
                s = s.substring (1);
            break;

        case ValueFormat::Decimal:
        {
            // Only a text with a point is rounded. With 2 decimals, "-007.50" loses its sign,
            // reads as 7.5 and comes back as "-7.5"; ".5" becomes "0.5", and "3.999" rounds to "4"
            // without a point.
            s = text.substring (0, maxCharacters);

            if (s.isEmpty() || ! takeSign (s, sign))
                return false;

            if (s.containsChar ('.'))
            {
                const auto lastPoint = s.lastIndexOfChar ('.');

                if (s == "." || s.indexOfChar ('.') != lastPoint)
                    return false;

                if (lastPoint == 0)
                    s = ("0" + s).substring (0, maxCharacters);

                if (s.endsWithChar ('.'))
                    s = s.dropLastCharacters (1);

                const auto decimals = juce::jlimit (0, maxDecimals, (int) def->decimals);
                // Rounding comes before the fraction is cut to length below, so "0.129" with 2
                // decimals gives 0.13 and not 0.12. formatGeneral keeps six significant digits:
                // "1234.567" with 3 decimals comes back as "1234.57".
                s = ParameterText::formatGeneral (roundToDecimals (readNumber (s), decimals));

                const auto point = s.indexOfChar ('.');
                auto fraction = point >= 0 ? s.substring (point + 1) : juce::String();

                if (fraction.getIntValue() == 0 && ! fraction.containsAnyOf ("123456789"))
                    fraction = {};
                if (decimals == 0)
                    fraction = {};

                if (point >= 0)
                    s = s.substring (0, point);

                if (fraction.isNotEmpty())
                    s << "." << fraction.substring (0, decimals);
            }

            // The test for a point keeps the zero of "0.5".
            while (s.length() >= 2 && s.startsWithChar ('0') && s[1] != '.')
                s = s.substring (1);
            break;
        }

        default:
            return false;
    }

    if (output != nullptr)
        *output = sign + s;

    return true;
}

juce::String Textfield2D::valueText (float v) const
{
    return ParameterText::formatGeneral (v);
}

void Textfield2D::setValue (float newValue, bool updateText, bool notify)
{
    // A NaN differs from every number, itself included, so once stored it would count as a change
    // on each later call.
    if (def == nullptr || ! std::isfinite (newValue))
        return;

    auto* parameter = commons != nullptr ? commons->getParameter (def->audioParameterIndex) : nullptr;
    const auto decimals = juce::jlimit (0, maxDecimals, (int) def->decimals);

    // The comparison and the stored value use the unrounded number; rounding applies to what is
    // broadcast here and shown.
    if (newValue != value)
    {
        const auto r = roundToDecimals (newValue, decimals);

        if (notify)
        {
            ParamStructType record;
            record.elementName = def->name;
            record.audioParameterIndex = def->audioParameterIndex;
            record.recordUndo = def->recordUndo;

            // A bound parameter receives the rounded value in normalised form. An index other than
            // -1 for which no parameter is found sends nothing.
            if (parameter != nullptr)
            {
                record.value = toNormalised (parameter->type, parameter->minValue, parameter->maxValue, r);
                record.parameterType = parameter->type;
                broadcast (record);
            }
            else if (def->audioParameterIndex == -1)
            {
                // An unbound field hands its entry on as a named action, in plain units.
                record.value = r;
                record.valueIsPlain = true;
                record.text = validText;
                broadcast (record);
            }
        }

        // During an entry the text belongs to the user; without this test the polling in update()
        // would overwrite it.
        if (updateText && ! isEditing())
        {
            juce::String normalised;

            if (isTextValid (valueText (r), &normalised))
            {
                validText = normalised;
                showValidText();
            }
        }
    }

    value = newValue;

    // Sent even when the number did not change, since different texts can read as the same number:
    // "abc" and "def" are both 0.
    if (notify && parameter != nullptr && parameter->type == Text)
    {
        ParamStructType record;
        record.elementName = def->name;
        record.audioParameterIndex = def->audioParameterIndex;
        record.value = value;
        record.text = validText;
        record.valueIsPlain = true;
        record.recordUndo = def->recordUndo;
        record.parameterType = Text;
        broadcast (record);
    }
}

//==============================================================================
void Textfield2D::initGL()
{
    blankCells();
    // A new context: the next update draws again what the cells showed.
    redrawPending = true;
}

// Visits the cells of both rows that own a sub-mesh, so visibility, alpha and tint stay the same
// for text and caret.
template <typename Fn>
void Textfield2D::forEachCellSubMesh (Fn&& fn)
{
    for (auto* row : { &cells, &shiftedCells })
        for (auto& c : *row)
            if (c->subMesh >= 0)
                fn (c->subMesh);
}

void Textfield2D::setVisibleGL (bool v)
{
    visibleGL = v;

    if (image == nullptr)
        textEditor.setVisible (v);
    else
        forEachCellSubMesh ([this, v] (int sub) { image->setVisible (sub, v); });
}

void Textfield2D::setAlphaGL (float a)
{
    alphaGL = a;

    if (image == nullptr)
        textEditor.setAlpha (a);
    else
        forEachCellSubMesh ([this, a] (int sub) { image->setAlpha (sub, a); });
}

void Textfield2D::setHighlightColour (juce::Colour colour)
{
    if (image == nullptr)
        return;

    const auto tint = highlightTint (colour);
    forEachCellSubMesh ([this, tint] (int sub) { image->setOverlayColour (sub, tint); });
}

void Textfield2D::boundsChanged (double& scaleX, double& scaleY, std::vector<juce::Rectangle<double>> const& globalAreas)
{
    canvas.setSize (elementBounds.getWidth(), elementBounds.getHeight());

    if (globalAreas.empty())
        return;

    const auto& g = globalAreas[0];

    if (image == nullptr)
    {
        // The plain editor is a JUCE component placed relative to this one, so it takes the scaled
        // size at origin 0; the cells below use the global area unscaled.
        textEditor.setBounds (0, 0, (int) (g.getWidth() * scaleX), (int) (g.getHeight() * scaleY));
        return;
    }

    if (maxCharacters < 1)
        return;

    // Cell width is cut to whole units: an area 100 wide with 8 characters gives 12, so the plain
    // row covers 96 and the rest stays empty on the right. The shifted row moves left by d / 2,
    // here 6.
    const auto d = (int) (g.getWidth() / maxCharacters);
    const auto place = [this] (CharacterField2D& c, juce::Rectangle<double> r)
    {
        if (c.subMesh < 0)
            return;

        const auto count = image->getNumStates (c.subMesh);

        // Each glyph is a state with its own rectangle, so all of them must move; otherwise the
        // next showChar could bring up a glyph at the old place.
        for (int s = 0; s < count; ++s)
            image->updateState (r, 0.0f, s, c.subMesh, s, s == count - 1);

        image->setState (image->getCurrentState (c.subMesh), c.subMesh);
    };

    for (size_t k = 0; k < cells.size(); ++k)
        place (*cells[k], { g.getX() + d * (double) k, g.getY(), (double) d, g.getHeight() });

    for (size_t k = 0; k < shiftedCells.size(); ++k)
        place (*shiftedCells[k], { g.getX() + d * (double) k - d / 2, g.getY(), (double) d, g.getHeight() });
}

//==============================================================================
bool Textfield2D::isEditing() const
{
    return entryOpen;
}

void Textfield2D::update()
{
    if (def == nullptr)
        return;

    // An entry that never got the keyboard (the host kept it) cannot be typed into; it ends
    // after a while rather than holding the parameter's gesture open for good.
    if (entryOpen && isShowing() && ! textEditor.hasKeyboardFocus (true))
    {
        // Ticks count only while the field is showing without focus, and any other tick resets
        // them, so only an unbroken wait of focusWaitTicks ends the entry.
        if (++ticksWithoutFocus >= focusWaitTicks)
            closeEntry();
    }
    else
    {
        ticksWithoutFocus = 0;
    }

    // A hidden field does not poll; the first update after it is shown again catches up. Static
    // text passes only for a pending refresh or redraw.
    if (! visibleGL || (def->staticText && ! needsRefresh && ! redrawPending))
        return;

    auto* parameter = commons != nullptr ? commons->getParameter (def->audioParameterIndex) : nullptr;

    if (parameter != nullptr && ! def->staticText)
    {
        if (parameter->type == Text && ! isEditing())
        {
            validText = parameter->getTextValue();
            showValidText();
        }
        else if (parameter->type != Text)
        {
            // notify is false because the value came from the parameter; sending it back would
            // echo each poll as a user change.
            setValue (parameter->getClampedPlainValue(), true, false);
        }
    }

    // Follows the polling so that it shows the value just read. It is also what draws a value of 0
    // the first time: setValue sees no change from the initial 0.0 and draws nothing.
    if (needsRefresh)
    {
        needsRefresh = false;
        juce::String normalised;

        if (def->valueFormat != ValueFormat::FreeText)
        {
            if (isTextValid (valueText (value), &normalised))
            {
                validText = normalised;
                showValidText();
            }
        }
        else if (isTextValid (validText, &normalised))
        {
            validText = normalised;
            showValidText();
        }
    }

    // After initGL the value itself has not changed, so setValue would leave the cells blank; the
    // last shown line is drawn from shownText.
    if (redrawPending)
    {
        redrawPending = false;
        drawCells (shownText);
    }

    // Last, because drawCells blanks both rows and would wipe a caret drawn earlier in the tick.
    if (hasCells() && isEditing())
        updateCursor();
}

void Textfield2D::updateCursor()
{
    if (caretCells == nullptr || caretCells->empty())
        return;

    // The caret row holds no text, so blanking all of it removes the caret from its previous place
    // without touching a character.
    for (auto& c : *caretCells)
        c->showChar (" ");

    const auto last = (int) caretCells->size() - 1;
    const auto index = juce::jlimit (0, last, textEditor.getCaretPosition() + firstCell);

    // Counts 0 to 15 and starts over; the caret is hidden for 0 to 7 and lit for 8 to 15.
    blinker = blinker >= caretPeriodTicks - 1 ? 0 : blinker + 1;

    if (blinker >= caretPeriodTicks / 2)
        (*caretCells)[(size_t) index]->showChar (caretCharacter);
}

//==============================================================================
void Textfield2D::mouseDown (const juce::MouseEvent& event)
{
    if (isAcceptedPress (event))
        pressed = true;
}

void Textfield2D::mouseUp (const juce::MouseEvent& event)
{
    // In a mouseUp, JUCE's modifiers still include the button being released, so this asks which
    // button was let go.
    if (! event.mods.isLeftButtonDown() || ! pressed)
        return;

    pressed = false;
    openEntry();
}

void Textfield2D::openEntry()
{
    // A field drawn from an image takes part in mouse input only when it is editable.
    if (def == nullptr || (image != nullptr && ! def->editable))
        return;

    // The flag pairs each openGesture with one closeGesture, in closeEntry or the destructor; a
    // second click during an entry does not open another. A field without a parameter opens no
    // gesture.
    if (! entryOwnsGesture && commons != nullptr && commons->getParameter (def->audioParameterIndex) != nullptr)
    {
        entryOwnsGesture = true;
        commons->openGesture (def->audioParameterIndex);
    }

    entryOpen = true;
    // JUCE refuses focus to a component that does not want it, so this must come before the grab.
    textEditor.setWantsKeyboardFocus (true);
    textEditor.grabKeyboardFocus();
    // Shows the bare value without prefix and suffix, so they are not part of what the user edits
    // and closeEntry validates.
    setText (validText);
}

void Textfield2D::closeEntry()
{
    if (! entryOpen || def == nullptr)
        return;

    // Cleared first: giving up focus can lead back here through textEditorFocusLost, and the
    // second call must find the entry closed. The text is committed once.
    entryOpen = false;
    juce::String normalised;

    // A rejected text leaves validText alone, so the previous accepted text returns.
    if (isTextValid (textEditor.getText(), &normalised))
        validText = normalised;

    showValidText();
    // validText is settled before this because the broadcast record may carry it, and the gesture
    // closes afterwards so that the change falls inside it.
    setValue (readNumber (validText), false, true);
    textEditor.setWantsKeyboardFocus (false);

    if (entryOwnsGesture)
    {
        entryOwnsGesture = false;

        if (commons != nullptr)
            commons->closeGesture (def->audioParameterIndex);
    }
}

void Textfield2D::textEditorTextChanged (juce::TextEditor&)
{
    if (! isEditing() || def == nullptr)
        return;

    const auto text = textEditor.getText();

    if (def->allowedCharacters.isEmpty())
    {
        setText (text);
        return;
    }

    juce::String filtered;
    // The limit applies before filtering, so rejected characters use up places: with 4 characters
    // and only digits allowed, "12a34" is read as "12a3" and leaves "123".
    const auto limit = juce::jmin (maxCharacters, text.length());

    for (int k = 0; k < limit; ++k)
        if (def->allowedCharacters.containsChar (text[k]))
            filtered += juce::String::charToString (text[k]);

    setText (filtered);
}

void Textfield2D::textEditorReturnKeyPressed (juce::TextEditor&)
{
    juce::Component::unfocusAllComponents();
    closeEntry(); // when the focus loss already closed it, this does nothing
}

void Textfield2D::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // closeEntry reads the editor, so the accepted text must be back in it first; otherwise Escape
    // would commit what was typed.
    setText (validText);
    juce::Component::unfocusAllComponents();
    closeEntry();
}

void Textfield2D::textEditorFocusLost (juce::TextEditor&)
{
    // Clicking elsewhere commits the entry just as Return does.
    closeEntry();
}
