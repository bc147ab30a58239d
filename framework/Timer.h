// A timer component: OnTimer fires every Interval milliseconds through the message loop.
#pragma once

#include "framework/Component.h"
#include "framework/MessageWindow.h"

#include <memory>
#include <windows.h>

// Starts from defaults of enabled and a 1000 ms interval, and owns its message window through a
// unique_ptr, so that window is destroyed together with the timer.
class TTimer : public TComponent {
    KV_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value);
    // Public as well as settable through SetOnTimer, so a handler can also be assigned directly.
    TNotifyEvent OnTimer;
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(struct TMessage& Message);
    std::unique_ptr<TMessageWindow> FWindow;
    bool FEnabled = true;
    unsigned FInterval = 1000;
    bool FRunning = false;
};
