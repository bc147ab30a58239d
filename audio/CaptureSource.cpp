#include "audio/CaptureSource.h"

KV_CLASS_IMPL(TCaptureSource)
{
    return {};
}

TCaptureSource::TCaptureSource(TComponent* AOwner) : TComponent(AOwner)
{
}

void TCaptureSource::AddListener(const TSourceListener& Listener)
{
    if (FListeners.Add(Listener) && Listener.Object && Listener.Object != this)
        FreeNotification(Listener.Object);
}

void TCaptureSource::RemoveListener(const TSourceListener& Listener)
{
    FListeners.Remove(Listener);
}

void TCaptureSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        FListeners.RemoveObject(AComponent);
}
