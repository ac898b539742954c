// FeatureSetAdapter: the exported special members.
#include "framework/FeatureSetAdapter.h"

namespace PlexaUnified {

FeatureSetAdapter::FeatureSetAdapter() = default;
// Copying and moving transfer nothing here, since the interface has no data members; an
// implementing class carries over its own state itself.
FeatureSetAdapter::FeatureSetAdapter(const FeatureSetAdapter&) = default;
FeatureSetAdapter::FeatureSetAdapter(FeatureSetAdapter&&) = default;
FeatureSetAdapter& FeatureSetAdapter::operator=(const FeatureSetAdapter&) = default;
FeatureSetAdapter& FeatureSetAdapter::operator=(FeatureSetAdapter&&) = default;

}  // namespace PlexaUnified
