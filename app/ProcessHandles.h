// How many kernel handles this process holds, for endurance runs that watch for leaks.
#pragma once

// The system's own count when it keeps one; otherwise the entries of the system-wide
// handle list that belong to this process (Wine counts none through the usual call but
// keeps the list). -1 when neither can be read.
long ProcessHandleCount();
