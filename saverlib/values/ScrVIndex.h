// Choice values: an index into a list of ranges, each choice standing for the
// number that is its range's Def. Stored as text: the decimal number of the
// chosen range, or "none".
#pragma once

#include "saverlib/values/ScrRanges.h"
#include "saverlib/values/ScrValue.h"

#include <memory>

class TScrVCustomIndex : public TScrValue {
    KV_CLASS(TScrVCustomIndex, TScrValue)
public:
    explicit TScrVCustomIndex(TComponent* AOwner);

    // -1 means no choice.
    virtual int GetIndex();
    virtual void SetIndex(int Value);
    virtual TScrVIndexRanges* GetRanges();
    virtual void SetRanges(TScrVIndexRanges* Value);
    virtual void RangesChange(TObject* Sender);
    virtual int IndexFromInteger(int Value);
    virtual int IntegerFromIndex(int Index);
    virtual int IntegerFromCurrentIndex();

    int GetMin();
    int GetMax();

protected:
    int FIndex = -1;

private:
    std::unique_ptr<TScrVIndexRanges> FRanges;
};

class TScrVIndex : public TScrVCustomIndex {
    KV_CLASS(TScrVIndex, TScrVCustomIndex)
public:
    explicit TScrVIndex(TComponent* AOwner);

    // A number, not an index: the choice is the range holding it.
    int Def() const { return FDef; }
    void SetDef(int Value);
    void SetRanges(TScrVIndexRanges* Value) override;

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    int FDef = 0;
};
