#pragma once
// A view with SkipFrames = k draws one of every k + 1 notifications.

class TFrameSkip {
public:
    // True when this notification is to be drawn.
    bool Due(int SkipFrames)
    {
        if (FCount < SkipFrames) {
            ++FCount;
            return false;
        }
        FCount = 0;
        return true;
    }

private:
    int FCount = 0;
};
