/*
 * Keeps a source's listener table and its owning thread, and checks the caller before changing
 * either. A mismatch goes to one handler shared by all sources, which by default aborts a debug
 * build and does nothing in a release build. If the handler returns, the call carries on.
 */
#include "audio/CaptureSource.h"

#include <windows.h>

#include <cstdlib>
#include <string>

KV_CLASS_IMPL(TCaptureSource)
{
    return {};
}

namespace {

void StopOnWrongThread(const TCaptureSource& Source, const char* EntryPoint)
{
    (void)Source;
#ifdef NDEBUG
    (void)EntryPoint;
#else
    // A source used by two threads at once corrupts its ring or its stream without a
    // sign: stop where it happens, so the debugger shows both threads.
    const std::string text
        = std::string("Capture source: ") + EntryPoint + " called on a thread that does not own it\n";
    OutputDebugStringA(text.c_str());
    std::abort();
#endif
}

// Atomic because sources on different threads may read it while another thread replaces it.
std::atomic<TCaptureSource::TWrongThreadHandler> gWrongThread{StopOnWrongThread};

} // namespace

TCaptureSource::TCaptureSource(TComponent* AOwner)
    : TComponent(AOwner), FOwnerThread(std::this_thread::get_id())
{
}

void TCaptureSource::HandTo(std::thread::id Thread)
{
    // Checked against the old owner, so a thread claiming a source for itself is reported. After
    // the store, the former owner's next checked call is reported too.
    CheckOwner("HandTo");
    FOwnerThread.store(Thread);
}

TCaptureSource::TWrongThreadHandler TCaptureSource::SetWrongThreadHandler(TWrongThreadHandler Handler)
{
    // Null puts the default back, so the stored pointer can be called without a test.
    return gWrongThread.exchange(Handler ? Handler : StopOnWrongThread);
}

void TCaptureSource::WrongThread(const char* EntryPoint) const
{
    gWrongThread.load()(*this, EntryPoint);
}

void TCaptureSource::AddListener(const TSourceListener& Listener)
{
    CheckOwner("AddListener");
    if (FListeners.Add(Listener) && Listener.Object && Listener.Object != this)
        FreeNotification(Listener.Object);
}

void TCaptureSource::RemoveListener(const TSourceListener& Listener)
{
    CheckOwner("RemoveListener");
    FListeners.Remove(Listener);
}

void TCaptureSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        FListeners.RemoveObject(AComponent);
}
