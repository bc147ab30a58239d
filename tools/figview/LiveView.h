#pragma once
// figview --live: a window in which a figure dances as in the saver, to what the saver
// would hear (random levels while nothing is heard), with the twelve band levels as
// bars beneath it. The figure's file is watched: each save shows at once, and a save
// that does not load leaves the last good figure dancing under the reader's message.

#include <string>

struct TLiveOptions {
    // A stick file, a package, or *N for a built-in figure.
    std::string Figure;
    // What the caption and saved pictures call it.
    std::string Title;
    unsigned Seed = 1;
};

// Runs the window until it is closed; returns the process's exit code.
int RunLiveView(const TLiveOptions& Options);
