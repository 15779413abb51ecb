#include "gui/GUI_DEFCommons.h"

GUI_DEFCommons::GUI_DEFCommons() = default;
GUI_DEFCommons::~GUI_DEFCommons() = default;

const CommonDef* GUI_DEFCommons::findRecord (int) const { return nullptr; }
juce::StringArray GUI_DEFCommons::check (int) const { return {}; }
