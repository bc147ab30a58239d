// What the process can tell of itself, for the traces that benchmarks and endurance
// runs read: how many kernel handles it holds, and how long it has been running.
#pragma once

// The system's own count when it keeps one; otherwise the entries of the system-wide
// handle list that belong to this process (Wine counts none through the usual call but
// keeps the list). -1 when neither can be read.
long ProcessHandleCount();

// Milliseconds since the system created this process.
unsigned long ProcessAgeMs();

// Milliseconds of processor time the process has used, user and kernel together.
unsigned long ProcessCpuMs();
