// A list of texts stored as one REG_MULTI_SZ: each text once, in order. Texts that
// are empty cannot be stored that way (an empty one ends the list) and are dropped.
#pragma once

#include "saverlib/values/ScrValue.h"

#include <vector>

class TScrVMultiString : public TScrValue {
    KV_CLASS(TScrVMultiString, TScrValue)
public:
    explicit TScrVMultiString(TComponent* AOwner);

    std::vector<String> GetValue();
    // Raises vnChange only when the list differs.
    void SetValue(const std::vector<String>& Value);

    // No stored value, or one of another type, gives the empty list.
    void LoadFromRegistry() override;
    void SaveToRegistry() override;

private:
    std::vector<String> FValue;
};
