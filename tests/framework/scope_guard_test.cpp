// Undo on the way out of a scope: on success, on failure, dismissed, and an undo that
// itself fails.
#include "framework/ScopeGuard.h"

#include <doctest.h>

#include <stdexcept>
#include <string>

TEST_CASE("a scope guard undoes on every way out unless dismissed")
{
    std::string log;
    {
        TScopeGuard g([&] { log += "undo;"; });
        log += "work;";
    }
    CHECK(log == "work;undo;");

    log.clear();
    CHECK_THROWS_WITH_AS(
        [&] {
            TScopeGuard g([&] { log += "undo;"; });
            throw std::runtime_error("work failed");
        }(),
        "work failed", std::runtime_error);
    CHECK(log == "undo;");

    log.clear();
    {
        TScopeGuard g([&] { log += "undo;"; });
        g.Dismiss();
    }
    CHECK(log.empty());
}

TEST_CASE("a failing undo is reported, unless another failure is already on its way out")
{
    auto failingUndo = [] { throw std::logic_error("undo failed"); };
    CHECK_THROWS_WITH_AS([&] { TScopeGuard g(failingUndo); }(), "undo failed", std::logic_error);
    // The first failure is the one the caller hears of, and the program goes on.
    CHECK_THROWS_WITH_AS(
        [&] {
            TScopeGuard g(failingUndo);
            throw std::runtime_error("work failed");
        }(),
        "work failed", std::runtime_error);
}
