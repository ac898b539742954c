// HostSession: service lookup with load states, and the typed outcomes of calls and renderings.
#include "host/HostSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FixtureWorld.h"
#include "LogCapture.h"
#include "ResourcesFolder.h"
#include "framework/UnifiedFactory.h"
#include "host/UnifiedFactoryAccess.h"
#include "interpreter/Request.h"
#include "reflection/ActualParameter.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"

namespace hosttest {
namespace {

using namespace PlexaUnified;
using interpretertest::FixtureWorld;

std::string serviceBody(const std::string& name, unsigned int id) {
    return "<services><service name=\"" + name + "\" id=\"" + std::to_string(id) +
           "\"/></services>";
}

// Generated manifests over the FaultEntries plug-in: FaultGood registers GoodService, the
// FaultThrowing entry throws, NoSuchEntry has no entry, Absent has no library file.
class HostSessionLookup : public ::testing::Test {
protected:
    void SetUp() override {
        struct Library {
            const char* name;
            const char* service;
            unsigned int id;
        };
        for (const Library& library : {Library{"FaultGood", "GoodService", 920},
                                       Library{"FaultThrowing", "ThrowService", 931},
                                       Library{"NoSuchEntry", "NoEntryService", 932},
                                       Library{"Absent", "AbsentService", 933}}) {
            if (std::string(library.name) != "Absent")
                resources.linkLibrary(library.name, library.name, FAULT_ENTRIES_PLUGIN);
            resources.writeManifest(library.name,
                                    plexatest::manifest(library.name, library.name,
                                                        serviceBody(library.service, library.id)));
        }
        ReflectorFactory::AddReflectorFactoryMethod(
            "FaultService", [](std::shared_ptr<UnifiedBusinessObject>) {
                return std::make_shared<interpretertest::TableReflector>();
            });
    }
    void TearDown() override { UnifiedFactoryAccess::unifiedFactory()->Reset(); }

