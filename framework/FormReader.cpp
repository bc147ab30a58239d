#include "framework/FormReader.h"

#include "framework/Collection.h"
#include "framework/Control.h"
#include "framework/Form.h"
#include "framework/Graphics.h"
#include "framework/Strings.h"
#include "framework/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

// Named integer constants a property of integer kind also accepts.
bool IdentToInt(const String& ident, long long& value)
{
    TCursor cur;
    if (IdentToCursor(ident, cur)) {
        value = cur;
        return true;
    }
    int mr = ModalResultInfo.IndexOf(ident);
    if (mr >= 0) {
        value = mr;
        return true;
    }
    return false;
}

std::vector<TComponent*>& Modules()
{
    static auto* modules = new std::vector<TComponent*>(); // outlives every static destructor
    return *modules;
}

// ---- loading -----------------------------------------------------------------------

class TLoader {
public:
    TLoader(TComponent* root, TClass rootClass, const String& res)
        : FRoot(root), FRootClass(rootClass), FRes(res)
    {
    }

    void Load(const TResObject& o)
    {
        bool classOk = false;
        for (TClass c = FRootClass; c; c = c->Parent)
            if (SameText(c->Name, o.ClassName))
                classOk = true;
        if (!classOk)
            throw EReadError(FRes, o.Line, String(),
                L"the form's class is " + String(FRootClass->Name) + L", not " + o.ClassName);
        FRoot->SetLoadingState(true);
        FCreated.push_back(FRoot);
        SetRootName(o);
        AssignAll(FRoot, o.Properties);
        for (const TResObject& child : o.Children)
            ReadChild(FRoot, child);
        for (const TFixup& f : FFixups)
            Resolve(f);
        for (TComponent* c : FCreated)
            c->SetLoadingState(false);
        for (TComponent* c : FCreated)
            c->Loaded();
    }

private:
    struct TFixup {
        TPersistent* Target;
        const TPropInfo* Prop;
        String Name;
        String Path;
        int Line;
    };

    void SetRootName(const TResObject& o)
    {
        // A second instance of a form under the same owner gets Name_1, Name_2...
        String name = o.Name;
        if (TComponent* owner = FRoot->Owner())
            for (int n = 1; owner->FindComponent(name) && owner->FindComponent(name) != FRoot; ++n)
                name = o.Name + L"_" + IntToStr(n);
        Wrap(o.Line, String(), [&] { FRoot->SetName(name); });
    }

    template <class F> void Wrap(int line, const String& prop, F f)
    {
        try {
            f();
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(FRes, line, prop, e.Message());
        } catch (const std::exception& e) {
            throw EReadError(FRes, line, prop, FromUtf8(e.what()));
        }
    }

    void ReadChild(TComponent* parent, const TResObject& o)
    {
        TClass cls = GetClass(o.ClassName);
        if (!cls)
            throw EReadError(
                FRes, o.Line, String(), L"unknown class " + o.ClassName + L" (of " + o.Name + L")");
        if (!cls->Create)
            throw EReadError(FRes, o.Line, String(), L"class " + o.ClassName + L" is not a component");
        TComponent* owner = parent->GetChildOwner();
        if (!owner)
            owner = FRoot;
        TComponent* c = nullptr;
        Wrap(o.Line, String(), [&] { c = cls->NewInstance(owner); });
        c->SetLoadingState(true);
        FCreated.push_back(c);
        Wrap(o.Line, String(), [&] { c->SetName(o.Name); });
        if (c->HasParent())
            Wrap(o.Line, String(), [&] { c->SetParentComponent(parent); });
        AssignAll(c, o.Properties);
        for (const TResObject& child : o.Children)
            ReadChild(c, child);
    }

    void AssignAll(TPersistent* obj, const std::vector<TResProperty>& props)
    {
        for (const TResProperty& p : props)
            Assign(obj, p);
    }

