/*
 * Lets the base button handle the leave event before calling the optional callback.
 */
#include "widgets/TBitBtnEZ.h"

namespace zevir {

TBitBtnEZ::TBitBtnEZ(QWidget* parent)
    : QPushButton(parent)
{
}

void TBitBtnEZ::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

} // namespace zevir
