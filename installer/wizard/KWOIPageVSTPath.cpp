/*
 * Asks for the folder of the VST2.4 packages and stores it in them. The field starts with the
 * default folder, and the user may type over it or pick another through the chooser. Neither way
 * checks the path; that happens on Next, which either shows a warning and stays on the page or
 * writes the folder to the packages and reports.
 */
#include "KWOIPageVSTPath.h"

#include "CKWWIKickButton.h"
#include "CNewFileSelector.h"
#include "CTextEdit.h"
#include "KWOIPalette.h"
#include "KWOIVSTFolder.h"
#include "KWWIDataHelper.h"

namespace
{
const char* const chooserTitle = "Select VST Destination Directory";

std::string defaultFolder() { return KWWIDataHelper::getRootPath(kwKindVST2, kwPlatformMacOS, ""); }

const char* warningFor(KWOIVSTFolder::FolderCheck check)
{
    switch (check)
    {
    case KWOIVSTFolder::FolderCheck::climbs: return "Please enter the folder without \"..\" in its path.";
    case KWOIVSTFolder::FolderCheck::isRoot: return "Please choose a folder below \"/\".";
    // Called for a failed check, so usable does not get here in practice; it shares the general
    // text to keep the switch complete.
    case KWOIVSTFolder::FolderCheck::notAbsolute:
    case KWOIVSTFolder::FolderCheck::usable:
    default: return "Please enter a full folder path, starting with \"/\".";
    }
}
} // namespace

void KWOIPageVSTPath::buildPage()
{
    buildFrame();
    addButton(firstSlot, "Cancel", cancelButton);
    addButton(secondSlot, "Next", nextButton);
    addButton(thirdSlot, "Back", backButton);
    finishFrame();
}

void KWOIPageVSTPath::buildContent()
{
    const double right = panelWidth() - 6;
    addText(0, KWOIFont::title, chooserTitle, right);
    addText(50, KWOIFont::body, "Setup will install the VST2.4 version of the plug-in into the following folder(s).",
            right);
    addText(64, KWOIFont::body, "Please make sure that this is where your host application scans for plug-ins.", right);
    addText(92, KWOIFont::body,
            "To continue, click Next. If you would like to select a different folder, click Browse.", right);
    addText(134, KWOIFont::body, "VST Plug-in Directory", right);

    // Stays null until the first show with a model, which is why the handlers test it. The warning
    // label is made in the same call, so that one test covers both.
    pathEdit = new CTextEdit(CRect(8, 164, 348, 186), this, folderField, "", nullptr);
    pathEdit->setText(defaultFolder());
    // The palette's two colours are swapped here, so the field stands out from the page as a block
    // in the text colour.
    pathEdit->setBackColor(KWOIPalette::textColour);
    pathEdit->setFontColor(KWOIPalette::backgroundColour);
    pathEdit->setFont(font(KWOIFont::field));
    pathEdit->setFrameWidth(0);
    pathEdit->setFrameColor(KWOIPalette::transparentColour);
    pathEdit->setHoriAlign(kLeftText);
    pathEdit->setTextInset({5, 0});
    contentPanel->addView(pathEdit);

    new CKWWIKickButton(CRect(353, 159, 443, 191), this, browseButton, "Browse", contentPanel, kCenterText,
                        font(KWOIFont::button), true);

    folderWarning = makeTextLabel(CRect(6, 192, right, 218), "Please enter a full folder path, starting with \"/\".",
                                  KWOIPalette::warningColour, KWOIPalette::transparentColour, kLeftText,
                                  font(KWOIFont::body), KWOIPalette::transparentColour);
    // Hidden until Next rejects a folder, when the text is replaced by the one for that reason.
    folderWarning->setVisible(false);
    contentPanel->addView(folderWarning);
}

void KWOIPageVSTPath::valueChanged(CControl* control)
{
    if (!isPress(control))
        return;
    // The text field has this page as its listener too; its tag, folderField, falls to the default
    // and does nothing.
    switch (control->getTag())
    {
    case nextButton:
    {
        if (pathEdit == nullptr || model == nullptr)
            return;
        const std::string folder = pathEdit->getText();
        const KWOIVSTFolder::FolderCheck check = KWOIVSTFolder::checkFolder(folder);
        if (check != KWOIVSTFolder::FolderCheck::usable)
        {
            folderWarning->setText(warningFor(check));
            folderWarning->setVisible(true);
            // Nothing is stored or reported, so the wizard stays here and the packages keep their
            // earlier paths.
            return;
        }
        folderWarning->setVisible(false);
        // The folder goes to each package that uses the chosen one, and before the report, so the
        // wizard finds the paths in place. Other packages keep theirs.
        for (PackageInfo& package : model->packages)
            if (KWOIVSTFolder::usesChosenFolder(package))
                package.targetPath = folder;
        report(next);
        break;
    }
    case cancelButton: report(cancel); break;
    case browseButton: browseForFolder(); break;
    case backButton: report(back); break;
    default: break;
    }
}

void KWOIPageVSTPath::browseForFolder()
{
    auto* selector = new CNewFileSelector(getFrame(), CNewFileSelector::kSelectDirectory);
    selector->setTitle(chooserTitle);
    // The chooser opens at the default folder, whatever the field holds at the time.
    selector->setInitialDirectory(defaultFolder());
    // The callback may run after the page is destroyed. Holding a weak pointer does not prolong
    // the flag's life, so it expires with the page, and the callback tests it before touching a
    // member.
    std::weak_ptr<bool> pageAlive = alive;
    selector->run([this, pageAlive](const std::string* chosen) {
        // A null answer leaves both the field and a visible warning as they were.
        if (pageAlive.expired() || chosen == nullptr || pathEdit == nullptr)
            return;
        pathEdit->setText(*chosen);
        folderWarning->setVisible(false);
    });
    // Gives up this function's own reference; the callback does not use the selector, so a later
    // answer does not depend on it.
    selector->forget();
}
