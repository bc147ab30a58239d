#pragma once
// The listening chain's sound thread: one thread that begins the sound system (loads
// the drivers, starts the device news), then runs the jobs posted to it one after
// another, in order, and ends the system when it is told to stop. It stays in COM's
// multithreaded apartment for its whole life, so the audio engine's streams it opens
// may be read on another thread.
//
// A job that throws ends only itself: what it threw is kept for the poster to take
// (TakeFault), the thread goes on with the next job.

#include "audio/ListeningSystem.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TSoundThread {
public:
    // Starts the thread, which begins System and raises News from then on.
    TSoundThread(TListeningSystem& System, TDeviceNews& News);
    // Runs the jobs posted so far, ends the system and waits for the thread.
    ~TSoundThread();
    TSoundThread(const TSoundThread&) = delete;
    TSoundThread& operator=(const TSoundThread&) = delete;

    void Post(std::function<void()> Job);
    // The system has begun (the drivers are loaded).
    bool Warm() const { return FWarm; }
    std::thread::id Id() const { return FThread.get_id(); }
    // What a job threw since the last call, as text; empty when nothing did.
    std::string TakeFault();
    // No job waits or runs, and no fault waits to be taken.
    bool Idle() const;

private:
    void Run();
    void RunJob(const std::function<void()>& Job);

    TListeningSystem& FSystem;
    TDeviceNews& FNews;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    bool FStop = false;
    bool FRunning = false;
    std::string FFault;
    std::atomic<bool> FWarm{false};
    std::thread FThread;
};
