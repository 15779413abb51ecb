/*
 * Greets the user with the product's name and version, and turns Next and Cancel into results 0
 * and 1 for the wizard.
 */
#include "KWOIPageWelcome.h"

#include "CControl.h"

void KWOIPageWelcome::buildPage()
{
    buildFrame();
    addButton(firstSlot, "Cancel", 1);
    addButton(secondSlot, "Next", 0);
    finishFrame();
}

// Reads the model, which setupPages assigns only after buildPage has run, so these texts cannot be
// made in buildPage.
void KWOIPageWelcome::buildContent()
{
    const double w = panelWidth();
    const std::string& product = model->productName;
    addText(0, 15, "Welcome to the " + product, w);
    addText(20, 15, "Setup Wizard", w);
    addText(70, 19, "This will install " + product + " V" + model->productVersion + " on your computer.", w);
    addText(98, 19, "It is recommended that you close all other applications before", w);
    addText(112, 19, "continuing.", w);
    addText(140, 19, "Click Next to continue, or Cancel to exit Setup.", w);
}

void KWOIPageWelcome::valueChanged(CControl* control)
{
    if (!isPress(control))
        return;
    switch (control->getTag())
    {
    case 0: report(0); break;
    case 1: report(1); break;
    default: break;
    }
}
