// Named ranges of numeric and choice values: their limits, the captions of
// list controls, and for choices the number each choice stands for.
#pragma once

#include "framework/Collection.h"

class TScrVRange : public TCollectionItem {
    KV_CLASS(TScrVRange, TCollectionItem)
public:
    explicit TScrVRange(TCollection* Collection);

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    void Assign(TPersistent* Source) override;

private:
    String FCaption;
};

// One range of numbers of type T: its limits and its default, the same for integer
// and real values. Each of the two kinds below gives its own defaults and its own
// entry in the class registry.
template <class T> class TScrVNumberRange : public TScrVRange {
public:
    T Min() const { return FMin; }
    T Max() const { return FMax; }
    T Def() const { return FDef; }
    void SetMin(T Value) { Set(FMin, Value); }
    void SetMax(T Value) { Set(FMax, Value); }
    void SetDef(T Value) { Set(FDef, Value); }
    void Assign(TPersistent* Source) override
    {
        if (auto* other = dynamic_cast<TScrVNumberRange*>(Source)) {
            SetCaption(other->Caption());
            SetMin(other->Min());
            SetMax(other->Max());
            SetDef(other->Def());
            return;
        }
        TScrVRange::Assign(Source);
    }

protected:
    TScrVNumberRange(TCollection* Collection, T Min, T Max, T Def)
        : TScrVRange(Collection), FMin(Min), FMax(Max), FDef(Def)
    {
    }

private:
    void Set(T& Field, T Value)
    {
        if (Value != Field) {
            Field = Value;
            Changed(false);
        }
    }

    T FMin;
    T FMax;
    T FDef;
};

class TScrVIntegerRange : public TScrVNumberRange<int> {
    KV_CLASS(TScrVIntegerRange, TScrVNumberRange<int>)
public:
    explicit TScrVIntegerRange(TCollection* Collection);
};

class TScrVDoubleRange : public TScrVNumberRange<double> {
    KV_CLASS(TScrVDoubleRange, TScrVNumberRange<double>)
public:
    explicit TScrVDoubleRange(TCollection* Collection);
};

// Any change of the collection or of one of its items ends in Changed, which
// calls the callback given at construction (the owning value's RangesChange)
// and then the second one, each if set.
class TScrVRanges : public TOwnedCollection {
    KV_CLASS(TScrVRanges, TOwnedCollection)
public:
    TScrVRanges(TPersistent* AOwner, TCollectionItemClass ItemClass, TNotifyEvent AOnChange);

    virtual void Changed();
    virtual void RangeChange(TObject* Sender);

    // A second listener, empty at first (a viewer that shows the ranges).
    TNotifyEvent OnChange2;

protected:
    void Update(TCollectionItem* Item) override;

private:
    TNotifyEvent FOnChange;
};

class TScrVIntegerRanges : public TScrVRanges {
    KV_CLASS(TScrVIntegerRanges, TScrVRanges)
public:
    TScrVIntegerRanges(TPersistent* AOwner, TNotifyEvent AOnChange);

    TScrVIntegerRange* GetItem(int Index) const;
    void SetItem(int Index, TScrVIntegerRange* Value);
    TScrVIntegerRange* Items(int Index) const { return GetItem(Index); }
    TScrVIntegerRange* Add();
    // Appends a range (for ranges built in code).
    TScrVIntegerRange* AddRange(const String& Caption, int Min, int Max, int Def);

    // 0 and 100 without ranges, else the smallest and largest of all bounds.
    int GetMin() const;
    int GetMax() const;
    // The last range holding the number (later ranges win), -1 for none.
    int IndexFromInteger(int Value) const;
    // Def of range Index; 0 for an index that names no range.
    int IntegerFromIndex(int Index) const;
};

// The ranges of a choice value: the same items, each choice's number its Def.
class TScrVIndexRanges : public TScrVIntegerRanges {
    KV_CLASS(TScrVIndexRanges, TScrVIntegerRanges)
public:
    TScrVIndexRanges(TPersistent* AOwner, TNotifyEvent AOnChange);
};

class TScrVDoubleRanges : public TScrVRanges {
    KV_CLASS(TScrVDoubleRanges, TScrVRanges)
public:
    TScrVDoubleRanges(TPersistent* AOwner, TNotifyEvent AOnChange);

    TScrVDoubleRange* GetItem(int Index) const;
    void SetItem(int Index, TScrVDoubleRange* Value);
    TScrVDoubleRange* Items(int Index) const { return GetItem(Index); }
    TScrVDoubleRange* Add();
    TScrVDoubleRange* AddRange(const String& Caption, double Min, double Max, double Def);

    // 0.0 and 100.0 without ranges, else the smallest and largest of all bounds.
    double GetMin() const;
    double GetMax() const;
    int IndexFromDouble(double Value) const;
    // Def of range Index; 0.0 for an index that names no range.
    double DoubleFromIndex(int Index) const;
};
