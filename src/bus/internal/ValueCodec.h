// ValueCodec: D-Bus values into the parameters reflected members take, and reflected values
// into D-Bus values.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bus/BusInterface.h"
#include "bus/BusValue.h"
#include "bus/internal/BusTarget.h"

namespace PlexaUnified {
class FormalParameter;
class ReturnValue;
}  // namespace PlexaUnified

namespace PlexaUnified::Bus {

class ObjectTable;

// Converts by the kind of the member's type, one row per kind for each direction (see
// docs/dbus.md for the forms). Arguments are expected to have the member's signature already
// (the router compares it first); arrays of fixed-size elements arrive packed and become the
// parameter's vector directly. Business objects travel as paths of `objects`; a result that
// would need more new paths than the table has room for is refused whole. A structure registered
// with fields travels as a D-Bus struct: each field converted by its own type, the parameter made
// by the structure's layout, a result's fields read from its reflector's properties.
//
// Thread-safety: dispatcher thread only.
class ValueCodec {
public:
    ValueCodec(ObjectTable& objects, bool revealSecrets);

    // The parameter `argument` takes for `value`; null with `problem` when there is none.
    std::shared_ptr<FormalParameter> toParameter(const BusArgument& argument, const BusValue& value,
                                                 std::string& problem);
    // `value` as a bus value of `type`; nullopt with `failure` (Unrepresentable, or
    // LimitsExceeded when the object table is full) when it is not one.
    std::optional<BusValue> toBus(const BusType& type, const std::shared_ptr<ReturnValue>& value,
                                  BusFailure& failure);

private:
    std::shared_ptr<FormalParameter> listParameter(const BusArgument& argument,
                                                   const BusValue& value, std::string& problem);
    std::shared_ptr<FormalParameter> objectParameter(const BusType& type, const std::string& path,
                                                     std::string& problem);
    std::shared_ptr<FormalParameter> objectListParameter(const BusArgument& argument,
                                                         const BusValue& value,
                                                         std::string& problem);
    std::shared_ptr<FormalParameter> recordParameter(const BusArgument& argument,
                                                     const BusValue& value, std::string& problem);
    std::optional<BusValue> recordToBus(const BusType& type,
                                        const std::shared_ptr<ReturnValue>& value,
                                        BusFailure& failure);
    std::optional<BusValue> listToBus(const BusType& type,
                                      const std::shared_ptr<ReturnValue>& value,
                                      BusFailure& failure);
    std::optional<BusValue> objectToBus(const std::shared_ptr<ReturnValue>& value,
                                        BusFailure& failure);

    ObjectTable& objects_;
    bool revealSecrets_;
};

}  // namespace PlexaUnified::Bus