    void Assign(TPersistent* obj, const TResProperty& p)
    {
        auto fail = [&](const String& detail) -> void { throw EReadError(FRes, p.Line, p.Path, detail); };
        // Walk through nested objects: A.B.C = value.
        TPersistent* target = obj;
        size_t start = 0;
        const TPropInfo* info = nullptr;
        while (true) {
            size_t dot = p.Path.find(L'.', start);
            String part = p.Path.substr(start, dot == String::npos ? String::npos : dot - start);
            info = target->ClassType()->FindProperty(part);
            if (!info || info->Kind == pkMethod)
                fail(L"unknown property " + part + L" of " + target->ClassName());
            if (dot == String::npos)
                break;
            if (info->Kind != pkObject)
                fail(part + L" is not an object");
            TPersistent* next = nullptr;
            Wrap(p.Line, p.Path, [&] { next = info->Get(target); });
            if (!next)
                fail(part + L" is empty");
            target = next;
            start = dot + 1;
        }
        const TResValue& v = p.Value;
        TPropArg a;
        auto needs = [&](const wchar_t* what) { fail(String(L"expected ") + what); };
        switch (info->Kind) {
            case pkInteger:
                if (v.Kind == TResValue::rvInteger)
                    a.Int = v.Int;
                else if (v.Kind == TResValue::rvIdent && IdentToInt(v.Text, a.Int)) {
                } else
                    needs(L"an integer");
                if (a.Int < INT32_MIN || a.Int > static_cast<long long>(UINT32_MAX))
                    fail(L"integer out of range");
                break;
            case pkBool:
                if (v.Kind == TResValue::rvIdent && SameText(v.Text, L"true"))
                    a.Int = 1;
                else if (v.Kind == TResValue::rvIdent && SameText(v.Text, L"false"))
                    a.Int = 0;
                else
                    needs(L"true or false");
                break;
            case pkReal:
                if (v.Kind == TResValue::rvReal)
                    a.Real = v.Real;
                else if (v.Kind == TResValue::rvInteger)
                    a.Real = static_cast<double>(v.Int);
                else
                    needs(L"a number");
                break;
            case pkString:
                if (v.Kind != TResValue::rvString)
                    needs(L"a string");
                a.Text = v.Text;
                break;
            case pkEnum: {
                if (v.Kind == TResValue::rvInteger) {
                    a.Int = v.Int;
                    break;
                }
                int i = v.Kind == TResValue::rvIdent ? info->Enum->IndexOf(v.Text) : -1;
                if (i < 0)
                    fail(L"'" + v.Text + L"' is not a member");
                a.Int = i;
                break;
            }
            case pkSet: {
                if (v.Kind != TResValue::rvSet)
                    needs(L"a set [a, b]");
                unsigned long long bits = 0;
                for (const String& m : v.Items) {
                    int i = info->Enum->IndexOf(m);
                    if (i < 0)
                        fail(L"'" + m + L"' is not a member");
                    bits |= 1ull << i;
                }
                a.Int = static_cast<long long>(bits);
                break;
            }
            case pkColor: {
                TColor c;
                if (v.Kind == TResValue::rvInteger)
                    a.Int = v.Int;
                else if (v.Kind == TResValue::rvIdent && IdentToColor(v.Text, c))
                    a.Int = c;
                else
                    fail(L"'" + v.Text + L"' is not a colour");
                break;
            }
            case pkReference:
                if (v.Kind != TResValue::rvIdent)
                    needs(L"a component name");
                if (!SameText(v.Text, L"nil"))
                    FFixups.push_back({target, info, v.Text, p.Path, p.Line});
                else
                    Wrap(p.Line, p.Path, [&] { info->Set(target, a); });
                return;
            case pkEvent: {
                if (v.Kind != TResValue::rvIdent)
                    needs(L"a method name");
                const TPropInfo* m = FRootClass->FindProperty(v.Text);
                if (!m || m->Kind != pkMethod)
                    fail(L"no published method " + v.Text + L" in " + FRootClass->Name);
                a.Event = m->Bind(FRoot);
                break;
            }
            case pkObject: {
                TPersistent* sub = nullptr;
                Wrap(p.Line, p.Path, [&] { sub = info->Get(target); });
                if (v.Kind == TResValue::rvList) {
                    auto* list = dynamic_cast<TStrings*>(sub);
                    if (!list)
                        fail(L"not a string list");
                    Wrap(p.Line, p.Path, [&] {
                        list->BeginUpdate();
                        list->Clear();
                        for (const String& s : v.Items)
                            list->Add(s);
                        list->EndUpdate();
                    });
                    return;
                }
                if (v.Kind == TResValue::rvCollection) {
                    auto* coll = dynamic_cast<TCollection*>(sub);
                    if (!coll)
                        fail(L"not a collection");
                    coll->BeginUpdate();
                    Wrap(p.Line, p.Path, [&] { coll->Clear(); });
                    for (const auto& e : v.Elements) {
                        TCollectionItem* item = nullptr;
                        Wrap(e.Line, p.Path, [&] { item = coll->Add(); });
                        AssignAll(item, e.Properties);
                    }
                    Wrap(p.Line, p.Path, [&] { coll->EndUpdate(); });
                    return;
                }
                fail(L"an object is set through its properties (" + p.Path + L".Name = ...)");
                return;
            }
            case pkMethod:
                fail(L"not a property");
                return;
        }
        Wrap(p.Line, p.Path, [&] { info->Set(target, a); });
    }

