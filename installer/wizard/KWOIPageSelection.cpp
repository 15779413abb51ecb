/*
 * Lets the user choose the packages to install. The boxes are built from the model's packages on
 * the first show, and checkBoxes keeps the same order and length, so an index serves both lists.
 * Clicks change just the boxes; Install copies their state into the model and then reports whether
 * the folder page comes next.
 */
#include "KWOIPageSelection.h"

#include "CBitmap.h"
#include "CKWWICheckboxOnOffButton.h"
#include "KWOIPalette.h"
#include "KWOIVSTFolder.h"

namespace
{
// Far above the tags of Install and Cancel, so valueChanged can tell a box from a button by its
// tag.
constexpr int32_t firstBoxTag = 10000; // + the package's place in the catalogue
constexpr double labelOffset = 30;     // from the row's left edge to its title
}

KWOIPageSelection::~KWOIPageSelection() { forgetIfAny(checkBitmap); }

void KWOIPageSelection::buildPage()
{
    buildFrame();
    addButton(firstSlot, "Cancel", cancelButton);
    addButton(secondSlot, "Install", installButton);
    finishFrame();
}

void KWOIPageSelection::showChecked(CKWWICheckboxOnOffButton* box, bool checked)
{
    box->getCheckImage()->setBackgroundOffset(box->checkedOffset(checked));
    box->normalFontColour = checked ? KWOIPalette::highlightColour : KWOIPalette::textColour;
    // A hovered label keeps its hover colour for now; the new normal colour is already stored in
    // the box.
    if (!box->isHovered())
        box->getLabel()->setFontColor(box->normalFontColour);
    box->getCheckImage()->invalid();
}

void KWOIPageSelection::buildContent()
{
    // In another state the page stays without boxes. The content is built once, so the catalogue
    // must be ready before the first show.
    if (model->catalogueState == InstallerModel::catalogueBuilt)
    {
        checkBitmap = loadBitmap("ButtonCheckbox.png", 2);
        const double w = panelWidth();
        addText(CRect(6, 6, w - 12, 6 + 19), KWOIFont::heading, "Select components");
        addText(CRect(6, 28, w - 12, 28 + 19), KWOIFont::field, "Which components should be installed?");

        double y = 75;
        for (size_t i = 0; i < model->packages.size(); ++i)
        {
            PackageInfo& package = model->packages[i];
            // Custom data is selected right here and takes up no row. The null entry keeps the
            // later boxes at their packages' indices.
            if (package.kind == kwKindCustomData)
            {
                package.selected = true;
                checkBoxes.push_back(nullptr);
                continue;
            }
            // The first row has y 75, so its box spans 81 to 95; the next starts at 99.
            auto* box = new CKWWICheckboxOnOffButton(CRect(36, y + 6, w - 12, y + 20), this,
                                                     firstBoxTag + static_cast<int32_t>(i), checkBitmap,
                                                     package.displayName, contentPanel, kLeftText, font(KWOIFont::body),
                                                     labelOffset, true);
            box->setValue(1);
            showChecked(box, true);
            checkBoxes.push_back(box);
            y += 18;
        }
    }
}

void KWOIPageSelection::valueChanged(CControl* control)
{
    if (control == nullptr)
        return;
    const int32_t tag = control->getTag();
    // Boxes are handled before the isPress test, because clearing one notifies with value 0, which
    // that test would reject.
    if (tag >= firstBoxTag)
    {
        // A check box notifies once per click, with its new value.
        const bool checked = control->getValue() != 0;
        control->setValue(checked ? 1 : 0);
        showChecked(static_cast<CKWWICheckboxOnOffButton*>(control), checked);
        return;
    }
    if (!isPress(control))
        return;
    if (tag == installButton && model != nullptr)
    {
        for (size_t i = 0; i < checkBoxes.size() && i < model->packages.size(); ++i)
            if (checkBoxes[i] != nullptr)
                model->packages[i].selected = checkBoxes[i]->getValue() > 0.5f;
        // Asked after the loop, since the answer has to reflect the selection just stored in the
        // model.
        report(KWOIVSTFolder::needsFolderPage(*model) ? chooseFolder : install);
    }
    else if (tag == cancelButton)
    {
        report(cancel);
    }
}
