// The two registries the framework instantiates: services and feature sets.
#include "framework/TypeMap.h"

#include "framework/FeatureSet.h"
#include "framework/UnifiedService.h"

namespace PlexaUnified {

template class TypeMap<UnifiedService>;
template class TypeMap<FeatureSet>;

}  // namespace PlexaUnified
