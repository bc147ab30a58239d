#pragma once
// The audio library's notification protocol: a source (a capture, a transform, a
// normaliser) calls the listeners in its table with what happened. A listener is a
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
