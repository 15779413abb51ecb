/*
 * Shows the Install worker's progress as a text line and a bar. The wizard's idle routine sets
 * both, so the worker thread touches no view.
 */
#include "KWOIPageInstall.h"

#include "KWOIPalette.h"
#include "KWWorker.h"

#include <algorithm>

void KWOIPageInstall::buildPage()
{
    buildFrame();
    const double w = panelWidth();
    const double h = panelHeight();
    progressLabel = addStatusLine("");

    barRect = CRect(w / 2 - 150, h / 2 + 10, w / 2 + 150, h / 2 + 16);
    contentPanel->addView(new CKWWIView(barRect, KWOIPalette::backgroundColour));
    // The bar starts with zero width over the full-width track; showPercent only moves its right
    // edge, so 50 percent makes it 150 of 300 wide.
    bar = new CKWWIView(CRect(barRect.left, barRect.top, barRect.left, barRect.bottom), KWOIPalette::linkColour);
    contentPanel->addView(bar);
    finishFrame();
}

void KWOIPageInstall::showPercent(int32_t percent)
{
    CRect r = barRect;
    r.right = r.left + r.getWidth() * std::clamp(percent, 0, 100) / 100.0;
    if (r != bar->getViewSize())
        bar->setViewSize(r);
}

std::unique_ptr<KWThread> KWOIPageInstall::launch() { return KWWorker::startInstall(state); }
