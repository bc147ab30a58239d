// TList (a list of pointers) and collections of items owned by a collection.
#pragma once

#include "framework/Component.h"

#include <vector>

class TList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void* Items(int Index) const;
    void* operator[](int Index) const { return Items(Index); }
    int Add(void* Item);
    void Insert(int Index, void* Item);
    void Delete(int Index);
    int Remove(void* Item); // index it had, -1 if absent
    int IndexOf(void* Item) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<void*> FItems;
};

class TCollection;

class TCollectionItem : public TPersistent {
    KV_CLASS(TCollectionItem, TPersistent)
public:
    // Joins Collection (may be null) at its end.
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    void SetCollection(TCollection* Value);
    int Index() const;

protected:
    // Reports a change of this item to its collection (Update(this)).
    virtual void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

using TCollectionItemClass = TCollectionItem* (*)(TCollection*);

// Owns its items. Any change (an item added, removed or Changed) ends in
// Update(item), with item null for a change of the whole collection; inside
// BeginUpdate/EndUpdate one Update(null) follows the last EndUpdate.
class TCollection : public TPersistent {
    KV_CLASS(TCollection, TPersistent)
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int Index) const;
    TCollectionItem* Add();
    void Delete(int Index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    void Assign(TPersistent* Source) override;

protected:
    virtual void Update(TCollectionItem* Item);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);
    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
};

// A collection that knows the persistent object it belongs to.
class TOwnedCollection : public TCollection {
    KV_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass);
    TPersistent* Owner() const { return FOwner; }

private:
    TPersistent* FOwner;
};

// For a collection of items of class T: TCollectionItemClass for T.
template <class T> TCollectionItem* CollectionItemOf(TCollection* c)
{
    return new T(c);
}
