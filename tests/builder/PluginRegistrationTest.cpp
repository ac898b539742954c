// An injection entry registers everything it names or, when its body throws halfway, nothing;
// and a service whose name, id or interface name disagrees with its manifest or its reflection
// is reported with both values.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "LogCapture.h"
#include "ResourcesFolder.h"
#include "framework/PluginEntry.h"
#include "framework/ServiceBase.h"
#include "framework/UnifiedFactory.h"
#include "interpreter/CallbackBuilder.h"
#include "interpreter/ReflectionCallback.h"
#include "interpreter/ReflectionCallbackFactory.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BusinessObjectBase.h"
#include "reflection/EnumerationBuilder.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/StructureBuilder.h"

namespace registrationtest {

// The five probe types, Mode to GadgetService, cover the five things an entry can register here;
// the names starting with "Half" keep lookUp's keys apart from other registrations.
enum class Mode { Slow, Fast };
// An enumeration cannot hold a static kReflectedName member as the other types do, so its name is
// attached from outside.
PLEXA_REFLECTED_NAME_HERE(Mode, "HalfMode");

struct Span {
    static constexpr const char* kReflectedName = "HalfSpan";
    int from = 0;
    int to = 0;
};

class Gadget : public PlexaUnified::BusinessObjectBase<Gadget> {
public:
    static constexpr const char* kReflectedName = "HalfGadget";
    using BusinessObjectBase::BusinessObjectBase;
    int getSize() const { return 1; }
};

class Beeper : public PlexaUnified::UnifiedCallback, public PlexaUnified::ReflectionCallback {
public:
    static constexpr const char* kReflectedName = "HalfBeeper";
    // Answers the same constant the callback is registered under, so the two names cannot drift
    // apart.
    std::string getInterfaceName() override { return kReflectedName; }
    int getBeeps() const { return 0; }
};

class GadgetService : public PlexaUnified::ServiceBase {
public:
    // The identity comes from the caller, so a test can give the same class a wrong name or id.
    GadgetService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, Identity identity)
        : ServiceBase(std::move(factory), std::move(identity)) {}
    int getLevel() const { return 2; }
};

// Read each time the entry runs. It is a global because the entry body receives nothing but the
// factory, so a test must set it before it injects.
bool throwAtTheEnd = true;
GadgetService::Identity serviceIdentity{"GadgetService", 77};

}  // namespace registrationtest

