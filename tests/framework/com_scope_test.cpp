// A thread's hold on COM: taken and let go with the scope, counted when nested, and
// usable without being held on a thread already in the other kind of apartment.
#include "framework/ComScope.h"

#include <doctest.h>

#include <thread>

namespace {

// Runs the checks on a fresh thread, which starts with no COM of its own.
template <class F> void OnFreshThread(F Checks)
{
    std::thread t(Checks);
    t.join();
}

// Whether COM is initialised on this thread now, found without changing that.
bool ComHeldHere()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr))
        CoUninitialize();
    return hr != S_OK;
}

} // namespace

TEST_CASE("a COM scope holds COM for its thread while it lasts, nested ones too")
{
    OnFreshThread([] {
        CHECK_FALSE(ComHeldHere());
        {
            TComScope outer;
            CHECK(outer.Result() == S_OK);
            CHECK(outer.Held());
            {
                TComScope inner;
                CHECK(inner.Result() == S_FALSE);
                CHECK(inner.Held());
            }
            // The inner scope gave back only its own reference.
            CHECK(ComHeldHere());
        }
        CHECK_FALSE(ComHeldHere());
    });
}

TEST_CASE("in the other kind of apartment a COM scope is usable but holds nothing")
{
    OnFreshThread([] {
        TComScope multi(COINIT_MULTITHREADED);
        REQUIRE(multi.Held());
        {
            TComScope single(COINIT_APARTMENTTHREADED);
            CHECK(single.Result() == RPC_E_CHANGED_MODE);
            CHECK_FALSE(single.Held());
            CHECK(single.Usable());
        }
        // Letting go of the refused scope left the thread's own hold in place.
        TComScope again(COINIT_MULTITHREADED);
        CHECK(again.Result() == S_FALSE);
    });
}
