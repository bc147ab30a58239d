// A window of the program's own class whose messages go to one method: the
// application window, hidden utility windows and the preview windows.
#pragma once

#include "framework/Events.h"
#include "framework/Messages.h"

using TWndMethod = TClosure<void(TMessage& Message)>;

struct TMessageWindowParams {
    String ClassName = L"KvUtilWindow";
    String Caption;
    DWORD Style = WS_POPUP;
    DWORD ExStyle = WS_EX_TOOLWINDOW;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND Parent = nullptr;
    // A child window's identifier.
    int Id = 0;
    // Class attributes, taken by the first window of a class name.
    UINT ClassStyle = 0;
    HICON Icon = nullptr;
    HBRUSH Background = nullptr;
    bool ArrowCursor = true;
    // The object is deleted with its window: for windows whose end someone
    // else decides (a host destroys a preview window, DeallocateHWnd).
    bool FreeWithWindow = false;
};

class TMessageWindow {
public:
    // Creates the window; raises EOSError when it cannot be made. Method sees
    // every message after creation (the result defaults to 0: call
    // DefWindowProc for messages it leaves alone).
    TMessageWindow(TWndMethod Method, const TMessageWindowParams& Params);
    virtual ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    HWND Handle() const { return FHandle; }
    // Registers the window class Params name (the constructor does it too);
    // raises EOSError when the system refuses.
    static void RegisterClassOf(const TMessageWindowParams& Params);
    // The object behind one of these windows, or null for any other window.
    static TMessageWindow* FromHandle(HWND Wnd);

private:
    static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    TWndMethod FMethod;
    HWND FHandle = nullptr;
    bool FCreated = false;
    bool FFreeWithWindow = false;
};

// A hidden window that only ever hears from this program (timers, the control
// component, AllocateHWnd): message-only, so the system makes it several times faster
// than a hidden top-level one.
TMessageWindowParams HiddenWindowParams();
