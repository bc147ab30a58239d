/*
 * The class tables name the properties and methods that form text may use, and the probes write
 * what happens to them into gLog as strings such as "P1.Count" or "loaded P1". Count and Peer go
 * through setters that leave an entry, while properties bound straight to a field are set
 * silently. SetName, Loaded and Notification call the base first, so an exception there leaves no
 * entry. RegisterProbeClasses has to run before text that names these classes is loaded.
 */
#include "tests/framework/probe.h"

std::vector<std::wstring> gLog;

namespace {
const TEnumInfo ProbeModeInfo{{L"pmIdle", L"pmBusy", L"pmDone"}};
const TEnumInfo ProbeOptionInfo{{L"poFast", L"poLoud", L"poSafe"}};
} // namespace

KV_CLASS_IMPL(TProbeSub)
{
    return {IntProp<TProbeSub>(L"Channels", &TProbeSub::Channels),
        StrProp<TProbeSub>(L"Caption", &TProbeSub::Caption)};
}

KV_CLASS_IMPL(TProbeItem)
{
    return {StrProp<TProbeItem>(L"Caption", &TProbeItem::SetCaption)};
}

void TProbeItem::SetCaption(const String& v)
{
    Caption = v;
    Changed(false);
}

KV_CLASS_IMPL(TProbeRanges)
{
    return {};
}

KV_CLASS_IMPL(TProbe)
{
    return {IntProp<TProbe>(L"Count", &TProbe::SetCount), RealProp<TProbe>(L"Ratio", &TProbe::Ratio),
        StrProp<TProbe>(L"Label", &TProbe::Label), BoolProp<TProbe>(L"Flag", &TProbe::Flag),
        EnumProp<TProbe, TProbeMode>(L"Mode", ProbeModeInfo, &TProbe::Mode),
        SetOfProp<TProbe, TProbeOption>(L"Options", ProbeOptionInfo, &TProbe::Options),
        ColorProp<TProbe>(L"Colour", &TProbe::Colour), RefProp<TProbe, TProbe>(L"Peer", &TProbe::SetPeer),
        EventProp<TProbe>(L"OnPing", &TProbe::OnPing), ObjectProp<TProbe>(L"Items", &TProbe::Items),
        ObjectProp<TProbe>(L"Ranges", &TProbe::Ranges), ObjectProp<TProbe>(L"Sub", &TProbe::Sub)};
}

TProbe::TProbe(TComponent* AOwner) : TComponent(AOwner)
{
    gLog.push_back(L"create");
}

TProbe::~TProbe()
{
    gLog.push_back(L"destroy " + Name());
}

void TProbe::SetName(const String& NewName)
{
    TComponent::SetName(NewName);
    gLog.push_back(L"name " + NewName);
}

void TProbe::SetCount(int v)
{
    Count = v;
    gLog.push_back(Name() + L".Count");
}

void TProbe::SetPeer(TProbe* p)
{
    Peer = p;
    gLog.push_back(Name() + L".Peer=" + (p ? p->Name() : L"nil"));
}

void TProbe::Loaded()
{
    TComponent::Loaded();
    gLog.push_back(L"loaded " + Name());
}

void TProbe::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    Heard.push_back((Operation == opRemove ? L"-" : L"+") + AComponent->Name());
    // Peer is a plain pointer, so it is dropped here before the removed component is gone.
    if (Operation == opRemove && AComponent == Peer)
        Peer = nullptr;
}

KV_CLASS_IMPL(TProbeHost)
{
    return {};
}

void TProbeHost::Loaded()
{
    TComponent::Loaded();
    // Null when there is no such child or it is not a TProbe.
    Controller = dynamic_cast<TProbe*>(FindComponent(L"Controller1"));
    gLog.push_back(L"loaded " + Name());
}

KV_CLASS_IMPL(TModuleA)
{
    return {};
}

KV_CLASS_IMPL(TModuleB)
{
    // Declared so that text can bind an event to it by name, as Q1's OnPing does.
    return {MethodDecl<TModuleB>(L"Ping", &TModuleB::Ping)};
}

void TModuleB::Ping(TObject*)
{
    ++Pings;
}

void RegisterProbeClasses()
{
    // TProbeItem and TProbeRanges are left out: the ranges are a member of the probe and make
    // their own items, so text never names either class.
    RegisterClasses({TProbe::StaticClass(), TProbeSub::StaticClass(), TProbeHost::StaticClass(),
        TModuleA::StaticClass(), TModuleB::StaticClass()});
}
