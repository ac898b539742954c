// ExceptionDescriber: every kind of caught exception gets its category and text, nested chains are
// followed to a bound, and nothing thrown while describing leaves the describer.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "framework/CapabilitiesExceptionImpl.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/ExceptionDescriber.h"
#include "framework/UnifiedExceptionImpl.h"

namespace {

using PlexaUnified::ExceptionDescriber;
using Category = ExceptionDescriber::Category;

// A framework exception whose accessors are plug-in code that fails.
struct ThrowingAccessors : PlexaUnified::UnifiedException {
    // One accessor throws a std::exception and the other an int, so both kinds of failure are met
    // while describing. The table expects the Framework category with both texts empty.
    std::string getMessage() const override { throw std::runtime_error("no message"); }
    std::string getInterfaceName() const override { throw 7; }
};

// A type that is both a std::exception and a framework exception: the framework view wins.
struct Both : std::runtime_error, PlexaUnified::UnifiedExceptionImpl {
    Both() : std::runtime_error("std view"), PlexaUnified::UnifiedExceptionImpl("framework view") {}
};

// Runs the thrower and keeps what it throws as an exception_ptr, which holds the exception beyond
// the handler. Null means that nothing was thrown, and the table test stops on that.
std::exception_ptr capture(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ExceptionDescriber, GivesEachKindOfExceptionItsCategoryAndText) {
    struct Row {
        const char* name;
        std::function<void()> thrower;
        Category category;
        std::string text;
        std::string interfaceName;
    };
    // The system_error row takes its expected text from an equal exception built here, because the
    // wording of what() is left to the library. The nested rows expect the outermost text first
    // and the category and interface name of the outermost exception.
    const Row rows[] = {
        {"runtime_error", [] { throw std::runtime_error("disk full"); }, Category::Standard,
         "disk full", ""},
        {"bad_alloc", [] { throw std::bad_alloc(); }, Category::Standard, "std::bad_alloc", ""},
        {"system_error",
         [] { throw std::system_error(std::make_error_code(std::errc::io_error), "read"); },
         Category::Standard,
         std::system_error(std::make_error_code(std::errc::io_error), "read").what(), ""},
        {"UnifiedExceptionImpl", [] { throw PlexaUnified::UnifiedExceptionImpl("gone"); },
         Category::Framework, "gone", "UnifiedException"},
        {"empty UnifiedExceptionImpl", [] { throw PlexaUnified::UnifiedExceptionImpl(); },
         Category::Framework, "UnifiedException", "UnifiedException"},
        {"DispatcherAccessExceptionImpl",
         [] { throw PlexaUnified::DispatcherAccessExceptionImpl("serviceList"); },
         Category::Framework,
         "An illegal attempt to access serviceList was made from a non dispatcher thread",
         "DispatcherAccessException"},
        {"CapabilitiesExceptionImpl",
         [] { throw PlexaUnified::CapabilitiesExceptionImpl("telephony"); }, Category::Framework,
         "Requested operation requires the telephony capability", "CapabilitiesException"},
        {"throwing accessors", [] { throw ThrowingAccessors(); }, Category::Framework, "", ""},
        {"both std and framework", [] { throw Both(); }, Category::Framework, "framework view",
         "UnifiedException"},
        {"int", [] { throw 42; }, Category::Unknown, "unknown exception", ""},
        {"string literal", [] { throw "text"; }, Category::Unknown, "unknown exception", ""},
        {"nested std in std",
         [] {
             try {
                 throw std::runtime_error("inner");
             } catch (...) {
                 // std::throw_with_nested() stores the exception being handled at that moment, so
                 // it has to be called inside the handler.
                 std::throw_with_nested(std::logic_error("outer"));
             }
         },
         Category::Standard, "outer; caused by: inner", ""},
        {"nested framework in std in framework",
         [] {
             try {
                 // The chain is built from the inside out, x, then middle, then top, but the
                 // description reads from top down to x. It crosses from a framework exception to
                 // a standard one and back, so each link must be classified anew.
                 try {
                     throw PlexaUnified::DispatcherAccessExceptionImpl("x");
                 } catch (...) {
                     std::throw_with_nested(std::runtime_error("middle"));
                 }
             } catch (...) {
                 std::throw_with_nested(PlexaUnified::UnifiedExceptionImpl("top"));
             }
         },
         Category::Framework,
         "top; caused by: middle; caused by: An illegal attempt to access x was made from a non "
         "dispatcher thread",
         "UnifiedException"},
        {"nested int",
         [] {
             try {
                 // An int carries no text and nothing nested, so it ends the chain as "unknown
                 // exception"; the category stays that of the outer runtime_error.
                 throw 1;
             } catch (...) {
                 std::throw_with_nested(std::runtime_error("outer"));
             }
         },
         Category::Standard, "outer; caused by: unknown exception", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::exception_ptr error = capture(row.thrower);
        // A null pointer here would mean that the row's thrower did not throw, and the checks
        // below would be about no exception at all.
        ASSERT_TRUE(error);
        const ExceptionDescriber::Description description = ExceptionDescriber::describe(error);
        EXPECT_EQ(description.category, row.category);
        EXPECT_EQ(description.text, row.text);
        EXPECT_EQ(description.interfaceName, row.interfaceName);

        // The same answer from inside the handler.
        try {
            // Rethrowing makes the stored exception the current one, which is what
            // describeCurrent() looks at.
            std::rethrow_exception(error);
        } catch (...) {
            const auto current = ExceptionDescriber::describeCurrent();
            EXPECT_EQ(current.category, row.category);
            EXPECT_EQ(current.text, row.text);
        }
    }
}

TEST(ExceptionDescriber, AnswersNoneWithoutAnException) {
    const auto empty = ExceptionDescriber::describe(nullptr);
    EXPECT_EQ(empty.category, Category::None);
    EXPECT_EQ(empty.text, "no exception");
    // Outside a handler there is no current exception, so the answer is the same as for a null
    // pointer.
    EXPECT_EQ(ExceptionDescriber::describeCurrent().category, Category::None);
}

// A chain deeper than the bound is described to the bound and no further.
TEST(ExceptionDescriber, FollowsANestedChainOnlyToItsBound) {
    // Five levels more than the bound, so the description has something to leave out.
    const int depth = ExceptionDescriber::kMaxNesting + 5;
    // The lambda calls itself through this variable, which is why it is a named std::function
    // captured by reference.
    std::function<void(int)> throwAt = [&](int level) {
        // The deepest level throws first, and each level above wraps it on the way out, so level 0
        // ends up outermost.
        if (level == depth)
            throw std::runtime_error(std::to_string(level));
        try {
            throwAt(level + 1);
        } catch (...) {
            std::throw_with_nested(std::runtime_error(std::to_string(level)));
        }
    };
    const auto description = ExceptionDescriber::describe(capture([&] { throwAt(0); }));
    // The outermost text comes first and up to kMaxNesting causes follow. With a bound of 3 this
    // would be levels 0 to 3, with levels 4 to 8 dropped and no mark left for them.
    std::string expected = "0";
    for (int level = 1; level <= ExceptionDescriber::kMaxNesting; ++level)
        expected += "; caused by: " + std::to_string(level);
    EXPECT_EQ(description.text, expected);
}

}  // namespace
