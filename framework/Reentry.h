// Keeping a handler from running inside itself. A tick that runs a modal loop (a
// message box, a dialog, a message pump of a call it makes) would have that loop
// deliver the next tick while the first is still under way, and the inner one may
// free what the outer one still walks. A guarded handler that finds itself already
// running returns at once instead:
//
//     const TReentryGuard guard(FTicking);
//     if (!guard.Entered())
//         return;
#pragma once

class TReentryGuard {
public:
    explicit TReentryGuard(bool& Running) : FRunning(Running), FEntered(!Running) { FRunning = true; }
    ~TReentryGuard()
    {
        if (FEntered)
            FRunning = false;
    }
    TReentryGuard(const TReentryGuard&) = delete;
    TReentryGuard& operator=(const TReentryGuard&) = delete;

    // False when the handler was already running: the caller leaves at once.
    bool Entered() const { return FEntered; }

private:
    bool& FRunning;
    bool FEntered;
};
