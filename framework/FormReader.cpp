/*
 * Fills an existing root component from a form resource: finds the resource's text, has it parsed,
 * and creates, names, parents and sets up the components it describes. ReadComponentText parses
 * and passes the tree to ReadComponent, which runs a fresh TLoader. The loader walks the tree
 * depth first, converting each value to what the property's setter takes, and puts off references
 * between components until the whole tree exists. Loaded is called last. Failures surface as
 * EReadError with the resource and line. The module list lets a resource refer to components of
 * other registered roots by name.
 */
#include "framework/FormReader.h"

#include "framework/Collection.h"
#include "framework/Control.h"
#include "framework/Form.h"
#include "framework/Graphics.h"
#include "framework/ScopeGuard.h"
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
    // Reached only when the name is no cursor. The name's index in ModalResultInfo is itself the
    // value.
    int mr = ModalResultInfo.IndexOf(ident);
    if (mr >= 0) {
        value = mr;
        return true;
    }
    return false;
}

// The list holds plain pointers and owns nothing; a root has to be taken out with UnregisterModule
// before it is destroyed, since FindModule asks each entry for its name.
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
        // The resource may name the root's class or any ancestor, so a derived form can load the
        // resource written for its base class.
        for (TClass c = FRootClass; c; c = c->Parent)
            if (SameText(c->Name, o.ClassName))
                classOk = true;
        if (!classOk)
            throw EReadError(FRes, o.Line, String(),
                L"the form's class is " + String(FRootClass->Name) + L", not " + o.ClassName);
        // The order of the steps from here on matters: the root is marked as loading before its
        // first property is set, its properties come before its children, and references wait
        // until every component has been created and named.
        FRoot->SetLoadingState(true);
        FCreated.push_back(FRoot);
        SetRootName(o);
        AssignAll(FRoot, o.Properties);
        for (const TResObject& child : o.Children)
            ReadChild(FRoot, child);
        // Only now can a reference to a component that stands further down in the resource be
        // found.
        for (const TFixup& f : FFixups)
            Resolve(f);
        // A loop of its own, so that the loading state is off for all components before the first
        // Loaded runs and may look at its neighbours.
        for (TComponent* c : FCreated)
            c->SetLoadingState(false);
        // FCreated starts with the root and has each parent ahead of its children, so Loaded runs
        // in that order.
        for (TComponent* c : FCreated)
            c->Loaded();
    }

