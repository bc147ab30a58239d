#include "framework/Timer.h"

#include "framework/Application.h"

KV_CLASS_IMPL(TTimer)
{
    return {BoolProp<TTimer>(L"Enabled", &TTimer::SetEnabled),
        IntProp<TTimer>(L"Interval", [](TTimer& t, int v) { t.SetInterval(static_cast<unsigned>(v)); }),
        EventProp<TTimer>(L"OnTimer", &TTimer::SetOnTimer)};
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    UpdateTimer();
}

TTimer::~TTimer()
{
    FEnabled = false;
    if (FWindow) {
        if (FRunning)
            KillTimer(FWindow, 1);
        DeallocateHWnd(FWindow);
    }
}

void TTimer::UpdateTimer()
{
    if (FRunning) {
        KillTimer(FWindow, 1);
        FRunning = false;
    }
    if (!FEnabled || FInterval == 0)
        return;
    if (!FWindow)
        FWindow = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
    if (!SetTimer(FWindow, 1, FInterval, nullptr))
        throw EOutOfResources(L"Not enough timers available");
    FRunning = true;
}

void TTimer::SetEnabled(bool Value)
{
    if (FEnabled != Value) {
        FEnabled = Value;
        UpdateTimer();
    }
}

void TTimer::SetInterval(unsigned Value)
{
    if (FInterval != Value) {
        FInterval = Value;
        UpdateTimer();
    }
}

void TTimer::SetOnTimer(TNotifyEvent Value)
{
    OnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}

void TTimer::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_TIMER) {
        Timer();
        return;
    }
    Message.Result = DefWindowProcW(FWindow, Message.Msg, Message.WParam, Message.LParam);
}
