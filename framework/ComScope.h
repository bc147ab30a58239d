// A thread's hold on COM for as long as a scope lasts: the one way this program
// initialises COM. Declare it before any interface pointer it must outlive, so the
// interfaces are released first.
//
//     TComScope com(COINIT_MULTITHREADED);
//     if (!com.Usable()) ... // COM cannot be used on this thread
//
// A thread already in the other kind of apartment (RPC_E_CHANGED_MODE) can still use
// COM as it is: the scope is then usable but holds nothing, so it uninitialises
// nothing.
#pragma once

#include <objbase.h>

class TComScope {
public:
    explicit TComScope(DWORD Apartment = COINIT_APARTMENTTHREADED)
        : FResult(CoInitializeEx(nullptr, Apartment))
    {
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;
    ~TComScope()
    {
        if (Held())
            CoUninitialize();
    }

    // Whether this scope initialised COM (and so uninitialises it at its end).
    bool Held() const { return SUCCEEDED(FResult); }
    // Whether COM can be used on this thread while the scope lasts.
    bool Usable() const { return Held() || FResult == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return FResult; }

private:
    HRESULT FResult;
};
