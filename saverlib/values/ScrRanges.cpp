/*
 * Holds captioned number ranges and answers which range a value falls in, what a range's default
 * is, and how far all the ranges reach. A setter that alters an item reports the change through
 * the collection, whose Update leads to Changed and from there to up to two listeners. The integer
 * and real collections differ in item type and defaults but share the template functions for
 * searching, measuring and appending.
 */
#include "saverlib/values/ScrRanges.h"

#include <algorithm>

// ---- Range items ------------------------------------------------------------

KV_CLASS_IMPL(TScrVRange)
{
    return {StrProp<TScrVRange>(L"Caption", &TScrVRange::SetCaption)};
}

TScrVRange::TScrVRange(TCollection* Collection) : TCollectionItem(Collection)
{
}

void TScrVRange::SetCaption(const String& Value)
{
    // Setting the same caption again ends here, so listeners hear nothing.
    if (Value == FCaption)
        return;
    FCaption = Value;
    Changed(false);
}

void TScrVRange::Assign(TPersistent* Source)
{
    // Any range kind is accepted as a source, but just its caption is copied at this level; other
    // sources are left to the base class.
    if (auto* other = dynamic_cast<TScrVRange*>(Source)) {
        SetCaption(other->Caption());
        return;
    }
    TCollectionItem::Assign(Source);
}

KV_CLASS_IMPL(TScrVIntegerRange)
{
    return {
        IntProp<TScrVIntegerRange>(L"Min", &TScrVIntegerRange::SetMin),
        IntProp<TScrVIntegerRange>(L"Max", &TScrVIntegerRange::SetMax),
        IntProp<TScrVIntegerRange>(L"Def", &TScrVIntegerRange::SetDef),
    };
}

TScrVIntegerRange::TScrVIntegerRange(TCollection* Collection) : TScrVNumberRange(Collection, 0, 100, 10)
{
}

KV_CLASS_IMPL(TScrVDoubleRange)
{
    return {
        RealProp<TScrVDoubleRange>(L"Min", &TScrVDoubleRange::SetMin),
        RealProp<TScrVDoubleRange>(L"Max", &TScrVDoubleRange::SetMax),
        RealProp<TScrVDoubleRange>(L"Def", &TScrVDoubleRange::SetDef),
    };
}

TScrVDoubleRange::TScrVDoubleRange(TCollection* Collection) : TScrVNumberRange(Collection, 0.0, 1.0, 0.5)
{
}

// ---- Collections --------------------------------------------------------------

KV_CLASS_IMPL(TScrVRanges)
{
    return {};
}

TScrVRanges::TScrVRanges(TPersistent* AOwner, TCollectionItemClass ItemClass, TNotifyEvent AOnChange)
    : TOwnedCollection(AOwner, ItemClass), FOnChange(std::move(AOnChange))
{
}

void TScrVRanges::Changed()
{
    // The constructor's listener runs before OnChange2, so the second one sees whatever the first
    // has already updated.
    if (FOnChange)
        FOnChange(this);
    if (OnChange2)
        OnChange2(this);
}

void TScrVRanges::RangeChange(TObject*)
{
    Changed();
}

void TScrVRanges::Update(TCollectionItem* Item)
{
    TOwnedCollection::Update(Item);
    Changed();
}

// The integer and the real range collections share these rules over their number type.
namespace {

template <class TRanges, class TNumber>
TNumber ExtremeBound(const TRanges& Ranges, TNumber Empty, bool Largest)
{
    // Must come before the seed below, which reads item 0.
    if (Ranges.Count() == 0)
        return Empty;
    // Seeded from a real bound rather than from Empty: for a single range -20 to -5 the largest is
    // -5, where a seed of 0 would win wrongly.
    TNumber result = Largest ? Ranges.GetItem(0)->Max() : Ranges.GetItem(0)->Min();
    for (int i = 0; i < Ranges.Count(); ++i) {
        const auto* r = Ranges.GetItem(i);
        // Both bounds of each range are compared, so a range entered as 20 to 15 still counts with
        // 20 as its largest and 15 as its smallest.
        result = Largest ? std::max({result, r->Min(), r->Max()}) : std::min({result, r->Min(), r->Max()});
    }
    return result;
}

// The last range holding the number (later ranges win), -1 for none.
template <class TRanges, class TNumber> int IndexHolding(const TRanges& Ranges, TNumber Value)
{
    // Both limits are inclusive and the search runs backwards: with ranges 0 to 10 and 10 to 20,
    // the value 10 gives index 1. A range whose Min exceeds its Max holds nothing.
    for (int i = Ranges.Count() - 1; i >= 0; --i)
        if (Ranges.GetItem(i)->Min() <= Value && Value <= Ranges.GetItem(i)->Max())
            return i;
    return -1;
}

template <class TRanges, class TNumber>
auto* AppendRange(TRanges& Ranges, const String& Caption, TNumber Min, TNumber Max, TNumber Def)
{
    // Groups the add and the four setters into one update; without it each of them that changes
    // something would report separately, showing listeners a half-filled range. The pair must stay
    // balanced.
    Ranges.BeginUpdate();
    auto* r = Ranges.Add();
    r->SetCaption(Caption);
    r->SetMin(Min);
    r->SetMax(Max);
    r->SetDef(Def);
    Ranges.EndUpdate();
    return r;
}

} // namespace

