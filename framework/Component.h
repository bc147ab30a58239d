// Persistent objects and components: ownership, names, free notification.
#pragma once

#include "framework/Object.h"

#include <vector>

class TPersistent : public TObject {
    KV_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;
    // Copies the content of Source; raises EConvertError when this class does
    // not know Source's class (after asking Source's AssignTo).
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
};

enum TComponentStateFlag { csLoading, csReading, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

// GetChildren reports children with this callback.
using TGetChildProc = std::function<void(TComponent* Child)>;

class TFormFieldBase;

class TComponent : public TPersistent {
    KV_CLASS(TComponent, TPersistent)
public:
    static constexpr bool kvIsComponent = true;

    explicit TComponent(TComponent* AOwner);
    // Tells every component that asked for free notification, then deletes the
    // owned components (the last created first), then leaves the owner.
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const;
    int ComponentIndex() const;
    TComponent* FindComponent(const String& AName) const; // case-insensitive, null if none

    const String& Name() const { return FName; }
    // Raises EComponentError for a name that is not an identifier or that
    // another component of the same owner already has.
    virtual void SetName(const String& NewName);

    long long Tag = 0;

    TComponentState ComponentState() const { return FComponentState; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();

    // Marks the component as being destroyed (csDestroying) and its owned
    // components too. The destructor does this itself; callers that want
    // derived destructors to see the flag call it first, as Free does.
    void Destroying();
    void Free();

    // After AComponent's destruction this component gets
    // Notification(AComponent, opRemove), and the other way round.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // The components a component stores as its own children in a form
    // resource, and the owner such children get while loading (null: the
    // root being loaded).
    virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
    virtual TComponent* GetChildOwner();
    // Visual components placed inside another in a form resource get it as parent.
    virtual bool HasParent() const { return false; }
    virtual void SetParentComponent(TComponent* Value);
    virtual TComponent* GetParentComponent() const { return nullptr; }

    // Called on every component of a module once the whole module has loaded.
    virtual void Loaded();
    // Called before the loader assigns any property.
    void SetLoadingState(bool loading);

    // For tests and tools: always false in the program itself.
    void SetDesigning(bool value);

protected:
    // Opposite of Insert: the owner (and, through it, every sibling) hears of
    // components that arrive or leave; free-notification partners hear of removal.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // The most derived class that was created with new (for locating a
    // form's resource while its base constructor runs).
    TClass NewClass() const { return FNewClass; }

private:
    friend class TFormFieldBase;
    void Insert(TComponent* c);
    void Remove(TComponent* c);
    void SendNotification(TComponent* AComponent, TOperation Operation)
    {
        Notification(AComponent, Operation);
    }

    TComponent* FOwner = nullptr;
    String FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::vector<TFormFieldBase*> FFields;
    TComponentState FComponentState;
    TClass FNewClass = nullptr;
};

// A member of a form or data module that names one of its components, as
// MainForm->StickDir does. It finds the component by name when the derived
// class's members are built (after the resource has loaded), and is cleared
// when that component goes away.
class TFormFieldBase {
public:
    TFormFieldBase(TComponent* AOwner, const wchar_t* AName, TClass cls);
    TFormFieldBase(const TFormFieldBase&) = delete;
    TFormFieldBase& operator=(const TFormFieldBase&) = delete;
    ~TFormFieldBase();

protected:
    TComponent* FComponent = nullptr;

private:
    friend class TComponent;
    TComponent* FOwner;
};

template <class T> class TFormField : public TFormFieldBase {
public:
    TFormField(TComponent* AOwner, const wchar_t* AName) : TFormFieldBase(AOwner, AName, T::StaticClass()) { }
    T* get() const { return static_cast<T*>(FComponent); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
};
