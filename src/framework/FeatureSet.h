/// @file
/// FeatureSet: the polymorphic base of every feature-set object a plug-in registers.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// A feature set is a unit of functionality, identified by an unsigned id, that the client
/// starts and stops as a whole. The unified factory keeps feature sets as
/// std::shared_ptr\<FeatureSet> and reaches their behaviour only through a dynamic cast to
/// FeatureSetAdapter, so a feature-set class derives from both:
///
/// ```
///  class MeetingFeatures : public FeatureSet, public FeatureSetAdapter { ... };
/// ```
///
/// This base only makes the object polymorphic and destroyable through the base; it holds no
/// data.
///
/// Thread-safe: holds no state.
class PLEXA_EXPORT FeatureSet {
public:
    FeatureSet();
    /// Copyable.
    ///@{
    FeatureSet(const FeatureSet& other);
    FeatureSet& operator=(const FeatureSet& other);
    virtual ~FeatureSet();
    ///@}
};

}  // namespace PlexaUnified
