/*
 * Finds classes and their published properties by name, ignoring case, and makes components from
 * class descriptions. A description links to its parent's, and the searches for ancestors and
 * properties climb that chain. Registered classes stand in one map, and a per-thread slot carries
 * the class being made from its allocator to the component constructor.
 */
#include "framework/Object.h"

#include "framework/Component.h"
#include "framework/SysUtils.h"

#include <map>

int TEnumInfo::IndexOf(const String& name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], name))
            return static_cast<int>(i);
    return -1;
}

TClass TObject::StaticClass()
{
    static const TClassInfo info{L"TObject", nullptr, nullptr, &TObject::PublishedProperties};
    return &info;
}

bool TClassInfo::InheritsFrom(TClass ancestor) const
{
    for (TClass c = this; c; c = c->Parent)
        if (c == ancestor)
            return true;
    return false;
}

const std::vector<TPropInfo>& TClassInfo::Properties() const
{
    // The table is built on first use, once even if several threads ask together. It doesn't
    // change afterwards, so the pointers FindProperty returns stay valid.
    std::call_once(FOnce, [this] { FProps = DeclareProperties(); });
    return FProps;
}

const TPropInfo* TClassInfo::FindProperty(const String& name) const
{
    // The nearest class is searched first, so a property declared again in a descendant hides its
    // ancestor's.
    for (TClass c = this; c; c = c->Parent)
        for (const TPropInfo& p : c->Properties())
            if (SameText(p.Name, name))
                return &p;
    return nullptr;
}

TComponent* TClassInfo::NewInstance(TComponent* AOwner) const
{
    if (!Create)
        throw EComponentError(String(L"Class ") + Name + L" cannot be constructed with an owner");
    return Create(AOwner);
}

namespace {
struct TRegistry {
    std::map<String, TClass> byName; // upper-cased names
};
TRegistry& Registry()
{
    // Made at the first call, so it is ready even for registrations that run during static
    // initialization.
    static TRegistry r;
    return r;
}
thread_local TClass gNewClass = nullptr;
} // namespace

void RegisterClass(TClass cls)
{
    Registry().byName[UpperCase(cls->Name)] = cls;
}

void RegisterClasses(std::initializer_list<TClass> classes)
{
    for (TClass c : classes)
        RegisterClass(c);
}

void UnRegisterClass(TClass cls)
{
    auto& m = Registry().byName;
    auto it = m.find(UpperCase(cls->Name));
    // If another class has since taken the name, its entry stays.
    if (it != m.end() && it->second == cls)
        m.erase(it);
}

TClass GetClass(const String& name)
{
    auto& m = Registry().byName;
    auto it = m.find(UpperCase(name));
    return it == m.end() ? nullptr : it->second;
}

TClass FindClass(const String& name)
{
    TClass c = GetClass(name);
    if (!c)
        throw EClassNotFound(L"Class " + name + L" not found");
    return c;
}

namespace kv_detail {
void NoteNewComponentClass(TClass cls)
{
    gNewClass = cls;
}
TClass TakeNewComponentClass()
{
    TClass c = gNewClass;
    // The slot is emptied so that a later component made without this allocator doesn't take a
    // stale class.
    gNewClass = nullptr;
    return c;
}
} // namespace kv_detail

const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName)
{
    return Instance ? Instance->ClassType()->FindProperty(PropName) : nullptr;
}

bool SetStrProp(TPersistent* Instance, const String& PropName, const String& Value)
{
    const TPropInfo* p = GetPropInfo(Instance, PropName);
    if (!p || p->Kind != pkString)
        return false;
    TPropArg a;
    a.Text = Value;
    p->Set(Instance, a);
    return true;
}
