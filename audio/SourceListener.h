#pragma once
// The audio library's notification protocol: a source (a capture, a transform, a
// normaliser) calls the listeners in its table with what happened, on the thread that
// owns the source (see TCaptureSource), which alone changes the table. A listener is a
// method of a component, so the source can drop it when that component goes away.

#include "audio/SampleSource.h"
#include "framework/Component.h"

#include <array>

using TSourceEvent = TClosure<void(TObject* Sender, TSourceNotify Kind)>;

struct TSourceListener {
    TSourceListener() = default;
    template <class T>
    TSourceListener(T* AObject, void (T::*Method)(TObject* Sender, TSourceNotify Kind))
        : Event(AObject, Method), Object(AObject)
    {
    }
    explicit operator bool() const { return static_cast<bool>(Event); }
    // The same method of the same object.
    bool operator==(const TSourceListener& Other) const { return Event == Other.Event; }

    TSourceEvent Event;
    TComponent* Object = nullptr;
};

// A fixed table of listener slots, called in slot order.
template <int Slots> class TListenerTable {
public:
    // Takes the highest-numbered empty slot; false when every slot is taken.
    bool Add(const TSourceListener& Listener)
    {
        int free = -1;
        for (int i = 0; i < Slots; ++i)
            if (!FSlots[i])
                free = i;
        if (free < 0 || !Listener)
            return false;
        FSlots[free] = Listener;
        return true;
    }
    // Empties every slot holding exactly that method of that object.
    void Remove(const TSourceListener& Listener)
    {
        for (TSourceListener& s : FSlots)
            if (s && s == Listener)
                s = {};
    }
    // Empties every slot whose method belongs to AObject.
    void RemoveObject(const TComponent* AObject)
    {
        for (TSourceListener& s : FSlots)
            if (s && s.Object == AObject)
                s = {};
    }
    void Notify(TObject* Sender, TSourceNotify Kind) const
    {
        for (int i = 0; i < Slots; ++i) {
            if (!FSlots[i])
                continue;
            // A copy: the listener may leave the table while it runs.
            const TSourceEvent event = FSlots[i].Event;
            event(Sender, Kind);
        }
    }
    int Count() const
    {
        int n = 0;
        for (const TSourceListener& s : FSlots)
            n += s ? 1 : 0;
        return n;
    }

private:
    std::array<TSourceListener, Slots> FSlots{};
};

// A listener's link to the one source it listens to, the same for every transform and
// view: setting a source leaves the old one's table and joins the new one's (and asks
// to hear when it goes); going away leaves the table too.
template <class TSource> class TSourceLink {
public:
    TSourceLink(TComponent* AOwner, const TSourceListener& AListener) : FOwner(AOwner), FListener(AListener)
    {
    }
    ~TSourceLink() { Leave(); }
    TSourceLink(const TSourceLink&) = delete;
    TSourceLink& operator=(const TSourceLink&) = delete;

    TSource* Get() const { return FSource; }
    // False when Value is the source already.
    bool Set(TSource* Value)
    {
        if (Value == FSource)
            return false;
        Leave();
        FSource = Value;
        if (FSource) {
            FSource->AddListener(FListener);
            FJoined = true;
            FSource->FreeNotification(FOwner);
        }
        return true;
    }
    // For the owner's Notification: true when the source itself is going, which is then
    // forgotten without touching its table.
    bool Gone(TComponent* AComponent, TOperation Operation)
    {
        if (Operation != opRemove || AComponent != FSource || !FSource)
            return false;
        FSource = nullptr;
        FJoined = false;
        return true;
    }

private:
    void Leave()
    {
        if (FSource && FJoined)
            FSource->RemoveListener(FListener);
        FJoined = false;
    }
    TComponent* FOwner;
    TSourceListener FListener;
    TSource* FSource = nullptr;
    bool FJoined = false;
};
