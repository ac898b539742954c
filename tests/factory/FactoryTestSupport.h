// Test helpers for the factory suite: the FactoryProbe plug-in laid out in a resources folder.
#pragma once

#include <string>

#include "ResourcesFolder.h"

namespace factorytest {

using plexatest::manifest;
using plexatest::ResourcesFolder;

// The manifest body of the FactoryProbe plug-in: its objects, plus service id 103, which the
// plug-in lists but never registers.
inline std::string probeBody() {
    return "  <services>\n"
           "    <service name=\"ProbeService\" id=\"101\"/>\n"
           "    <service name=\"UnregisteredService\" id=\"103\"/>\n"
           "  </services>\n"
           "  <featuresets>\n"
           "    <featureset name=\"ProbeFeatures\" id=\"201\"/>\n"
           "    <featureset name=\"ProbeFeaturesAlias\" id=\"202\"/>\n"
           "  </featuresets>\n"
           "  <authenticators><authenticator name=\"Heron\" id=\"1000\"/></authenticators>\n";
}

// Lays out the FactoryProbe plug-in under the subfolder "FactoryProbe".
inline void addProbePlugin(const ResourcesFolder& resources,
                           const std::string& sub = "FactoryProbe") {
    resources.linkLibrary(sub, "FactoryProbe", FACTORY_PROBE_PLUGIN);
    resources.writeManifest(sub, manifest("FactoryProbe", "FactoryProbe", probeBody()));
}

}  // namespace factorytest
