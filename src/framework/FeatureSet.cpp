// FeatureSet: the exported special members.
#include "framework/FeatureSet.h"

namespace PlexaUnified {

FeatureSet::FeatureSet() = default;
FeatureSet::FeatureSet(const FeatureSet&) = default;
FeatureSet& FeatureSet::operator=(const FeatureSet&) = default;
FeatureSet::~FeatureSet() = default;

}  // namespace PlexaUnified
