/*
 * Hands title, start folder and callback to the frame's platform view; when run returns false,
 * done was not called.
 */
#include "CNewFileSelector.h"

#include "CFrame.h"

bool CNewFileSelector::run(std::function<void(const std::string* chosen)> done)
{
    if (frame == nullptr || frame->getPlatformView() == nullptr || style != kSelectDirectory)
        return false;
    frame->getPlatformView()->chooseFolder(title, initialDirectory, std::move(done));
    return true;
}