    void Resolve(const TFixup& f)
    {
        TComponent* found = nullptr;
        size_t dot = f.Name.find(L'.');
        if (dot == String::npos) {
            found = SameText(f.Name, FRoot->Name()) ? FRoot : FRoot->FindComponent(f.Name);
            if (!found)
                found = FindModule(f.Name);
        } else {
            String moduleName = f.Name.substr(0, dot);
            TComponent* module = SameText(moduleName, FRoot->Name()) ? FRoot : FindModule(moduleName);
            if (module)
                found = module->FindComponent(f.Name.substr(dot + 1));
        }
        if (!found)
            throw EReadError(FRes, f.Line, f.Path, L"unresolved reference " + f.Name);
        if (f.Prop->RefClass && !found->InheritsFrom(f.Prop->RefClass))
            throw EReadError(FRes, f.Line, f.Path,
                f.Name + L" is a " + found->ClassName() + L", not a " + f.Prop->RefClass->Name);
        TPropArg a;
        a.Ref = found;
        Wrap(f.Line, f.Path, [&] { f.Prop->Set(f.Target, a); });
    }

    TComponent* FRoot;
    TClass FRootClass;
    String FRes;
    std::vector<TComponent*> FCreated;
    std::vector<TFixup> FFixups;
};

} // namespace

void ReadComponent(TComponent* Root, TClass RootClass, const TResObject& Object, const String& Resource)
{
    TLoader(Root, RootClass, Resource).Load(Object);
}

void ReadComponentText(TComponent* Root, TClass RootClass, const String& Text, const String& Resource)
{
    ReadComponent(Root, RootClass, ParseFormResource(Text, Resource), Resource);
}

bool FindFormResource(const String& Name, String& Text, HINSTANCE Module)
{
    HMODULE m = Module ? Module : GetModuleHandleW(nullptr);
    HRSRC r = FindResourceW(m, Name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!r)
        return false;
    HGLOBAL g = LoadResource(m, r);
    DWORD size = SizeofResource(m, r);
    const char* data = g ? static_cast<const char*>(LockResource(g)) : nullptr;
    if (!data)
        return false;
    std::string bytes(data, size);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    Text = FromUtf8(bytes);
    return true;
}

void RegisterModule(TComponent* Root)
{
    auto& m = Modules();
    if (std::find(m.begin(), m.end(), Root) == m.end())
        m.push_back(Root);
}

void UnregisterModule(TComponent* Root)
{
    auto& m = Modules();
    m.erase(std::remove(m.begin(), m.end(), Root), m.end());
}

TComponent* FindModule(const String& Name)
{
    for (TComponent* c : Modules())
        if (SameText(c->Name(), Name))
            return c;
    return nullptr;
}
