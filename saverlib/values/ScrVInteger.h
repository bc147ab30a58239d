// Whole-number values: the content with its ranges, and the persisted form
// with a default, stored as a REG_DWORD.
#pragma once

#include "saverlib/values/ScrRanges.h"
#include "saverlib/values/ScrValue.h"

#include <memory>

class TScrVCustomInteger : public TScrValue {
    KV_CLASS(TScrVCustomInteger, TScrValue)
public:
    explicit TScrVCustomInteger(TComponent* AOwner);

    virtual int GetValue();
    virtual void SetValue(int Value);
    // The smallest and largest bound of all ranges; 0 and 100 without ranges.
    virtual int GetMin();
    virtual int GetMax();
    // Does nothing here; the persisted class copies the given ranges.
    virtual void SetRanges(TScrVIntegerRanges* Value);
    virtual int IndexFromInteger(int Value);
    virtual int IndexFromCurrentInteger();
    virtual int IntegerFromIndex(int Index);

    TScrVIntegerRanges* GetRanges() const { return FRanges.get(); }
    void RangesChange(TObject* Sender);

protected:
    // The content without loading or notifying, for LoadFromRegistry.
    int FValue = 0;

private:
    std::unique_ptr<TScrVIntegerRanges> FRanges;
};

class TScrVInteger : public TScrVCustomInteger {
    KV_CLASS(TScrVInteger, TScrVCustomInteger)
public:
    explicit TScrVInteger(TComponent* AOwner);

    int Def() const { return FDef; }
    void SetDef(int Value);
    void SetRanges(TScrVIntegerRanges* Value) override;

    // The stored number if it lies within [GetMin, GetMax], else the default.
    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    int FDef = 0;
};