KV_CLASS_IMPL(TScrVIntegerRanges)
{
    return {};
}

TScrVIntegerRanges::TScrVIntegerRanges(TPersistent* AOwner, TNotifyEvent AOnChange)
    : TScrVRanges(AOwner, &CollectionItemOf<TScrVIntegerRange>, std::move(AOnChange))
{
}

TScrVIntegerRange* TScrVIntegerRanges::GetItem(int Index) const
{
    // The unchecked cast relies on the constructor, which names TScrVIntegerRange as the item
    // class.
    return static_cast<TScrVIntegerRange*>(TCollection::Items(Index));
}

void TScrVIntegerRanges::SetItem(int Index, TScrVIntegerRange* Value)
{
    // Copies caption, limits and default into the existing item, so pointers to that item stay
    // valid and Value remains the caller's.
    GetItem(Index)->Assign(Value);
}

TScrVIntegerRange* TScrVIntegerRanges::Add()
{
    return static_cast<TScrVIntegerRange*>(TCollection::Add());
}

TScrVIntegerRange* TScrVIntegerRanges::AddRange(const String& Caption, int Min, int Max, int Def)
{
    return AppendRange(*this, Caption, Min, Max, Def);
}

int TScrVIntegerRanges::GetMin() const
{
    return ExtremeBound(*this, 0, false);
}

int TScrVIntegerRanges::GetMax() const
{
    return ExtremeBound(*this, 100, true);
}

int TScrVIntegerRanges::IndexFromInteger(int Value) const
{
    return IndexHolding(*this, Value);
}

int TScrVIntegerRanges::IntegerFromIndex(int Index) const
{
    // Accepts the -1 that IndexFromInteger gives for no match. With one range 10 to 20 and Def 12,
    // the value 17 gives index 0 and then 12. A result of 0 may also be a genuine Def.
    return Index >= 0 && Index < Count() ? GetItem(Index)->Def() : 0;
}

KV_CLASS_IMPL(TScrVIndexRanges)
{
    return {};
}

TScrVIndexRanges::TScrVIndexRanges(TPersistent* AOwner, TNotifyEvent AOnChange)
    : TScrVIntegerRanges(AOwner, std::move(AOnChange))
{
}

KV_CLASS_IMPL(TScrVDoubleRanges)
{
    return {};
}

TScrVDoubleRanges::TScrVDoubleRanges(TPersistent* AOwner, TNotifyEvent AOnChange)
    : TScrVRanges(AOwner, &CollectionItemOf<TScrVDoubleRange>, std::move(AOnChange))
{
}

TScrVDoubleRange* TScrVDoubleRanges::GetItem(int Index) const
{
    return static_cast<TScrVDoubleRange*>(TCollection::Items(Index));
}

void TScrVDoubleRanges::SetItem(int Index, TScrVDoubleRange* Value)
{
    GetItem(Index)->Assign(Value);
}

TScrVDoubleRange* TScrVDoubleRanges::Add()
{
    return static_cast<TScrVDoubleRange*>(TCollection::Add());
}

TScrVDoubleRange* TScrVDoubleRanges::AddRange(const String& Caption, double Min, double Max, double Def)
{
    return AppendRange(*this, Caption, Min, Max, Def);
}

double TScrVDoubleRanges::GetMin() const
{
    return ExtremeBound(*this, 0.0, false);
}

double TScrVDoubleRanges::GetMax() const
{
    // Adding a first range with its initial limits moves this from 100.0 to 1.0.
    return ExtremeBound(*this, 100.0, true);
}

int TScrVDoubleRanges::IndexFromDouble(double Value) const
{
    // Real ranges can leave gaps: with 0.0 to 1.0 and 1.5 to 2.0, the value 1.2 gives -1. So does
    // NaN, which fails both comparisons.
    return IndexHolding(*this, Value);
}

double TScrVDoubleRanges::DoubleFromIndex(int Index) const
{
    return Index >= 0 && Index < Count() ? GetItem(Index)->Def() : 0.0;
}
