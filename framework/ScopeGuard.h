// Undoing on the way out of a scope: the one shape cleanup on error takes here.
//
//     items->BeginUpdate();
//     TScopeGuard endUpdate([&] { items->EndUpdate(); });
//     ... // may throw; EndUpdate runs either way
//
// Dismiss() keeps what was done, for a step that only a failure should undo:
//
//     TScopeGuard forget([&] { UnregisterModule(this); });
//     Load();
//     forget.Dismiss();
#pragma once

#include <exception>
#include <utility>

template <class F> class TScopeGuard {
public:
    explicit TScopeGuard(F Undo) : FUndo(std::move(Undo)), FUncaught(std::uncaught_exceptions()) { }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

    // On a normal exit a failing undo is reported like any other failure. While an
    // exception is already on its way out, the first failure is the one the caller
    // hears of: a second one is dropped rather than ending the program.
    ~TScopeGuard() noexcept(false)
    {
        if (!FActive)
            return;
        if (std::uncaught_exceptions() == FUncaught) {
            FUndo();
            return;
        }
        try {
            FUndo();
        } catch (...) {
        }
    }

    void Dismiss() { FActive = false; }

private:
    F FUndo;
    int FUncaught;
    bool FActive = true;
};
