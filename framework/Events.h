// Method-pointer events and small value sets shared by the whole framework.
#pragma once

// The framework is Win32 only; every unit sees the same API macros
// (RegisterClass, MessageBox, TextOut...), so member names match everywhere.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

using String = std::wstring;

class TObject;

// A closure over an object and one of its methods, or over any callable. Two
// closures made from the same object and method compare equal, which is what
// unhooking (UnhookMainWindow, removing a listener) needs; closures made from
// lambdas only equal themselves by copy.
template <class Sig> class TClosure;

template <class R, class... A> class TClosure<R(A...)> {
public:
    TClosure() = default;
    TClosure(std::nullptr_t) { }

    template <class T, class M>
    TClosure(T* object, M T::*method)
        : FFn([object, method](A... args) -> R { return (object->*method)(std::forward<A>(args)...); }),
          FObject(object)
    {
        static_assert(sizeof(method) <= sizeof(FCode), "method pointer too large");
        std::memcpy(FCode.data(), &method, sizeof(method));
    }

    template <class F>
    requires(
        std::is_invocable_r_v<R, F&,
            A...> && !std::is_same_v<std::decay_t<F>, TClosure> && !std::is_same_v<std::decay_t<F>, std::nullptr_t>)
        TClosure(F f)
        : FFn(std::move(f))
    {
    }

    explicit operator bool() const { return static_cast<bool>(FFn); }
    R operator()(A... args) const { return FFn(std::forward<A>(args)...); }

    bool operator==(const TClosure& other) const
    {
        return FObject != nullptr && FObject == other.FObject && FCode == other.FCode;
    }
    bool operator==(std::nullptr_t) const { return !FFn; }

    // The object a method closure is bound to (null for other callables).
    const void* Object() const { return FObject; }

private:
    std::function<R(A...)> FFn;
    const void* FObject = nullptr;
    std::array<char, 16> FCode{};
};

using TNotifyEvent = TClosure<void(TObject* Sender)>;
using TCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;

// A set of members of an enumeration whose ordinals lie in 0..63. Bit n holds
// ordinal n, so Bits() is the usual packed form of small sets.
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members)
    {
        for (E e : members)
            FBits |= Bit(e);
    }
    static constexpr TSet FromBits(std::uint64_t bits)
    {
        TSet s;
        s.FBits = bits;
        return s;
    }

    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint64_t Bits() const { return FBits; }

    constexpr TSet& operator<<(E e)
    {
        FBits |= Bit(e);
        return *this;
    }
    constexpr TSet& operator>>(E e)
    {
        FBits &= ~Bit(e);
        return *this;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
    std::uint64_t FBits = 0;
};
