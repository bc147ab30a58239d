// Work that may take long or never come back (listing a folder on a share that hangs,
// reading a figure from a pulled stick) runs on a thread of its own, so that neither a
// tick nor the end of the show waits for it.
//
// The one shutdown rule for such threads: whoever started the work asks it to stop
// when going away, waits for it at most kJobCloseWait, and then leaves it behind. The
// thread holds what it shares with its owner itself, finishes on its own and drops its
// result. So a read that never returns cannot hold the saver on screen.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// How long an owner going away waits for its background work before leaving it behind.
inline constexpr std::chrono::milliseconds kJobCloseWait{250};

// One piece of work and its result. Not copyable; moving keeps the work running.
template <class R> class TBackgroundJob {
public:
    // The work gets a flag that is set when the owner no longer wants the result.
    using TWork = std::function<R(const std::atomic<bool>& Stop)>;

    TBackgroundJob() = default;
    explicit TBackgroundJob(TWork Work) : FState(std::make_shared<TState>())
    {
        std::thread([state = FState, work = std::move(Work)] {
            std::optional<R> result;
            std::exception_ptr failure;
            try {
                result.emplace(work(state->stop));
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> held(state->lock);
            state->result = std::move(result);
            state->failure = failure;
            state->done = true;
            state->changed.notify_all();
        }).detach();
    }
    ~TBackgroundJob() { Close(); }
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;
    TBackgroundJob(TBackgroundJob&& Other) noexcept = default;
    TBackgroundJob& operator=(TBackgroundJob&& Other) noexcept
    {
        if (this != &Other) {
            Close();
            FState = std::move(Other.FState);
        }
        return *this;
    }

    // A job started and not yet taken or closed.
    bool Valid() const { return FState != nullptr; }

    // Whether the work has finished, waiting for it at most Limit.
    bool WaitFor(std::chrono::milliseconds Limit) const
    {
        if (!FState)
            return false;
        std::unique_lock<std::mutex> held(FState->lock);
        return FState->changed.wait_for(held, Limit, [this] { return FState->done; });
    }

    // The result, once the work has finished (waiting for it as long as it takes:
    // ask WaitFor first where that matters); what the work threw is thrown again. The
    // job is then no longer valid.
    R Take()
    {
        std::shared_ptr<TState> state = std::move(FState);
        std::unique_lock<std::mutex> held(state->lock);
        state->changed.wait(held, [&] { return state->done; });
        if (state->failure)
            std::rethrow_exception(state->failure);
        return std::move(*state->result);
    }

    // The shutdown rule: asks the work to stop and waits for it at most kJobCloseWait;
    // true when it had finished. Either way the job is no longer valid.
    bool Close()
    {
        if (!FState)
            return true;
        std::shared_ptr<TState> state = std::move(FState);
        state->stop.store(true);
        std::unique_lock<std::mutex> held(state->lock);
        return state->changed.wait_for(held, kJobCloseWait, [&] { return state->done; });
    }

private:
    struct TState {
        std::atomic<bool> stop{false};
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
        std::optional<R> result;
        std::exception_ptr failure;
    };
    std::shared_ptr<TState> FState;
};
