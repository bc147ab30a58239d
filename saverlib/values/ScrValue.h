// Setting values and the controllers linked to them.
//
// A value is a component that knows where it lives in the registry, loads itself
// the first time anyone reads it and tells its controllers when it changes.
// Notifications are collected in a pending set and delivered as one set per
// update bracket, and only once a controller is listening.
#pragma once

#include "framework/Collection.h"
#include "framework/Component.h"
#include "framework/ScopeGuard.h"

#include <memory>

enum TValueNotification { vnRange, vnName, vnChange, vnLink, vnRemove };
using TValueNotifications = TSet<TValueNotification>;
extern const TEnumInfo ValueNotificationInfo;

using TValueNotifyEvent = TClosure<void(TObject* Sender, TValueNotifications ns)>;

class TScrValueController;

// The template every persisted value starts with.
inline constexpr const wchar_t* kScrDefaultRegistryPath = L"Software\\Veltrix\\<project>\\<name>";

class TScrValue : public TComponent {
    KV_CLASS(TScrValue, TComponent)
public:
    explicit TScrValue(TComponent* AOwner);
    ~TScrValue() override;

    // Reads the stored form, validates it, falls back to the defaults.
    virtual void LoadFromRegistry() = 0;
    // Writes the current content (loading first if nobody has read it yet).
    virtual void SaveToRegistry() = 0;
    // Loads unless already loaded; every typed getter calls it.
    virtual void ValueNeeded();
    virtual void AddValueNotification(TScrValueController* c);
    virtual void RemoveValueNotification(TScrValueController* c);
    // Opens (true) or closes (false) an update bracket; closing the last one
    // delivers what was raised inside it.
    virtual void SetUpdating(bool Updating);
    virtual void Changed(TValueNotification Kind);
    virtual void HandleChange();
    // The template with "<project>" replaced by the application's title and
    // "<name>" by this component's name (each placeholder once, in any case).
    virtual String GetRegistryPath();
    virtual void SetRegistryPath(const String& Value);

    void SetName(const String& NewName) override;

    const String& RegistryPathTemplate() const { return FRegistryPath; }
    bool IsLoaded() const { return FLoaded; }
    int ControllerCount() const { return FControllers ? FControllers->Count() : 0; }
    TScrValueController* Controllers(int Index) const;
    TValueNotifications PendingNotifications() const { return FPending; }
    int UpdateCount() const { return FUpdateCount; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // For LoadFromRegistry implementations: marks the value as loaded.
    void SetLoaded() { FLoaded = true; }
    // Runs the load protocol around Read, which stores the content without
    // notifying: a reload (not the first load) raises one vnChange.
    template <class F> void LoadWith(F&& Read)
    {
        SetUpdating(true);
        TScopeGuard endUpdate([this] { SetUpdating(false); });
        Read();
        if (FLoaded)
            Changed(vnChange);
        FLoaded = true;
    }

private:
    std::unique_ptr<TList> FControllers;
    int FUpdateCount = 0;
    TValueNotifications FPending;
    String FRegistryPath = kScrDefaultRegistryPath;
    bool FLoaded = false;
};

class TScrValueController : public TComponent {
    KV_CLASS(TScrValueController, TComponent)
public:
    explicit TScrValueController(TComponent* AOwner);
    ~TScrValueController() override;

    TScrValue* Value() const { return FValue; }

    // Entry point used by the value.
    virtual void ValueNotification(TValueNotifications ns);
    // Offers, in List, copies of this controller owned by AOwner that can edit
    // AValue. Nothing in the program calls it.
    virtual void EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List);
    virtual TScrValueController* CreateCopy(TComponent* AOwner);
    virtual void SetValue(TScrValue* AValue);
    virtual String GetTitle();
    virtual void VNotify(TValueNotifications ns);
    virtual void VRange();
    virtual void VName();
    virtual void VChange();
    virtual void VLink();
    virtual void VRemove();

    void Assign(TPersistent* Source) override;

    // Every event's sender is the linked value, not the controller.
    TNotifyEvent OnRange;
    TNotifyEvent OnName;
    TNotifyEvent OnChange;
    TNotifyEvent OnLink;
    TNotifyEvent OnRemove;
    TValueNotifyEvent OnNotify;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrValue* FValue = nullptr;
};
