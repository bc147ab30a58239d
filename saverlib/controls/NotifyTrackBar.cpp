/*
 * Compares the position with the last one reported, after scrolling, after TBM_SETPOS or after a
 * change made without a window, and fires the event only when they differ.
 */
#include "saverlib/controls/NotifyTrackBar.h"

#include <commctrl.h>

KV_CLASS_IMPL(TNotifyTrackBar)
{
    return {};
}

namespace {
const bool gRegistered = [] {
    RegisterClass(TNotifyTrackBar::StaticClass());
    return true;
}();
} // namespace

TNotifyTrackBar::TNotifyTrackBar(TComponent* AOwner) : TTrackBar(AOwner)
{
}

void TNotifyTrackBar::CheckPosition()
{
    if (Position() != FLastPosition)
        PositionChanged();
}

void TNotifyTrackBar::PositionChanged()
{
    // Stored before the handler runs, so a check it triggers at the same position reports nothing.
    FLastPosition = Position();
    if (OnPositionChange)
        OnPositionChange(this);
}

void TNotifyTrackBar::Changed()
{
    TTrackBar::Changed();
    // Without a window no message arrives: the position was set in the field.
    if (!HandleAllocated())
        CheckPosition();
}

void TNotifyTrackBar::WndProc(TMessage& Message)
{
    TTrackBar::WndProc(Message);
    if (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL || Message.Msg == TBM_SETPOS)
        CheckPosition();
}
