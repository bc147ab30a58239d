// The root class, run-time class information, published properties and the
// class registry.
//
// Every framework class carries a TClassInfo: its name, its parent, a virtual
// constructor with an owner (for components) and the table of its published
// properties. A class gets one with KV_CLASS in its declaration and
// KV_CLASS_IMPL, followed by its property table, in its source:
//
//     class TThing : public TComponent {
//         KV_CLASS(TThing, TComponent)
//     public:
//         explicit TThing(TComponent* AOwner);
//         void SetCount(int v);
//     };
//
//     KV_CLASS_IMPL(TThing)
//     {
//         return {IntProp<TThing>(L"Count", &TThing::SetCount)};
//     }
//
// Form resources find classes by name in the registry (RegisterClass), so a
// class used in a form resource must be registered before the form is loaded.
#pragma once

#include "framework/Events.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <vector>

class TObject;
class TPersistent;
class TComponent;
struct TClassInfo;
using TClass = const TClassInfo*;

// Names of an enumeration's members in ordinal order, for enumeration and set
// properties in form resources.
struct TEnumInfo {
    std::vector<const wchar_t*> Names;
    int IndexOf(const String& name) const; // -1 when unknown
};

enum TPropKind {
    pkInteger,
    pkBool,
    pkReal,
    pkString,
    pkEnum,
    pkSet,
    pkColor,
    pkReference,
    pkEvent,
    pkObject, // a nested persistent object: its own properties follow a dot, or a list/collection value
    pkMethod  // not a property: a published method of a form, named by event properties
};

// A value converted from a form resource, handed to a property's setter.
struct TPropArg {
    long long Int = 0; // integers, booleans, enumeration ordinals, set bits, colours
    double Real = 0;
    String Text;
    TComponent* Ref = nullptr;
    std::any Event; // the event's own closure type (TNotifyEvent, or one with more parameters)
};

struct TPropInfo {
    TPropInfo(String AName, TPropKind AKind, const TEnumInfo* AEnum = nullptr)
        : Name(std::move(AName)), Kind(AKind), Enum(AEnum)
    {
    }
    String Name;
    TPropKind Kind = pkInteger;
    const TEnumInfo* Enum = nullptr;                        // pkEnum, pkSet
    TClass RefClass = nullptr;                              // pkReference: required class
    std::function<void(TPersistent*, const TPropArg&)> Set; // every kind but pkObject, pkMethod
    std::function<TPersistent*(TPersistent*)> Get;          // pkObject
    std::function<std::any(TPersistent*)> Bind;             // pkMethod: the method bound to a root
    const std::type_info* EventType = nullptr;              // pkEvent, pkMethod: the closure type
};

struct TClassInfo {
    TClassInfo(const wchar_t* AName, TClass AParent, TComponent* (*ACreate)(TComponent*),
        std::vector<TPropInfo> (*ADeclare)())
        : Name(AName), Parent(AParent), Create(ACreate), DeclareProperties(ADeclare)
    {
    }
    const wchar_t* Name;
    TClass Parent;
    TComponent* (*Create)(TComponent* AOwner); // null for classes that are not components
    std::vector<TPropInfo> (*DeclareProperties)();

    String ClassName() const { return Name; }
    bool InheritsFrom(TClass ancestor) const;
    // Searches this class and its ancestors.
    const TPropInfo* FindProperty(const String& name) const;
    // Virtual construction; raises EComponentError for a class without one.
    TComponent* NewInstance(TComponent* AOwner) const;

    const std::vector<TPropInfo>& Properties() const;

private:
    mutable std::once_flag FOnce;
    mutable std::vector<TPropInfo> FProps;
};

void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
TClass GetClass(const String& name);  // null when not registered
TClass FindClass(const String& name); // raises EClassNotFound when not registered

namespace kv_detail {
void NoteNewComponentClass(TClass cls);
TClass TakeNewComponentClass();

template <class T> TComponent* CreateInstance(TComponent* owner)
{
    return new T(owner);
}
template <class T> constexpr auto CreatorFor()
{
    if constexpr (T::kvIsComponent && std::is_constructible_v<T, TComponent*>)
        return &CreateInstance<T>;
    else
        return static_cast<TComponent* (*)(TComponent*)>(nullptr);
}
} // namespace kv_detail

// In a class declaration. Leaves the access at private.
//
// The class's own operator new also tells the next component constructor which
// class is being made. A form or data module loads its form resource inside its
// base constructor (TForm, TDataModule), before the derived constructors run, so
// that a derived constructor body finds every component read, assigned, resolved
// and Loaded. A base constructor cannot ask the object for its type (it is not yet
// of the derived class), but the allocator of the `new` expression runs first and
// knows the class statically: it records it in a per-thread slot, and the
// TComponent constructor takes it from there (TComponent::NewClass), so the base
// finds the resource named after the most derived class. Hence:
// - every form class declares KV_CLASS, or it is loaded with its parent's
//   resource;
// - forms are made with `new` (directly, or through a class's virtual
//   constructor); a form on the stack or in a container learns no class and
//   loads nothing;
// - no other component is constructed in the arguments of a form's `new`: its
//   allocator would take the slot first.
// FormResources.md ("How a form finds its resource") says the same at length.
#define KV_CLASS(Name, Parent)                                                                               \
public:                                                                                                      \
    using inherited = Parent;                                                                                \
    static TClass StaticClass();                                                                             \
    TClass ClassType() const override                                                                        \
    {                                                                                                        \
        return StaticClass();                                                                                \
    }                                                                                                        \
    static std::vector<TPropInfo> PublishedProperties();                                                     \
    static void* operator new(std::size_t size)                                                              \
    {                                                                                                        \
        if constexpr (Name::kvIsComponent)                                                                   \
            kv_detail::NoteNewComponentClass(StaticClass());                                                 \
        return ::operator new(size);                                                                         \
    }                                                                                                        \
    static void operator delete(void* p)                                                                     \
    {                                                                                                        \
        ::operator delete(p);                                                                                \
    }                                                                                                        \
                                                                                                             \
