// Switches: stored as a REG_DWORD 0 or 1.
#pragma once

#include "saverlib/values/ScrValue.h"

class TScrVCustomBoolean : public TScrValue {
    KV_CLASS(TScrVCustomBoolean, TScrValue)
public:
    explicit TScrVCustomBoolean(TComponent* AOwner);

    bool GetValue();
    void SetValue(bool Value);

protected:
    bool FValue = false;
};

class TScrVBoolean : public TScrVCustomBoolean {
    KV_CLASS(TScrVBoolean, TScrVCustomBoolean)
public:
    explicit TScrVBoolean(TComponent* AOwner);

    bool Def() const { return FDef; }
    void SetDef(bool Value);

    // 0 is false and 1 true; any other number, or none, gives the default.
    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    bool FDef = true;
};
