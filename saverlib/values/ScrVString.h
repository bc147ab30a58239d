// Text values: stored as REG_SZ.
#pragma once

#include "saverlib/values/ScrValue.h"

class TScrVCustomString : public TScrValue {
    KV_CLASS(TScrVCustomString, TScrValue)
public:
    explicit TScrVCustomString(TComponent* AOwner);

    String GetValue();
    // Stores the text as given; raises vnChange only when it differs exactly.
    void SetValue(const String& Value);

protected:
    String FValue;
};

class TScrVString : public TScrVCustomString {
    KV_CLASS(TScrVString, TScrVCustomString)
public:
    explicit TScrVString(TComponent* AOwner);

    const String& Def() const { return FDef; }
    void SetDef(const String& Value);

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    String FDef;
};
