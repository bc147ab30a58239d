// Putting a window procedure of ours in front of a window another class made (a
// system control, a child window we watch): the one way this program does it. The
// procedure the window had is kept in a window property the caller names, so that
// ours can pass messages on to it, and it goes back when ours is taken away.
#pragma once

#include <windows.h>

// Puts Proc in place and keeps the window's procedure in the property KeptProp;
// returns the kept procedure.
WNDPROC SubclassWindow(HWND Window, WNDPROC Proc, const wchar_t* KeptProp);
// The kept procedure, for passing messages on; null when none is kept.
WNDPROC KeptProc(HWND Window, const wchar_t* KeptProp);
// Passes a message on to the kept procedure (the default one when none is kept). At
// WM_NCDESTROY, the window's last message, the property goes once it has passed on.
LRESULT CallKeptProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam, const wchar_t* KeptProp);
// Gives the window its kept procedure back while Proc is still in place, drops the
// property, and returns true. When someone has put another procedure in front of ours
// since, that one stays (the kept one would cut it out) and calls ours in turn, so
// ours stays in the chain and the property stays with it, for passing messages on
// until WM_NCDESTROY drops it (through CallKeptProc, or by ours itself); false.
bool UnsubclassWindow(HWND Window, WNDPROC Proc, const wchar_t* KeptProp);
