// A track bar that reports each distinct position once, whoever moved it.
#pragma once

#include "framework/ComControls.h"

class TNotifyTrackBar : public TTrackBar {
    KV_CLASS(TNotifyTrackBar, TTrackBar)
public:
    explicit TNotifyTrackBar(TComponent* AOwner);
    virtual void PositionChanged();
    TNotifyEvent OnPositionChange;
    void WndProc(TMessage& Message) override;

protected:
    void Changed() override;

private:
    void CheckPosition();
    int FLastPosition = -1;
};
