#include "gui/GUICommons.h"

#include "processor/AudioFXParameter.h"
#include "processor/PluginProcessorCommons.h"
#include "processor/StateManager.h"

GUICommons::GUICommons() : desktop (std::make_unique<JuceGUIDesktop>()) {}
GUICommons::~GUICommons() { shutdownOpenGL(); stopTimer(); }
void GUICommons::createGUI() {}
void GUICommons::initElementTree (int) {}
void GUICommons::postInitElementTree (int) {}
void GUICommons::resized() {}
void GUICommons::showView (Views) {}
void GUICommons::showElementTree (Views, int) {}
GUIElement* GUICommons::getElement (int) const { return nullptr; }
void GUICommons::timerCallback() { updateGUI(); }
void GUICommons::updateGUI() {}
void GUICommons::initGUIElements() {}
void GUICommons::receive (ParamStructType*) {}
AudioFXParameter* GUICommons::getParameter (int) const { return nullptr; }
int GUICommons::getNumParameters() const { return 0; }
void GUICommons::openGesture (int) {}
void GUICommons::closeGesture (int) {}
int GUICommons::getGestureOwners (int) const { return 0; }
void GUICommons::showHelpMenu() {}
void GUICommons::helpMenuItemChosen (int) {}
juce::URL GUICommons::getHelpLink (int) const { return {}; }
juce::File GUICommons::getManualFile() const { return {}; }
void GUICommons::setDesktop (std::unique_ptr<GUIDesktop> d) { desktop = std::move (d); }
bool GUICommons::definitionAccepted() { return true; }
void GUICommons::buildElements() {}
void GUICommons::dispatchParameterRecord (ParamStructType&) {}
void GUICommons::openLink (const juce::URL&) {}
