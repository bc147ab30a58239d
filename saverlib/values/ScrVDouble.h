// Real-number values: stored as text in the user's locale.
#pragma once

#include "saverlib/values/ScrRanges.h"
#include "saverlib/values/ScrValue.h"

#include <memory>

class TScrVCustomDouble : public TScrValue {
    KV_CLASS(TScrVCustomDouble, TScrValue)
public:
    explicit TScrVCustomDouble(TComponent* AOwner);

    double GetValue();
    // Compares exactly.
    void SetValue(double Value);
    virtual double GetMin();
    virtual double GetMax();
    virtual int IndexFromDouble(double Value);
    virtual double DoubleFromIndex(int Index);

    TScrVDoubleRanges* GetRanges() const { return FRanges.get(); }
    virtual void SetRanges(TScrVDoubleRanges* Value);
    void RangesChange(TObject* Sender);

protected:
    double FValue = 0.0;

private:
    std::unique_ptr<TScrVDoubleRanges> FRanges;
};

class TScrVDouble : public TScrVCustomDouble {
    KV_CLASS(TScrVDouble, TScrVCustomDouble)
public:
    explicit TScrVDouble(TComponent* AOwner);

    double Def() const { return FDef; }
    void SetDef(double Value);
    void SetRanges(TScrVDoubleRanges* Value) override;

    // Text with the user's decimal separator or a dot, within [GetMin, GetMax];
    // anything else gives the default.
    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    double FDef = 0.0;
};
