/*
 * Delivers periodic OnTimer calls from a Windows timer attached to a hidden message window. The
 * setters store a value and go through UpdateTimer, which stops and restarts the system timer; its
 * WM_TIMER messages reach WndProc, then Timer, then the handler.
 */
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
    if (FRunning)
        KillTimer(FWindow->Handle(), 1);
}

void TTimer::UpdateTimer()
{
    // A running timer is stopped first, so any restart begins a full new interval.
    if (FRunning) {
        KillTimer(FWindow->Handle(), 1);
        FRunning = false;
    }
    if (!FEnabled || FInterval == 0)
        return;
    // The window is created when first needed and then kept across restarts.
    if (!FWindow)
        FWindow = std::make_unique<TMessageWindow>(TWndMethod(this, &TTimer::WndProc), HiddenWindowParams());
    if (!SetTimer(FWindow->Handle(), 1, FInterval, nullptr))
        throw EOutOfResources(L"Not enough timers available");
    // Set only after SetTimer succeeds, so FRunning tells whether there is a timer to kill.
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
    Message.Result = DefWindowProcW(FWindow->Handle(), Message.Msg, Message.WParam, Message.LParam);
}
