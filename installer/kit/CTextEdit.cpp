#include "CTextEdit.h"

#include "CFrame.h"

#include <algorithm>

CTextEdit::CTextEdit(const CRect& viewSize, IControlListener* editListener, int32_t editTag,
                     const std::string& initialText, CBitmap* bitmap, int32_t editStyle)
    : CTextLabel(viewSize, initialText, bitmap, editStyle)
{
    listener = editListener;
    tag = editTag;
    caret = text.size();
}

void CTextEdit::setText(const std::string& newText)
{
    CTextLabel::setText(newText);
    caret = text.size();
    allSelected = false;
}

void CTextEdit::takeFocus()
{
    editingText = true;
    textAtStart = text;
    caret = text.size();
    allSelected = false;
    beginEdit();
    invalid();
}

void CTextEdit::looseFocus()
{
    if (!editingText)
        return;
    editingText = false;
    allSelected = false;
    scrollX = 0;
    invalid();
    if (text != textAtStart)
        valueChanged();
    endEdit();
}

double CTextEdit::textWidth(const std::string& part) const
{
    CFrame* frame = getFrame();
    if (frame == nullptr || frame->getPlatformView() == nullptr)
        return 0.0;
    return frame->getPlatformView()->getStringWidth(part, font);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() != this)
        frame->setFocusView(this);
    // Put the caret at the character boundary nearest to the click.
    const double x = where.x - size.left - textInset.x + scrollX;
    size_t best = 0;
    double bestDistance = x < 0 ? -x : x;
    for (size_t at = 0; at < text.size();)
    {
        at = nextCharacter(at);
        const double d = textWidth(text.substr(0, at)) - x;
        if ((d < 0 ? -d : d) < bestDistance)
        {
            bestDistance = d < 0 ? -d : d;
            best = at;
        }
    }
    caret = best;
    allSelected = false;
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

size_t CTextEdit::previousCharacter(size_t at) const
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

size_t CTextEdit::nextCharacter(size_t at) const
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

void CTextEdit::eraseSelection()
{
    if (!allSelected)
        return;
    text.clear();
    caret = 0;
    allSelected = false;
}

void CTextEdit::insert(char32_t c)
{
    std::string utf8;
    if (c < 0x80)
        utf8 += static_cast<char>(c);
    else if (c < 0x800)
    {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        utf8 += static_cast<char>(0xF0 | (c >> 18));
        utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    eraseSelection();
    text.insert(caret, utf8);
    caret += utf8.size();
}

int32_t CTextEdit::onKeyDown(const KitKeyCode& key)
{
    if (!editingText)
        return kKeyNotHandled;
    CFrame* frame = getFrame();
    const bool control = (key.modifiers & CButtonState::kControl) != 0;
    if (control && (key.character == 'a' || key.character == 'A'))
    {
        allSelected = !text.empty();
        caret = text.size();
        invalid();
        return kKeyHandled;
    }
    switch (key.virt)
    {
    case KitVirtualKey::enter:
        if (frame != nullptr)
            frame->setFocusView(nullptr);
        return kKeyHandled;
    case KitVirtualKey::escape:
        text = textAtStart;
        if (frame != nullptr)
            frame->setFocusView(nullptr);
        return kKeyHandled;
    case KitVirtualKey::back:
        if (allSelected)
            eraseSelection();
        else if (caret > 0)
        {
            const size_t from = previousCharacter(caret);
            text.erase(from, caret - from);
            caret = from;
        }
        break;
    case KitVirtualKey::deleteKey:
        if (allSelected)
            eraseSelection();
        else if (caret < text.size())
            text.erase(caret, nextCharacter(caret) - caret);
        break;
    case KitVirtualKey::left:
        allSelected = false;
        caret = previousCharacter(caret);
        break;
    case KitVirtualKey::right:
        allSelected = false;
        caret = nextCharacter(caret);
        break;
    case KitVirtualKey::home:
        allSelected = false;
        caret = 0;
        break;
    case KitVirtualKey::end:
        allSelected = false;
        caret = text.size();
        break;
    // Keys that do not edit: a printable character with them is typed.
    case KitVirtualKey::none:
    case KitVirtualKey::tab:
    case KitVirtualKey::up:
    case KitVirtualKey::down:
    case KitVirtualKey::pageUp:
    case KitVirtualKey::pageDown:
    default:
        if (key.character >= 0x20 && key.character != 0x7F && !control
            && (key.modifiers & CButtonState::kAlt) == 0)
        {
            insert(key.character);
            break;
        }
        return kKeyNotHandled;
    }
    invalid();
    return kKeyHandled;
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBack(context);
    const CRect area = textRect();
    if (editingText)
    {
        // Keep the caret inside the field.
        const double caretX = textWidth(text.substr(0, caret));
        const double room = std::max(1.0, area.getWidth() - 2);
        if (caretX - scrollX > room)
            scrollX = caretX - room;
        if (caretX < scrollX)
            scrollX = caretX;
    }
    context->saveState();
    context->clipTo(area);
    CRect shifted = area;
    shifted.left -= scrollX;
    shifted.right = std::max(shifted.right, shifted.left + textWidth(text) + 2);
    if (allSelected)
    {
        CRect selection(shifted.left, area.top + 2, shifted.left + textWidth(text), area.bottom - 2);
        context->fillRect(selection, CColor{86, 207, 255, 110});
    }
    context->drawString(text, shifted, kLeftText, font, fontColour);
    if (editingText)
    {
        const double x = shifted.left + textWidth(text.substr(0, caret)) + 0.5;
        context->drawLine({x, area.top + 4}, {x, area.bottom - 4}, fontColour, 1.0);
    }
    context->restoreState();
    dirty = false;
}
