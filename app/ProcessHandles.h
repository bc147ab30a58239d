// What the process can tell of itself, for the traces that benchmarks and endurance
// runs read: how many kernel handles it holds, and how long it has been running.
#pragma once

#include "app/ProcessAge.h"

#include <string>

// The system's own count when it keeps one; otherwise the entries of the system-wide
// handle list that belong to this process (Wine counts none through the usual call but
// keeps the list). -1 when neither can be read.
long ProcessHandleCount();

// Milliseconds of processor time the process has used, user and kernel together.
unsigned long ProcessCpuMs();

// Stages of the start, marked on the way to the first frame so that its trace can say
// where the time went.
enum TStartStage { ssEntered, ssSettingsRead, ssSaverFormMade, ssFirstTick, kStartStages };

// Notes the process's age at a stage; only the first mark of each stage counts.
void MarkStart(TStartStage Stage);

// "Start: entered at N ms, settings read at N ms, ..." for the stages marked so far.
std::string StartStagesText();
