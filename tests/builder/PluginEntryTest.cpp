// PLEXA_PLUGIN_ENTRY: the exported entry runs the body, registers through the helpers, and logs
// every exception with the plug-in's name instead of letting it out.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "BuilderWorld.h"
#include "LogCapture.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/PluginEntry.h"

namespace {

// What the probe entry's body does on its next run.
enum class Body { RegisterWorkshop, ThrowStd, ThrowFramework, ThrowOther };
Body nextBody = Body::RegisterWorkshop;

}  // namespace

PLEXA_PLUGIN_ENTRY(BuilderProbe, factory) {
    switch (nextBody) {
        case Body::RegisterWorkshop:
            PlexaUnified::registerService(factory,
                                          std::make_shared<buildertest::Workshop>(factory));
            return;
        case Body::ThrowStd:
            throw std::runtime_error("no workshop today");
        case Body::ThrowFramework:
            throw PlexaUnified::DispatcherAccessExceptionImpl("workshop");
        case Body::ThrowOther:
            throw 42;
    }
}

namespace {

TEST(PluginEntry, RegistersUnderTheRegistryKeyAndLogsEveryFailureWithThePluginsName) {
    plexatest::LogCapture log({{"builderprobe", PLEXA_LOG_LEVEL_INFO}});
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();

    nextBody = Body::RegisterWorkshop;
    InjectBuilderProbe(factory);
    EXPECT_TRUE(factory->getServiceRegistry()->get("class Workshop"));
    EXPECT_TRUE(factory->getServiceRegistry()->get(900));
    EXPECT_EQ(log.count("Plug-in BuilderProbe registered"), 1u);

    struct Row {
        Body body;
        std::string message;
    };
    const Row rows[] = {
        {Body::ThrowStd, "Plug-in BuilderProbe could not register: no workshop today"},
        {Body::ThrowFramework,
         "Plug-in BuilderProbe could not register: An illegal attempt to access workshop was made "
         "from a non dispatcher thread"},
        {Body::ThrowOther, "Plug-in BuilderProbe could not register: unknown exception"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        nextBody = row.body;
        EXPECT_NO_THROW(InjectBuilderProbe(factory));
        auto entries = log.entries("builderprobe");
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().message, row.message);
        EXPECT_EQ(entries.back().level, PLEXA_LOG_LEVEL_ERROR);
        EXPECT_EQ(entries.back().function, "InjectBuilderProbe");
    }
    factory->getServiceRegistry()->clear();  // the registered service holds the factory
}

}  // namespace
