/// @file
/// ReflectionCallback: the abstract callback object a host obtains by type name.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// Base of the callback objects that plug-ins make available by type name through
/// ReflectionCallbackFactory. It has no state; derived classes define what the callback does.
///
/// Thread-safe: holds no state.
class PLEXA_EXPORT ReflectionCallback {
public:
    ReflectionCallback() = default;
    /// Copyable.
    ///@{
    ReflectionCallback(const ReflectionCallback&) = default;
    ReflectionCallback& operator=(const ReflectionCallback&) = default;
    virtual ~ReflectionCallback() = 0;
    ///@}
};

}  // namespace PlexaUnified
