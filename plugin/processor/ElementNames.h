#pragma once

// The names of the elements that code refers to. A control without a parameter sends its
// element's name as its action (ParamStructType::elementName), so each name here is both the
// definition's element name and the action's. Matched exactly, case and blanks included.
namespace ElementNames
{
// The brand bar below the canvas: the logo opens the home page, the "?" the help menu.
constexpr const char* brandLogo = "QD";
constexpr const char* help = "QD_Help";

// The options overlay: opened by the invisible buttons over the brand marks, closed by a click
// anywhere on it; its two links and the version text.
constexpr const char* openOverlay = "splash";
constexpr const char* closeOverlay = "close setup";
constexpr const char* designerLink = "velmorand";
constexpr const char* homepageLink = "homepage";
constexpr const char* versionText = "Versionstring";

// Presets, A/B and undo. The preset name is the label and the invisible button over it that
// opens the preset menu.
constexpr const char* presetName = "presetDisplay";
constexpr const char* previousPreset = "presetPrevious";
constexpr const char* nextPreset = "presetNext";
constexpr const char* setupMenu = "setup";
constexpr const char* slot = "ab";
constexpr const char* undo = "undo";
constexpr const char* redo = "redo";
constexpr const char* savePreset = "save preset";
constexpr const char* loadPreset = "load preset";
} // namespace ElementNames
