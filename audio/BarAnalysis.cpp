/*
 * Keeps the listener table in step with component lifetimes: adding a listener asks its component
 * to announce its destruction, and that notice removes its entries.
 */
#include "audio/BarAnalysis.h"

KV_CLASS_IMPL(TBarAnalysis)
{
    return {};
}

TBarAnalysis::TBarAnalysis(TComponent* AOwner) : TComponent(AOwner)
{
}

void TBarAnalysis::AddListener(const TSourceListener& Listener)
{
    // A listener owned by this component needs no such notice.
    if (FListeners.Add(Listener) && Listener.Object && Listener.Object != this)
        FreeNotification(Listener.Object);
}

void TBarAnalysis::RemoveListener(const TSourceListener& Listener)
{
    FListeners.Remove(Listener);
}

void TBarAnalysis::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        FListeners.RemoveObject(AComponent);
}
