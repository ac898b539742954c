// ParameterRows: the parameters of the value kinds, one row per kind.
#pragma once

#include <memory>
#include <string>

#include "bus/BusInterface.h"
#include "bus/BusValue.h"

namespace PlexaUnified {
class FormalParameter;
}

namespace PlexaUnified::Bus::ParameterRows {

// The parameter `argument` takes for `value`, for every kind but business objects and structures
// that travel as D-Bus structs (the codec makes those): the built-in values and their lists
// (arrays of fixed-size elements packed or not), enumerations by name (lists as the names joined
// by ";"), structures and their lists by the plug-in's text. Null with `problem` when the value
// is not one; throws what the plug-in's factories throw. Dispatcher thread only (reads the
// registries).
std::shared_ptr<FormalParameter> make(const BusArgument& argument, const BusValue& value,
                                      std::string& problem);

}  // namespace PlexaUnified::Bus::ParameterRows
