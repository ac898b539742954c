/// @file
/// BusIntrospection: the parts of introspection documents the bridge writes.
#pragma once

#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified::Bus::BusIntrospection {

/// `text` with the five XML special characters written as entities.
PLEXA_EXPORT std::string escape(const std::string& text);

/// A complete introspection document: the standard interfaces (Peer, Introspectable, Properties,
/// and ObjectManager when `objectManager`), then `interfacesXml` as given, then one \<node> per
/// child name.
PLEXA_EXPORT std::string document(const std::string& interfacesXml,
                                  const std::vector<std::string>& children, bool objectManager,
                                  bool properties);

}  // namespace PlexaUnified::Bus::BusIntrospection
