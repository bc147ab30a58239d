#include "saverlib/core/ScrChildWatch.h"

#include "framework/Application.h"
#include "framework/Subclass.h"
#include "saverlib/core/ScrForms.h"

namespace {

constexpr const wchar_t* kWndProcProp = L"ScrChildWatchWndproc";
constexpr const wchar_t* kRootProp = L"ScrChildWatchRoot";

// Nothing may leave a window procedure: the system's frames lie between it and
// any handler.
template <class F> void Guarded(F&& Action)
{
    try {
        Action();
    } catch (...) {
        Application->HandleCurrentException();
    }
}

LRESULT CALLBACK WatchProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* root = static_cast<TScrForm*>(GetPropW(Window, kRootProp));
    auto passOn = [&] { return CallKeptProc(Window, Msg, WParam, LParam, kWndProcProp); };
    switch (Msg) {
        case WM_NCDESTROY:
            // The last message: both properties go (the kept procedure's as it passes on).
            RemovePropW(Window, kRootProp);
            return passOn();
        case WM_PARENTNOTIFY:
            // Grandchildren are watched too.
            if (root)
                Guarded([&] { root->ParentNotifyCheck(WParam, LParam); });
            return passOn();
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_MOUSEMOVE:
        case WM_SETCURSOR: {
            if (!root)
                return passOn();
            TMessage message{Msg, WParam, LParam, 0};
            bool pass = true;
            Guarded([&] { pass = root->ChildWindowProc(Window, message); });
            const LRESULT result = pass ? passOn() : message.Result;
            Guarded([&] { root->DoScrAction(); });
            return result;
        }
        default:
            return passOn();
    }
}

} // namespace

void ScrWatchChild(HWND Window, TScrForm* Root)
{
    if (GetPropW(Window, kRootProp))
        return; // already ours: keeping our own procedure as "theirs" would loop
    SetPropW(Window, kRootProp, Root);
    SubclassWindow(Window, &WatchProc, kWndProcProp);
}

bool ScrUnwatchChild(HWND Window)
{
    const bool ours = GetPropW(Window, kRootProp) ? UnsubclassWindow(Window, &WatchProc, kWndProcProp) : true;
    // Snitched (another procedure in front of ours): ours stays in the chain and keeps
    // passing messages on to the window's own through the kept one, watching nothing
    // more, until WM_NCDESTROY drops it.
    if (ours)
        RemovePropW(Window, kWndProcProp);
    RemovePropW(Window, kRootProp);
    return ours;
}

void ScrUnwatchChildrenOf(HWND Parent, TScrForm* Root)
{
    EnumChildWindows(
        Parent,
        [](HWND Window, LPARAM LParam) -> BOOL {
            if (GetPropW(Window, kRootProp) == reinterpret_cast<HANDLE>(LParam))
                ScrUnwatchChild(Window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(Root));
}
