#include "KWOIPageInitialize.h"

#include "KWOIPalette.h"
#include "KWWorker.h"

void KWOIPageInitialize::buildPage()
{
    buildFrame();
    const double w = panelWidth();
    const double h = panelHeight();
    contentPanel->addView(makeTextLabel(CRect(0, h / 2 - 20, w, h / 2), "Initializing...", KWOIPalette::textColour,
                                        KWOIPalette::transparentColour, kCenterText, font(15),
                                        KWOIPalette::transparentColour));
    addView(contentPanel);
    setVisible(false);
}

std::unique_ptr<KWThread> KWOIPageInitialize::launch() { return KWWorker::startInitialize(state); }
