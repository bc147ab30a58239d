// Colours: stored as a REG_DWORD holding the TColor, unchecked.
#pragma once

#include "framework/Graphics.h"
#include "saverlib/values/ScrValue.h"

// Pairs a colour with its default: SetValue changes the content and notifies, while
// LoadFromRegistry falls back on FDef when the registry holds no number.
class TScrVColor : public TScrValue {
    KV_CLASS(TScrVColor, TScrValue)
public:
    explicit TScrVColor(TComponent* AOwner);

    TColor GetValue();
    void SetValue(TColor Value);
    TColor Def() const { return FDef; }
    void SetDef(TColor Value);

    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    TColor FValue = 0;
    TColor FDef = 0;
};