    plexatest::LogCapture log;
    plexatest::ResourcesFolder resources;
};

TEST_F(HostSessionLookup, LookupGivesTheServiceOrSaysWhyNot) {
    struct Case {
        const char* name;
        HostOutcomeKind kind;
        bool listed;
        LibraryLoadState state;
    };
    const std::vector<Case> cases = {
        {"GoodService", HostOutcomeKind::Success, true, LibraryLoadState::Injected},
        {"class GoodService", HostOutcomeKind::Success, true, LibraryLoadState::Injected},
        {"ThrowService", HostOutcomeKind::ServiceNotLoaded, true, LibraryLoadState::LoadFailed},
        {"NoEntryService", HostOutcomeKind::ServiceNotLoaded, true, LibraryLoadState::EntryMissing},
        {"AbsentService", HostOutcomeKind::ServiceNotLoaded, true, LibraryLoadState::LoadFailed},
        {"Unlisted", HostOutcomeKind::ServiceNotFound, false, LibraryLoadState::NotLoaded},
    };
    HostSession session;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ServiceLookup lookup = session.lookUpService(row.name);
        EXPECT_EQ(lookup.kind, row.kind) << toString(lookup.kind);
        EXPECT_EQ(lookup.listed, row.listed);
        EXPECT_EQ(lookup.loadState, row.state) << toString(lookup.loadState);
        EXPECT_EQ(lookup.service != nullptr, row.kind == HostOutcomeKind::Success);
        EXPECT_EQ(lookup.reflector != nullptr, row.kind == HostOutcomeKind::Success);
        EXPECT_EQ(lookup.loadError.empty(), row.state != LibraryLoadState::LoadFailed &&
                                                row.state != LibraryLoadState::EntryMissing);
    }
    EXPECT_EQ(session.lookUpService("class GoodService").name, "GoodService");
    const auto names = session.listedServiceNames();
    EXPECT_EQ(names.size(), 4u);
    EXPECT_NE(std::find(names.begin(), names.end(), "GoodService"), names.end());
    EXPECT_NE(UnifiedFactoryAccess::libraryRecordOfService("class ThrowService"), nullptr);
}

// A value whose text a host cannot carry, or whose rendering throws.
class TextValue : public ReturnValue {
public:
    explicit TextValue(std::string text, bool throws = false)
        : ReturnValue("TextValue"), text_(std::move(text)), throws_(throws) {}
    bool isList() override { return false; }
    std::string getReturnType() override { return "TextValue"; }
    std::string getString() override {
        if (throws_)
            throw std::logic_error("rendering failed");
        return text_;
    }
    std::shared_ptr<Reflector> getReflector() override { return nullptr; }

private:
    std::string text_;
    bool throws_;
};

TEST(HostSession, CallsGiveTypedOutcomesAndCatchPluginExceptions) {
    FixtureWorld world;
    HostSession session;
    struct Case {
        const char* path;
        HostOutcomeKind kind;
        const char* message;  // the interpreter's text, unchanged
    };
    const std::vector<Case> cases = {
        {"Volume", HostOutcomeKind::Success, ""},
        {"redial", HostOutcomeKind::MemberNotFound,
         "No Method or Property named \"redial\" was found."},
        {"", HostOutcomeKind::MemberNotFound, "Method or Property is empty."},
        {"dial", HostOutcomeKind::ParametersRejected,
         "The parameters entered for Method \"dial\" are not valid.  Either the type of one ore "
         "more parameters entered are not correct, or the number of parameters entered is not "
         "correct."},
        {"count/Volume", HostOutcomeKind::NoReflector,
         "Cannot execute method or property \"Volume\", because the ReturnValue of the previous "
         "Method or Property has no Reflector (is not an UnifiedBusinessObject)."},
        {"nothing/Volume", HostOutcomeKind::NoValue,
         "Method or Property \"Volume\n cannot be called, because the method that executed "
         "previously failed to return a valid ReturnValue."},
        {"fail", HostOutcomeKind::PluginThrew, "plug-in failure"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        auto outcome = session.call(world.calls->reflector, std::make_shared<Request>(row.path));
        EXPECT_EQ(outcome.kind, row.kind) << toString(outcome.kind);
        EXPECT_EQ(outcome.message, row.message);
        EXPECT_EQ(outcome.value != nullptr, row.kind == HostOutcomeKind::Success);
    }
    auto fromObject = session.call(std::static_pointer_cast<UnifiedBusinessObject>(world.call),
                                   std::make_shared<Request>("Duration"));
    ASSERT_TRUE(fromObject.ok()) << fromObject.message;
    EXPECT_EQ(interpretertest::intOf(fromObject.value), 42);
    EXPECT_EQ(session.call(std::shared_ptr<Reflector>(), std::make_shared<Request>("x")).kind,
              HostOutcomeKind::NoReflector);
}

TEST(HostSession, RenderingSaysWhenAValueCannotBeCarried) {
    HostSession session;
    auto text = session.render(std::make_shared<TypedReturnValue<int>>("int", 7));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value, "7");

    auto withNul = session.render(std::make_shared<TextValue>(std::string("a\0b", 3)));
    EXPECT_EQ(withNul.kind, HostOutcomeKind::ValueNotRepresentable);
    EXPECT_TRUE(withNul.value.empty()) << "no cut text is handed on";

    auto throwing = session.render(std::make_shared<TextValue>("x", true));
    EXPECT_EQ(throwing.kind, HostOutcomeKind::PluginThrew);
    EXPECT_EQ(throwing.message, "rendering failed");
}

TEST(HostSession, ParametersAreMadeWithTheRememberedObjects) {
    HostSession session;
    auto made = session.makeParameter("int", "n", "42");
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(actualParameterCast<int>(made.value.get())->getParameterValue(), 42);
    EXPECT_EQ(session.makeParameter("int", "n", "x").kind, HostOutcomeKind::ParametersRejected);
    EXPECT_EQ(session.makeParameter("object", "o", "unknown-guid").kind,
              HostOutcomeKind::ParametersRejected);
}

TEST(HostSession, DescribesEverySortOfException) {
    auto describe = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return HostSession::describe(std::current_exception());
        }
    };
    EXPECT_EQ(describe(std::runtime_error("boom")), "boom");
    EXPECT_EQ(describe(42), "unknown exception");
    EXPECT_EQ(HostSession::describe(nullptr), "no exception");
}

}  // namespace
}  // namespace hosttest
