// Components that record what the framework does to them, for the tests.
#pragma once

#include "framework/Framework.h"

#include <string>
#include <vector>

// Every probe appends what happens to it here, in order.
extern std::vector<std::wstring> gLog;

enum TProbeMode { pmIdle, pmBusy, pmDone };
enum TProbeOption { poFast, poLoud, poSafe };

class TProbeSub : public TPersistent {
    KV_CLASS(TProbeSub, TPersistent)
public:
    int Channels = 1;
    String Caption;
};

class TProbeItem : public TCollectionItem {
    KV_CLASS(TProbeItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    String Caption;
    void SetCaption(const String& v);
};

class TProbeRanges : public TOwnedCollection {
    KV_CLASS(TProbeRanges, TOwnedCollection)
public:
    // The base makes items through this function, which is why a test may static_cast Items(i) to
    // TProbeItem.
    explicit TProbeRanges(TPersistent* owner) : TOwnedCollection(owner, &CollectionItemOf<TProbeItem>) { }
    int Updates = 0;

protected:
    // Counts each report alike, whichever item it concerns, so tests compare the count before and
    // after a change.
    void Update(TCollectionItem*) override { ++Updates; }
};

class TProbe : public TComponent {
    KV_CLASS(TProbe, TComponent)
public:
    explicit TProbe(TComponent* AOwner);
    ~TProbe() override;

    int Count = 0;
    double Ratio = 0;
    String Label;
    bool Flag = false;
    TProbeMode Mode = pmIdle;
    TSet<TProbeOption> Options;
    TColor Colour = clNone;
    // Not owned. Notification sets it back to null when that component is removed.
    TProbe* Peer = nullptr;
    TNotifyEvent OnPing;
    // These three return addresses of members: never null, valid as long as the probe lives, and
    // not to be deleted by the caller.
    TStringList* Items() { return &FItems; }
    TProbeRanges* Ranges() { return &FRanges; }
    TProbeSub* Sub() { return &FSub; }

    void SetName(const String& NewName) override;
    void SetCount(int v);
    void SetPeer(TProbe* p);
    void Loaded() override;

    // Notifications this probe received for other components: "-Name" / "+Name".
    std::vector<std::wstring> Heard;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TStringList FItems;
    // The TComponent base is complete by now, but the probe's constructor body has not run yet, so
    // the collection may only keep this pointer as its owner.
    TProbeRanges FRanges{this};
    TProbeSub FSub;
};

// Stores its nested children as its own (the "Controller1" pattern) and picks
// up "Controller1" in Loaded.
class TProbeHost : public TComponent {
    KV_CLASS(TProbeHost, TComponent)
public:
    using TComponent::TComponent;
    // With this, a nested child is found by the host's FindComponent and not by the module's.
    TComponent* GetChildOwner() override { return this; }
    void Loaded() override;
    // Null until Loaded has run; the host owns the child as a component, not through this pointer.
    TProbe* Controller = nullptr;
};

class TModuleA : public TDataModule {
    KV_CLASS(TModuleA, TDataModule)
public:
    // The one-argument base constructor loads the resource for the class; the one with an extra
    // int would leave the module empty.
    explicit TModuleA(TComponent* AOwner) : TDataModule(AOwner) { }
    // Tied by name to the component P1 of the resource. P2 has no such field, so tests reach it
    // through FindComponent.
    TFormField<TProbe> P1{this, L"P1"};
};

class TModuleB : public TDataModule {
    KV_CLASS(TModuleB, TDataModule)
public:
    explicit TModuleB(TComponent* AOwner) : TDataModule(AOwner) { }
    void Ping(TObject* Sender);
    int Pings = 0;
};

void RegisterProbeClasses();
