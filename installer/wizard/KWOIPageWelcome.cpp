#include "KWOIPageWelcome.h"

#include "CControl.h"

void KWOIPageWelcome::buildPage()
{
    buildFrame();
    addButton(firstSlot, "Cancel", cancelButton);
    addButton(secondSlot, "Next", nextButton);
    finishFrame();
}

void KWOIPageWelcome::buildContent()
{
    const double w = panelWidth();
    const std::string& product = model->productName;
    addText(0, KWOIFont::title, "Welcome to the " + product, w);
    addText(20, KWOIFont::title, "Setup Wizard", w);
    addText(70, KWOIFont::body, "This will install " + product + " V" + model->productVersion + " on your computer.", w);
    addText(98, KWOIFont::body, "It is recommended that you close all other applications before", w);
    addText(112, KWOIFont::body, "continuing.", w);
    addText(140, KWOIFont::body, "Click Next to continue, or Cancel to exit Setup.", w);
}

void KWOIPageWelcome::valueChanged(CControl* control)
{
    if (!isPress(control))
        return;
    switch (control->getTag())
    {
    case nextButton: report(next); break;
    case cancelButton: report(cancel); break;
    default: break;
    }
}
