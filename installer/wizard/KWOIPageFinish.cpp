/*
 * Tells the user how the setup ended and reports the press of Finish. On the first show,
 * buildContent has outcomeTexts turn the model and the two run states into six lines and places
 * them as labels. The outcome is tested in a fixed order, with failures before the empty selection
 * and success last. Because the content is built once, the model and run states must be final
 * before the page is first shown.
 */
#include "KWOIPageFinish.h"

#include "CControl.h"
#include "KWBundleReader.h"
#include "KWWorkerState.h"

#include <algorithm>

void KWOIPageFinish::buildPage()
{
    buildFrame();
    addButton(secondSlot, "Finish", finishButton);
    finishFrame();
}

namespace
{
// The run's own failure in one line; empty when the run recorded none.
std::string failureText(const KWWorkerState* run)
{
    if (run == nullptr || run->lastError.empty())
        return {};
    const KWErrorText& e = run->lastError;
    // With one part missing, the sum is just the other part, and no separator is left hanging.
    if (e.title.empty() || e.text.empty())
        return e.title + e.text;
    const char last = e.title.back();
    // The title's own end decides the separator: "Copy failed" and "Disk full" give "Copy failed:
    // Disk full", while "Copy failed." gives "Copy failed. Disk full".
    return e.title + (last == '.' || last == ':' ? " " : ": ") + e.text;
}
} // namespace

std::array<std::string, KWOIPageFinish::lineCount> KWOIPageFinish::outcomeTexts(const InstallerModel& model,
                                                                             const KWWorkerState* initializeRun,
                                                                             const KWWorkerState* installRun)
{
    std::array<std::string, lineCount> t;
    // Tested first, since after a failed initialisation the packages say nothing about an install.
    // Lines not set here stay empty and show as blank labels.
    if (model.errorCode != 0)
    {
        t[0] = "Initialisation Error";
        t[2] = "Error: This is not a valid Ostrevan Installer.";
        if (model.errorCode == 1 || model.errorCode == 2)
            t[3] = "There are no product packages contained (Error code: " + std::to_string(model.errorCode) + ").";
        else
            t[3] = "Error code: " + std::to_string(model.errorCode);
        t[4] = failureText(initializeRun);
        // Everything but an internal failure means the installer's own bundle is damaged or not
        // one of ours: only a new copy helps.
        if (model.errorCode != KWBundleReader::internalError)
            t[5] = downloadAgainText;
        return t;
    }
    t[0] = "Completing the " + model.productName;
    t[1] = "Setup Wizard";
    t[4] = "Click Finish to exit Setup.";
    for (const PackageInfo& package : model.packages)
    {
        // The first selected package that failed names the outcome; later failures are not listed.
        if (package.selected && package.failed)
        {
            t[2] = "Setup failed during installation of " + package.displayName;
            t[3] = failureText(installRun);
            return t;
        }
    }
    // A run that ended in error without marking a package (its thread did not start, or it ran
    // out of memory) is a failure too.
    if (installRun != nullptr && installRun->status.load(std::memory_order_acquire) == KWWorkerState::error)
    {
        t[2] = "Setup failed during installation of " + model.productName;
        t[3] = failureText(installRun);
        return t;
    }
    // Also true for an empty package list. It comes after the failure tests, so a failed run is
    // not reported as an empty selection.
    if (std::none_of(model.packages.begin(), model.packages.end(), [](const PackageInfo& p) { return p.selected; }))
    {
        t[2] = "No component was selected, so nothing was installed";
        t[3] = "on your computer.";
        return t;
    }
    t[2] = "Setup has finished installing " + model.productName;
    t[3] = "on your computer.";
    return t;
}

void KWOIPageFinish::buildContent()
{
    // The model can be dereferenced because setPageVisible calls buildContent only when one is
    // set.
    const std::array<std::string, lineCount> texts = outcomeTexts(*model, initializeRun, installRun);
    const double tops[lineCount] = {0, 20, 70, 84, 112, 126};
    const KWOIFont fonts[lineCount] = {KWOIFont::title, KWOIFont::title, KWOIFont::body,
                                       KWOIFont::body,  KWOIFont::body,  KWOIFont::body};
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = addText(tops[i], fonts[i], texts[i], panelWidth());
}

void KWOIPageFinish::valueChanged(CControl* control)
{
    if (isPress(control) && control->getTag() == finishButton)
        report(finish);
}
