#include "CControl.h"

#include <algorithm>

CControl::CControl(const CRect& viewSize, IControlListener* controlListener, int32_t controlTag)
    : CView(viewSize), listener(controlListener), tag(controlTag)
{
}

void CControl::setValue(float newValue)
{
    newValue = std::clamp(newValue, std::min(vmin, vmax), std::max(vmin, vmax));
    if (newValue != value)
    {
        value = newValue;
        invalid();
    }
}

void CControl::beginEdit()
{
    editing = true;
    if (listener != nullptr)
        listener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    editing = false;
    if (listener != nullptr)
        listener->controlEndEdit(this);
}

void CControl::valueChanged()
{
    if (listener != nullptr)
        listener->valueChanged(this);
}
