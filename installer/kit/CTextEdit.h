#pragma once

#include "CTextLabel.h"

#include <string>

// A one-line text field. A left click takes the keyboard focus; typing edits the text at the
// caret. Return, or the focus moving elsewhere, ends the edit and tells the listener when the
// text changed; Escape restores the text the edit began with.
class CTextEdit : public CTextLabel
{
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const std::string& text = {},
              CBitmap* background = nullptr, int32_t style = kDefaultStyle);

    void setText(const std::string& newText) override;

    bool wantsFocus() const override { return true; }
    void takeFocus() override;
    void looseFocus() override;
    bool isEditingText() const { return editingText; }
    size_t getCaret() const { return caret; }
    bool isAllSelected() const { return allSelected; }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(const KitKeyCode& key) override;
    void draw(CDrawContext* context) override;

private:
    double textWidth(const std::string& part) const;
    void insert(char32_t character);
    void eraseSelection();
    size_t previousCharacter(size_t at) const;
    size_t nextCharacter(size_t at) const;

    bool editingText = false;
    bool allSelected = false;
    size_t caret = 0;
    double scrollX = 0;
    std::string textAtStart;
};
