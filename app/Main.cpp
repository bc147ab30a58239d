#include "app/Main.h"

#include "framework/SysUtils.h"

TMainForm* MainForm = nullptr;
std::optional<TComScope> gMainThreadCom;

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

// What the figure folder holds until the user has chosen one.
constexpr const wchar_t* kUnsetFigureFolder = L"<init>";

} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TDataModule(AOwner)
{
    // Reading the folder loads it. The editor's folder stays in memory: it is
    // stored only when the values are saved.
    if (StickDir->GetValue() == kUnsetFigureFolder)
        StickDir->SetValue(FromUtf8(body::DefaultFigureFolder()));
}

void TMainForm::ListFigures(std::vector<body::TPre>& Pres, const std::string& Folder)
{
    body::ListFigures(Pres, Folder);
}

bool TMainForm::HearPlayback()
{
    return !AudioSource || AudioSource->IntegerFromCurrentIndex() == kHearPlayback;
}

bool TMainForm::EveryMonitor()
{
    return !Monitors || Monitors->IntegerFromCurrentIndex() == kEveryMonitor;
}

bool TMainForm::SmoothDrawing()
{
    return !Drawing || Drawing->IntegerFromCurrentIndex() == kSmoothDrawing;
}

std::vector<std::string> TMainForm::LeftOutFigures()
{
    std::vector<std::string> names;
    if (LeftOut)
        for (const String& name : LeftOut->GetValue())
            names.push_back(ToUtf8(name));
    return names;
}
