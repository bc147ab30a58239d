// The values' published properties as a form resource sets them: each class's
// defaults, ranges and options, and a controller linked by name with its event.
#include <doctest.h>

#include "ScratchRegistry.h"
#include "framework/Form.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVFont.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVScreenMode.h"
#include "saverlib/values/ScrVString.h"
#include "saverlib/values/ScrVStrings.h"

#include <memory>

namespace {

class TValuesModule : public TDataModule {
    KV_CLASS(TValuesModule, TDataModule)
public:
    explicit TValuesModule(TComponent* AOwner) : TDataModule(AOwner) { }
    void SpeedChange(TObject* Sender)
    {
        ++Changes;
        LastSender = Sender;
    }
    int Changes = 0;
    TObject* LastSender = nullptr;
    TFormField<TScrVInteger> Speed{this, L"Speed"};
    TFormField<TScrVIndex> Choice{this, L"Choice"};
    TFormField<TScrVDouble> Ratio{this, L"Ratio"};
    TFormField<TScrVBoolean> Listen{this, L"Listen"};
    TFormField<TScrVString> Folder{this, L"Folder"};
    TFormField<TScrVColor> Paint{this, L"Paint"};
    TFormField<TScrVFont> Face{this, L"Face"};
    TFormField<TScrVScreenMode> Mode{this, L"Mode"};
    TFormField<TScrVStringList> Names{this, L"Names"};
    TFormField<TScrVFileList> Files{this, L"Files"};
    TFormField<TScrValueController> Watcher{this, L"Watcher"};
};

} // namespace

KV_CLASS_IMPL(TValuesModule)
{
    return {MethodDecl<TValuesModule>(L"SpeedChange", &TValuesModule::SpeedChange)};
}

TEST_CASE("a form resource sets every value's published properties")
{
    ScratchRegistry scratch;
    RegisterClass(TValuesModule::StaticClass());
    // Made with new, as forms are: the resource is found by the class being created.
    std::unique_ptr<TValuesModule> owned(new TValuesModule(nullptr));
    TValuesModule& module = *owned;

    // Nothing stored: each value takes what the resource made its default.
    CHECK(module.Speed->GetRanges()->Count() == 2);
    CHECK(module.Speed->GetRanges()->Items(1)->Caption() == L"fast");
    CHECK(module.Speed->GetMax() == 1000);
    CHECK(module.Speed->GetValue() == 250);
    CHECK(module.Speed->GetRegistryPath() == L"Software\\Veltrix\\values_test\\Module\\Speed");
    CHECK(module.Choice->GetIndex() == 1);
    CHECK(module.Ratio->GetValue() == 0.75); // outside the range, but the default is not checked
    CHECK(module.Ratio->GetRanges()->Items(0)->Def() == 1.5);
    CHECK_FALSE(module.Listen->GetValue());
    CHECK(module.Folder->GetValue() == L"C:\\Figures");
    CHECK(module.Paint->GetValue() == clRed);
    CHECK(module.Face->GetValue()->Name() == L"Arial");
    CHECK(module.Face->GetValue()->Size() == 12);
    CHECK(module.Face->GetValue()->Style() == TFontStyles{fsBold});
    CHECK(module.Mode->DefBpp() == 16);
    CHECK_FALSE(module.Mode->IgnoreBpp());
    CHECK(module.Mode->For3dfx());
    CHECK(module.Mode->GetCaption() == L"800x600");
    CHECK(module.Names->GetItems()->CommaText() == L"one,\"two words\"");
    CHECK(module.Files->GetMasks()->CommaText() == L"*.stk,*.zip");

    // The controller was linked by name and calls the module's method.
    CHECK(module.Watcher->Value() == module.Speed.get());
    module.Speed->SetValue(600);
    CHECK(module.Changes == 1);
    CHECK(module.LastSender == module.Speed.get());
}
