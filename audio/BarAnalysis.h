#pragma once
// The common base of components that turn audio into a row of bars: the transform and
// the normaliser produce bars, the normaliser and the bar views read them.

#include "audio/SourceListener.h"
#include "framework/Component.h"

class TBarAnalysis : public TComponent {
    KV_CLASS(TBarAnalysis, TComponent)
public:
    static constexpr int kListenerSlots = 4;

    explicit TBarAnalysis(TComponent* AOwner);

    // The highest empty slot of four; a full table ignores the call.
    virtual void AddListener(const TSourceListener& Listener);
    virtual void RemoveListener(const TSourceListener& Listener);
    int ListenerCount() const { return FListeners.Count(); }

    virtual int BarCount() const = 0;
    virtual double Level(int i) const = 0;
    // The frequency in hertz bar i stands for.
    virtual double BarFrequency(int i) const = 0;

protected:
    void NotifyListeners(TSourceNotify Kind) { FListeners.Notify(this, Kind); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TListenerTable<kListenerSlots> FListeners;
};