// Defines the InjectHalfProbe(factory) that the tests call. The body registers one thing of each
// kind before it may throw, so anything registered too early would show up in lookUp.
PLEXA_PLUGIN_ENTRY(HalfProbe, factory) {
    using namespace registrationtest;
    PlexaUnified::reflect<Gadget>().property("size", &Gadget::getSize);
    PlexaUnified::callback<Beeper>().property("beeps", &Beeper::getBeeps);
    PlexaUnified::enumeration<Mode>({{"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
    PlexaUnified::structure<Span>().field("from", &Span::from).field("to", &Span::to);
    // The name is a literal, not serviceIdentity.name: it stays "GadgetService" when a test
    // changes the identity, which produces the reflection mismatch in the last row below.
    PlexaUnified::reflect<GadgetService>("GadgetService")
        .property("level", &GadgetService::getLevel);
    // Each run makes a new service from the current serviceIdentity. The service keeps the
    // factory, so a test has to empty the registry or reset the factory at its end.
    PlexaUnified::registerService(factory,
                                  std::make_shared<GadgetService>(factory, serviceIdentity));
    if (throwAtTheEnd)
        throw std::runtime_error("the last step failed");
}

namespace registrationtest {
namespace {

// Everything the probe entry registers, as a host would look for it.
struct Seen {
    bool object, callback, enumeration, structure, service;
};

// The gadget is built directly, so it exists whether or not its class is registered; only the
// reflector lookup can fail. The values follow the order of Seen's fields. The service key carries
// a "class " prefix that the identity's name lacks.
Seen lookUp(const std::shared_ptr<PlexaUnified::UnifiedFactory>& factory) {
    auto gadget = std::make_shared<Gadget>(factory);
    return {PlexaUnified::ReflectorFactory::GetReflector(gadget) != nullptr,
            PlexaUnified::ReflectionCallbackFactory::GetReflectionCallback("HalfBeeper") != nullptr,
            PlexaUnified::ActualParameterFactory::GetActualParameterForEnum("HalfMode", "Fast") !=
                nullptr,
            PlexaUnified::ActualParameterFactory::GetActualParameterForStruct("HalfSpan", "1,2") !=
                nullptr,
            factory->getServiceRegistry()->get("class GadgetService") != nullptr};
}

TEST(PluginRegistration, AnEntryWhoseBodyThrowsRegistersNothingAndAWholeBodyEverything) {
    plexatest::LogCapture log({{"halfprobe", PLEXA_LOG_LEVEL_INFO}});
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();

    // The failing run has to come first: after a complete run the lookups would already succeed
    // and prove nothing about the failure.
    throwAtTheEnd = true;
    // The exception does not leave this call; it ends as the log line counted next.
    InjectHalfProbe(factory);
    EXPECT_EQ(log.count("Plug-in HalfProbe could not register: the last step failed"), 1u);
    Seen seen = lookUp(factory);
    EXPECT_FALSE(seen.object);
    EXPECT_FALSE(seen.callback);
    EXPECT_FALSE(seen.enumeration);
    EXPECT_FALSE(seen.structure);
    EXPECT_FALSE(seen.service);

    // The second run uses the same factory, which shows that a failed attempt does not block a
    // later one.
    throwAtTheEnd = false;
    InjectHalfProbe(factory);
    EXPECT_EQ(log.count("Plug-in HalfProbe registered"), 1u);
    seen = lookUp(factory);
    EXPECT_TRUE(seen.object);
    EXPECT_TRUE(seen.callback);
    EXPECT_TRUE(seen.enumeration);
    EXPECT_TRUE(seen.structure);
    EXPECT_TRUE(seen.service);
    factory->getServiceRegistry()->clear();  // the registered service holds the factory
}

TEST(PluginRegistration, AServiceDisagreeingWithItsManifestOrItsReflectionIsReported) {
    plexatest::ResourcesFolder resources;
    resources.writeManifest("HalfProbe", R"(<?xml version="1.0" encoding="UTF-8"?>
<library>
  <name>HalfProbe</name>
  <path>HalfProbe</path>
  <services>
    <service name="GadgetService" id="77"/>
  </services>
</library>
)");
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
    factory->Init();
    // The warnings quote the library's path, which depends on the resources folder and so is known
    // only at run time.
    const std::string library = resources.folder("HalfProbe") + "/HalfProbe.so";
    throwAtTheEnd = false;

    struct Row {
        GadgetService::Identity identity;
        std::vector<std::string> warnings;
    };
    // The manifest lists GadgetService with id 77. The first row agrees and expects silence; the
    // second differs in the id alone and expects one warning. The misspelt name in the third
    // disagrees with both the manifest and the reflected name, so it expects two.
    const Row rows[] = {
        {{"GadgetService", 77}, {}},
        {{"GadgetService", 78},
         {"Plug-in HalfProbe registers the service \"GadgetService\" with id 78, but the manifest "
          "of HalfProbe (" +
          library + ") lists GadgetService (id 77)"}},
        {{"GadgetServise", 77},
         {"Plug-in HalfProbe registers the service \"GadgetServise\" with id 77, but the manifest "
          "of HalfProbe (" +
              library + ") lists GadgetService (id 77)",
          "Plug-in HalfProbe: the service \"GadgetServise\" answers the interface name "
          "\"GadgetServise\", but its class is reflected as \"GadgetService\": requests will find "
          "no reflector"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.identity.name + " " + std::to_string(row.identity.id));
        // A new capture for each row keeps one row's warnings out of the next row's comparison.
        plexatest::LogCapture log({{"halfprobe", PLEXA_LOG_LEVEL_WARNING}});
        serviceIdentity = row.identity;
        InjectHalfProbe(factory);
        std::vector<std::string> warnings;
        for (const auto& entry : log.entries("halfprobe"))
            if (entry.level == PLEXA_LOG_LEVEL_WARNING)
                warnings.push_back(entry.message);
        // Comparing whole vectors also fails on an extra warning, a missing one or a different
        // order.
        EXPECT_EQ(warnings, row.warnings);
    }
    // Restores the global, so a test that runs later in this process injects a service that
    // matches.
    serviceIdentity = {"GadgetService", 77};
    factory->Reset();  // the registered service and the loader hold the factory
}

}  // namespace
}  // namespace registrationtest