private:
    // A reference waiting for Resolve. Target is the object that holds the property itself, which
    // may be a nested object or a collection item, and it must stay alive until then. Path and
    // Line serve the error message.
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
        // Finding the root itself under the name does not count as a clash, so it keeps its name.
        // If Main and Main_1 are both taken by others, the loop ends with Main_2. Without an owner
        // the name is used as written.
        if (TComponent* owner = FRoot->Owner())
            for (int n = 1; owner->FindComponent(name) && owner->FindComponent(name) != FRoot; ++n)
                name = o.Name + L"_" + IntToStr(n);
        Wrap(o.Line, String(), [&] { FRoot->SetName(name); });
    }

    template <class F> void Wrap(int line, const String& prop, F f)
    {
        // Runs f and gives its exceptions the place in the resource, which setters and
        // constructors do not know.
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
        // The owner and the visual parent are separate: the parent may name an owner for its
        // children, and otherwise the root owns them, however deep they are nested.
        TComponent* owner = parent->GetChildOwner();
        if (!owner)
            owner = FRoot;
        TComponent* c = nullptr;
        Wrap(o.Line, String(), [&] { c = cls->NewInstance(owner); });
        // Done before the name, parent and properties are set, so that the component is already in
        // its loading state when those setters run. Being in FCreated is what gets the state
        // cleared and Loaded called at the end.
        c->SetLoadingState(true);
        FCreated.push_back(c);
        Wrap(o.Line, String(), [&] { c->SetName(o.Name); });
        if (c->HasParent())
            Wrap(o.Line, String(), [&] { c->SetParentComponent(parent); });
        // The parent is set before the properties, and the properties before the children, so each
        // child joins a parent whose own values, apart from references, are in place.
        AssignAll(c, o.Properties);
        for (const TResObject& child : o.Children)
            ReadChild(c, child);
    }

    void AssignAll(TPersistent* obj, const std::vector<TResProperty>& props)
    {
        for (const TResProperty& p : props)
            Assign(obj, p);
    }

    [[noreturn]] void Fail(const TResProperty& p, const String& detail)
    {
        throw EReadError(FRes, p.Line, p.Path, detail);
    }

    void Assign(TPersistent* obj, const TResProperty& p)
    {
        TPersistent* target = obj;
        const TPropInfo* info = FindProperty(target, p);
        switch (info->Kind) {
            case pkReference:
                AssignReference(target, info, p);
                return;
            case pkObject:
                AssignObject(target, info, p);
                return;
            default: {
                // Converted before the setter is called, so a value of the wrong kind never
                // reaches it. Convert raises EReadError with the place by itself and needs no
                // Wrap.
                const TPropArg a = Convert(info, p);
                Wrap(p.Line, p.Path, [&] { info->Set(target, a); });
                return;
            }
        }
    }

    // Walks through nested objects (A.B.C = value) from target to the object that holds
    // the last name; returns that name's property.
    const TPropInfo* FindProperty(TPersistent*& target, const TResProperty& p)
    {
        // For Font.Name the first turn finds Font, moves target to the object it returns and sets
        // start to 5; the second finds Name and returns its property. As target is a reference,
        // the caller then sets the property on the nested object.
        size_t start = 0;
        while (true) {
            size_t dot = p.Path.find(L'.', start);
            String part = p.Path.substr(start, dot == String::npos ? String::npos : dot - start);
            const TPropInfo* info = target->ClassType()->FindProperty(part);
            // Published methods are found by the same lookup but cannot be assigned to; they only
            // serve as handlers in BindEvent.
            if (!info || info->Kind == pkMethod)
                Fail(p, L"unknown property " + part + L" of " + target->ClassName());
            if (dot == String::npos)
                return info;
            // Only names before a dot must be objects; the last one may be of any kind but a
            // method.
            if (info->Kind != pkObject)
                Fail(p, part + L" is not an object");
            TPersistent* next = nullptr;
            Wrap(p.Line, p.Path, [&] { next = info->Get(target); });
            if (!next)
                Fail(p, part + L" is empty");
            target = next;
            start = dot + 1;
        }
    }

    // The resource's value as the setter of a plain property takes it.
    TPropArg Convert(const TPropInfo* info, const TResProperty& p)
    {
        const TResValue& v = p.Value;
        TPropArg a;
        // Does not return, since Fail throws; the cases below rely on that and go on without a
        // value check.
        auto needs = [&](const wchar_t* what) { Fail(p, String(L"expected ") + what); };
        switch (info->Kind) {
            case pkInteger:
                if (v.Kind == TResValue::rvInteger)
                    a.Int = v.Int;
                else if (v.Kind != TResValue::rvIdent || !IdentToInt(v.Text, a.Int))
                    needs(L"an integer");
                // Spans signed and unsigned 32-bit values together: both -1 and 0xFFFFFFFF
                // (4294967295) pass, 4294967296 does not.
                if (a.Int < INT32_MIN || a.Int > static_cast<long long>(UINT32_MAX))
                    Fail(p, L"integer out of range");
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
                // A whole number is accepted for a real property, so 2 becomes 2.0; the reverse,
                // 2.0 for an integer property, is refused above.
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
            case pkEnum:
            case pkSet:
                a.Int = ConvertMembers(info, p);
                break;
            case pkColor: {
                TColor c;
                if (v.Kind == TResValue::rvInteger)
                    a.Int = v.Int;
                else if (v.Kind == TResValue::rvIdent && IdentToColor(v.Text, c))
                    a.Int = c;
                else
                    Fail(p, L"'" + v.Text + L"' is not a colour");
                break;
            }
            case pkEvent:
                a.Event = BindEvent(info, p);
                break;
            default:
                Fail(p, L"not a property");
        }
        return a;
    }

    // An enumeration's ordinal (a member's name or a number), or a set's bits.
    long long ConvertMembers(const TPropInfo* info, const TResProperty& p)
    {
        const TResValue& v = p.Value;
        if (info->Kind == pkEnum) {
            if (v.Kind == TResValue::rvInteger)
                return v.Int;
            int i = v.Kind == TResValue::rvIdent ? info->Enum->IndexOf(v.Text) : -1;
            if (i < 0)
                Fail(p, L"'" + v.Text + L"' is not a member");
            return i;
        }
        if (v.Kind != TResValue::rvSet)
            Fail(p, L"expected a set [a, b]");
        // Each member sets the bit of its index: members 0 and 2 give 1 + 4 = 5. Naming a member
        // twice changes nothing, and [] gives 0.
        unsigned long long bits = 0;
        for (const String& m : v.Items) {
            int i = info->Enum->IndexOf(m);
            if (i < 0)
                Fail(p, L"'" + m + L"' is not a member");
            bits |= 1ull << i;
        }
        return static_cast<long long>(bits);
    }

    // The root's published method of that name, which must take the event's parameters.
    std::any BindEvent(const TPropInfo* info, const TResProperty& p)
    {
        const TResValue& v = p.Value;
        if (v.Kind != TResValue::rvIdent)
            Fail(p, L"expected a method name");
        // Handlers are looked up in the root's class, not in that of the component that has the
        // event, and are bound to the root.
        const TPropInfo* m = FRootClass->FindProperty(v.Text);
        if (!m || m->Kind != pkMethod)
            Fail(p, L"no published method " + v.Text + L" in " + FRootClass->Name);
        // The types have to be equal, because the handler travels in a std::any, which gives up
        // its content only as the exact type it holds.
        if (*m->EventType != *info->EventType)
            Fail(p, L"the parameters of " + v.Text + L" are not those of " + info->Name);
        return m->Bind(FRoot);
    }

    // A component's name, resolved once the whole module is loaded; nil at once.
    void AssignReference(TPersistent* target, const TPropInfo* info, const TResProperty& p)
    {
        const TResValue& v = p.Value;
        if (v.Kind != TResValue::rvIdent)
            Fail(p, L"expected a component name");
        // nil needs no lookup and is set at once with an empty argument; any other name is only
        // noted here, and Resolve reports it if it cannot be found.
        if (!SameText(v.Text, L"nil"))
            FFixups.push_back({target, info, v.Text, p.Path, p.Line});
        else
            Wrap(p.Line, p.Path, [&] { info->Set(target, TPropArg{}); });
    }

    // A nested object takes a list of strings or a collection of items.
    void AssignObject(TPersistent* target, const TPropInfo* info, const TResProperty& p)
    {
        const TResValue& v = p.Value;
        TPersistent* sub = nullptr;
        Wrap(p.Line, p.Path, [&] { sub = info->Get(target); });
        if (v.Kind == TResValue::rvList) {
            // The cast also gives null when the property returned no object, so that case ends in
            // the same error.
            auto* list = dynamic_cast<TStrings*>(sub);
            if (!list)
                Fail(p, L"not a string list");
            Wrap(p.Line, p.Path, [&] {
                list->BeginUpdate();
                TScopeGuard endUpdate([list] { list->EndUpdate(); });
                // The resource's strings replace what the list held before, for example from a
                // constructor; () leaves it empty.
                list->Clear();
                for (const String& s : v.Items)
                    list->Add(s);
            });
            return;
        }
        if (v.Kind == TResValue::rvCollection) {
            auto* coll = dynamic_cast<TCollection*>(sub);
            if (!coll)
                Fail(p, L"not a collection");
            Wrap(p.Line, p.Path, [&] {
                coll->BeginUpdate();
                // A failing item must not leave the collection deaf to later changes.
                TScopeGuard endUpdate([coll] { coll->EndUpdate(); });
                coll->Clear();
                for (const auto& e : v.Elements) {
                    TCollectionItem* item = nullptr;
                    // The inner Wrap reports a failing Add with the item's line instead of the
                    // line where the property starts.
                    Wrap(e.Line, p.Path, [&] { item = coll->Add(); });
                    // Items go through the same path as components, so they may hold nested
                    // objects, further collections and references.
                    AssignAll(item, e.Properties);
                }
            });
            return;
        }
        Fail(p, L"an object is set through its properties (" + p.Path + L".Name = ...)");
    }

    void Resolve(const TFixup& f)
    {
        TComponent* found = nullptr;
        size_t dot = f.Name.find(L'.');
        if (dot == String::npos) {
            // A plain name is tried as the root, then as one of its components, then as a
            // registered module, so a component hides a module of the same name. The root is
            // compared directly and need not be registered while it loads.
            found = SameText(f.Name, FRoot->Name()) ? FRoot : FRoot->FindComponent(f.Name);
            if (!found)
                found = FindModule(f.Name);
        } else {
            // Data.Table1 is the component Table1 of the module Data. Only the first dot splits;
            // whatever follows it goes to FindComponent in one piece.
            String moduleName = f.Name.substr(0, dot);
            TComponent* module = SameText(moduleName, FRoot->Name()) ? FRoot : FindModule(moduleName);
            if (module)
                found = module->FindComponent(f.Name.substr(dot + 1));
        }
        if (!found)
            throw EReadError(FRes, f.Line, f.Path, L"unresolved reference " + f.Name);
        // Checked here because the setter receives just a TComponent; a property without RefClass
        // takes any component.
        if (f.Prop->RefClass && !found->InheritsFrom(f.Prop->RefClass))
            throw EReadError(FRes, f.Line, f.Path,
                f.Name + L" is a " + found->ClassName() + L", not a " + f.Prop->RefClass->Name);
        TPropArg a;
        a.Ref = found;
        Wrap(f.Line, f.Path, [&] { f.Prop->Set(f.Target, a); });
    }

    TComponent* FRoot;
    // Handed in instead of being asked of FRoot, because a root that loads in its base constructor
    // is not yet of its derived class, whose published methods the events need.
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
    // Without a Module the executable's own resources are searched. Text is changed only on
    // success, so a caller can try one name after another.
    HMODULE m = Module ? Module : GetModuleHandleW(nullptr);
    HRSRC r = FindResourceW(m, Name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!r)
        return false;
    HGLOBAL g = LoadResource(m, r);
    DWORD size = SizeofResource(m, r);
    const char* data = g ? static_cast<const char*>(LockResource(g)) : nullptr;
    if (!data)
        return false;
    // The size is given explicitly because resource data need not end in a zero. The bytes are
    // copied, and memory from LockResource needs no release.
    std::string bytes(data, size);
    // Drops a UTF-8 byte order mark before the conversion.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    Text = FromUtf8(bytes);
    return true;
}

void RegisterModule(TComponent* Root)
{
    auto& m = Modules();
    // Registering the same root again keeps a single entry, in its first place.
    if (std::find(m.begin(), m.end(), Root) == m.end())
        m.push_back(Root);
}

void UnregisterModule(TComponent* Root)
{
    auto& m = Modules();
    // A root that was never registered is simply not found, and the list stays as it is.
    m.erase(std::remove(m.begin(), m.end(), Root), m.end());
}

TComponent* FindModule(const String& Name)
{
    // With equal names the module registered first is returned.
    for (TComponent* c : Modules())
        if (SameText(c->Name(), Name))
            return c;
    return nullptr;
}
