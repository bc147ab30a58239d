#include "app/Main.h"

TMainForm* MainForm = nullptr;
bool gComInitialised = false;

KV_CLASS_IMPL(TMainForm)
{
    return {};
}

namespace {

// Registered before the entry function runs, so the control component can find
// form classes by name.
const bool gRegistered = [] {
    RegisterClasses({TMainForm::StaticClass()});
    return true;
}();

} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TDataModule(AOwner)
{
}
