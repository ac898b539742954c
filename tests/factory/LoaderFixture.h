// Test fixture for the library loader's suites: a resources folder, the loader's debug log and a
// factory the test starts when its manifests are written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "framework/UnifiedFactory.h"

namespace factorytest {

// Write the manifests into `resources`, then init() scans them; the factory is reset after the
// test. Main thread only.
class LoaderFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (factory)
            factory->Reset();
    }
    void init() {
        factory = std::make_shared<PlexaUnified::UnifiedFactory>();
        factory->Init();
    }
    // A manifest's services element listing one service "S<id>".
    static std::string service(unsigned int id) {
        return "<services><service name=\"S" + std::to_string(id) + "\" id=\"" +
               std::to_string(id) + "\"/></services>";
    }

    // The loader's entries for one manifest, between "Processing file" and "Completed".
    std::vector<std::string> entriesOf(const std::string& sub) {
        std::vector<std::string> out;
        bool inside = false;
        for (const auto& message : log.messages("library-loader")) {
            if (message == "Processing file: " + resources.manifestPath(sub)) {
                inside = true;
            } else if (inside && message == "Completed Processing") {
                break;
            } else if (inside) {
                out.push_back(message);
            }
        }
        return out;
    }
    // The reader's entry about a manifest: "Services Library manifest file <path> <reason>".
    std::string refusal(const std::string& sub, const std::string& reason) const {
        return "Services Library manifest file " + resources.manifestPath(sub) + " " + reason;
    }
    std::string noLibrary(const std::string& sub) const {
        return "No library specified in Services Library Manifest " + resources.manifestPath(sub);
    }

    plexatest::LogCapture log{{{"library-loader", PLEXA_LOG_LEVEL_DEBUG}}};
    ResourcesFolder resources;
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory;
};

}  // namespace factorytest
