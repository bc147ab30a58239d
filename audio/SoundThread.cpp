/*
 * Runs posted jobs in order on one thread, between the system's Begin and End. Post and the
 * destructor change the queue and the stop flag under FMutex, then wake Run; a job's failure
 * travels back through FFault under the same mutex.
 */
#include "audio/SoundThread.h"

#include "framework/ComScope.h"
#include "framework/SysUtils.h"

#include <exception>

// FThread is the last member declared, so all that Run touches is built before the thread starts.
TSoundThread::TSoundThread(TListeningSystem& System, TDeviceNews& News)
    : FSystem(System), FNews(News), FThread([this] { Run(); })
{
}

TSoundThread::~TSoundThread()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TSoundThread::Post(std::function<void()> Job)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FJobs.push_back(std::move(Job));
    }
    FWake.notify_one();
}

std::string TSoundThread::TakeFault()
{
    std::lock_guard<std::mutex> lock(FMutex);
    return std::exchange(FFault, std::string());
}

bool TSoundThread::Idle() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    // FRunning is set under the lock that pops the job, so a job between queue and start still
    // counts as busy.
    return FJobs.empty() && !FRunning && FFault.empty() && FWarm;
}

void TSoundThread::RunJob(const std::function<void()>& Job)
{
    // Nothing a driver or a job does may end the process from this thread: the chain
    // hears of it and goes on without sound.
    std::string fault;
    try {
        Job();
        return;
    } catch (const Exception& E) {
        fault = ToUtf8(E.Message());
    } catch (const std::exception& E) {
        fault = E.what();
    } catch (...) {
        fault = "an unknown exception";
    }
    std::lock_guard<std::mutex> lock(FMutex);
    // The first fault is kept until taken; later ones are dropped.
    if (FFault.empty())
        FFault = fault;
}

void TSoundThread::Run()
{
    const TComScope com(COINIT_MULTITHREADED);
    RunJob([this] { FSystem.Begin(FNews); });
    FWarm = true;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
            // Tested instead of FStop, so jobs still queued at the stop are run before the loop
            // ends.
            if (FJobs.empty())
                break;
            job = std::move(FJobs.front());
            FJobs.pop_front();
            FRunning = true;
        }
        // Run without the lock, so a job may itself call Post.
        RunJob(job);
        std::lock_guard<std::mutex> lock(FMutex);
        FRunning = false;
    }
    RunJob([this] { FSystem.End(); });
}
