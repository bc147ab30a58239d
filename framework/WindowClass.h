// Registration of the program's own window classes.
#pragma once

#include "framework/Events.h"

#include <windows.h>

struct TWindowClass {
    String Name;
    WNDPROC Proc = nullptr;
    UINT Style = 0;
    HICON Icon = nullptr;
    HBRUSH Background = nullptr;
    // Windows that are always covered by others need no cursor of their own.
    bool ArrowCursor = true;
};

// Registers Class in the program's module unless a class of that name is
// registered already (the first registration of a name wins); raises EOSError
// when the system refuses.
void RegisterWindowClass(const TWindowClass& Class);
