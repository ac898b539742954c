/// @file
/// The base of every callback interface that plug-ins define.
#pragma once

#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

/// A plug-in's callback interface derives from `UnifiedCallback` and answers its own interface
/// name, which is the key under which its reflector factory is registered with
/// `ReflectorFactory::AddReflectorFactoryMethodForCallback`. Hosts hand callback objects to
/// parameter parsing in a map by name (the "callback" type).
///
/// Thread-safety: no state of its own.
class PLEXA_EXPORT UnifiedCallback {
public:
    UnifiedCallback() = default;
    /// Copyable.
    ///@{
    UnifiedCallback(const UnifiedCallback&) = default;
    UnifiedCallback& operator=(const UnifiedCallback&) = default;
    virtual ~UnifiedCallback();
    ///@}

    /// "UnifiedCallback"; derived interfaces answer their own name.
    virtual std::string getInterfaceName();
};

}  // namespace PlexaUnified