private:

// In the class's source, followed by the body of its property table.
#define KV_CLASS_IMPL(Name)                                                                                  \
    TClass Name::StaticClass()                                                                               \
    {                                                                                                        \
        static const TClassInfo info{L"" #Name, Name::inherited::StaticClass(),                              \
            kv_detail::CreatorFor<Name>(), &Name::PublishedProperties};                                      \
        return &info;                                                                                        \
    }                                                                                                        \
    std::vector<TPropInfo> Name::PublishedProperties()

class TObject {
public:
    static constexpr bool kvIsComponent = false;

    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }
    static std::vector<TPropInfo> PublishedProperties() { return {}; }

    String ClassName() const { return ClassType()->Name; }
    bool InheritsFrom(TClass cls) const { return ClassType()->InheritsFrom(cls); }
};

// ---- Property table builders ------------------------------------------------
// A setter is a member function taking the value, a pointer to a data member,
// or any callable taking (T&, value).

namespace kv_detail {
template <class T, class F, class V> void Assign(T& obj, F& f, V&& v)
{
    if constexpr (std::is_member_object_pointer_v<F>)
        obj.*f = std::forward<V>(v);
    else
        std::invoke(f, obj, std::forward<V>(v));
}
} // namespace kv_detail

template <class T, class F> TPropInfo IntProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkInteger};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, static_cast<int>(a.Int));
    };
    return p;
}

template <class T, class F> TPropInfo BoolProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkBool};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, a.Int != 0);
    };
    return p;
}

template <class T, class F> TPropInfo RealProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkReal};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, a.Real);
    };
    return p;
}

template <class T, class F> TPropInfo StrProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkString};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, a.Text);
    };
    return p;
}

template <class T, class E, class F> TPropInfo EnumProp(const wchar_t* name, const TEnumInfo& info, F setter)
{
    TPropInfo p{name, pkEnum, &info};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, static_cast<E>(a.Int));
    };
    return p;
}

template <class T, class E, class F> TPropInfo SetOfProp(const wchar_t* name, const TEnumInfo& info, F setter)
{
    TPropInfo p{name, pkSet, &info};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, TSet<E>::FromBits(static_cast<std::uint64_t>(a.Int)));
    };
    return p;
}

// Colours: clXxx names or numbers. The setter takes a TColor (an int).
template <class T, class F> TPropInfo ColorProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkColor};
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, static_cast<int>(a.Int));
    };
    return p;
}

// A reference to a component of class C (or a descendant), resolved after the
// whole module has loaded; "Other.Name" reaches into another loaded module.
template <class T, class C, class F> TPropInfo RefProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkReference};
    p.RefClass = C::StaticClass();
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, static_cast<C*>(a.Ref));
    };
    return p;
}

// An event, assigned the name of a published method of the form being loaded whose
// parameters are the event's (E, a plain notify event unless named).
template <class T, class E = TNotifyEvent, class F> TPropInfo EventProp(const wchar_t* name, F setter)
{
    TPropInfo p{name, pkEvent};
    p.EventType = &typeid(E);
    p.Set = [setter](TPersistent* o, const TPropArg& a) mutable {
        kv_detail::Assign(static_cast<T&>(*o), setter, std::any_cast<const E&>(a.Event));
    };
    return p;
}

// A nested object owned by T (a TPersistent, a TStrings, a TCollection).
template <class T, class F> TPropInfo ObjectProp(const wchar_t* name, F getter)
{
    TPropInfo p{name, pkObject};
    p.Get = [getter](TPersistent* o) mutable -> TPersistent* {
        if constexpr (std::is_member_object_pointer_v<F>)
            return static_cast<T&>(*o).*getter;
        else
            return std::invoke(getter, static_cast<T&>(*o));
    };
    return p;
}

// A published method of a form class, named by event properties in its resource;
// it fits the events whose parameters are its own.
template <class T, class M, class... A>
TPropInfo MethodDecl(const wchar_t* name, void (M::*method)(TObject*, A...))
{
    using TEvent = TClosure<void(TObject*, A...)>;
    TPropInfo p{name, pkMethod};
    p.EventType = &typeid(TEvent);
    p.Bind = [method](TPersistent* root) {
        return std::any(TEvent(static_cast<M*>(static_cast<T*>(root)), method));
    };
    return p;
}

// Sets a published text property by name at run time (as a controller writes
// into its viewer's "Caption" or "Text"). False when the object's class has no
// text property of that name.
bool SetStrProp(TPersistent* Instance, const String& PropName, const String& Value);
const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName);
