/*
 * Keeps ordered lists of two kinds: plain pointers that the list does not own, and items that
 * their collection does own. An item and its collection point at each other, and InsertItem and
 * RemoveItem change both sides together. Items reach these through SetCollection, from their
 * constructor and destructor too, so deleting an item also takes it out of its collection. Changes
 * end in Update, which is held back while FUpdateCount is above zero.
 */
#include "framework/Collection.h"

#include "framework/SysUtils.h"

#include <algorithm>

void* TList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return FItems[static_cast<size_t>(Index)];
}

int TList::Add(void* Item)
{
    FItems.push_back(Item);
    return Count() - 1;
}

void TList::Insert(int Index, void* Item)
{
    if (Index < 0 || Index > Count())
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int Index)
{
    // Called only for its range check, which throws before erase can get an invalid iterator.
    Items(Index);
    FItems.erase(FItems.begin() + Index);
}

int TList::IndexOf(void* Item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TList::Remove(void* Item)
{
    int i = IndexOf(Item);
    if (i >= 0)
        Delete(i);
    return i;
}

KV_CLASS_IMPL(TCollectionItem)
{
    return {};
}

TCollectionItem::TCollectionItem(TCollection* Collection)
{
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    // Removes the item from FItems. The loops in Clear and in the collection's destructor rely on
    // this to come to an end.
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    if (Value == FCollection)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    auto& v = FCollection->FItems;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::Changed(bool AllItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

KV_CLASS_IMPL(TCollection)
{
    return {};
}

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass)
{
}

TCollection::~TCollection()
{
    FUpdateCount = 1; // no change reports while tearing down
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add()
{
    return FItemClass(this);
}

void TCollection::Delete(int Index)
{
    delete Items(Index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    // Without this pair, clearing ten items would call Update ten times. With it there is one
    // Update(nullptr), or none yet if an outer BeginUpdate is still open.
    BeginUpdate();
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*)
{
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    FItems.push_back(Item);
    // Set before Changed, so that an Update override finds both sides linked. When the item's
    // constructor leads here, the derived part of the item is not built yet.
    Item->FCollection = this;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FCollection = nullptr;
    Changed();
}

void TCollection::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TCollection*>(Source)) {
        // Clear nests its own pair, taking the count from 1 to 2 and back to 1, so only the
        // EndUpdate below can report.
        BeginUpdate();
        Clear();
        for (TCollectionItem* it : s->FItems)
            Add()->Assign(it);
        EndUpdate();
        return;
    }
    TPersistent::Assign(Source);
}

KV_CLASS_IMPL(TOwnedCollection)
{
    return {};
}

TOwnedCollection::TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner)
{
}
