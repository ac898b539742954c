/// @file
/// The run-time description of what can be called on one object.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class FormalParameter;
class Methods;
class Properties;

/// A reflector holds the method table and the property table of one object. Plug-ins derive a
/// reflector per reflected type, fill both tables in its constructor and implement
/// `toFormalParameter`; the interpreter resolves each step of a request against them.
///
/// ```
///  class ContactReflector : public Reflector {
///  public:
///      explicit ContactReflector(std::shared_ptr<Contact> c) : contact_(std::move(c)) {
///          Methods()->addMethod(std::make_shared<GetNameMethod>(contact_));
///          Properties()->addProperty(std::make_shared<NameProperty>(contact_));
///      }
///      std::shared_ptr<FormalParameter> toFormalParameter() override { ... }
///  };
/// ```
///
/// Inside a class derived from Reflector, `Methods` and `Properties` name the two accessors; write
/// `PlexaUnified::Methods` and `PlexaUnified::Properties` for the table types there.
///
/// A copy shares both tables with its source. Thread-safety: not thread-safe while being filled;
/// afterwards read-only and safe to read from any thread.
class PLEXA_EXPORT Reflector {
public:
    /// Empty tables of its own.
    Reflector();
    /// Copyable.
    ///@{
    Reflector(const Reflector&) = default;
    Reflector& operator=(const Reflector&) = default;
    virtual ~Reflector();
    ///@}

    /// The described object wrapped as an actual parameter (for "object" and "callback"
    /// parameters).
    virtual std::shared_ptr<FormalParameter> toFormalParameter() = 0;

    /// The methods table (shared with copies of this reflector).
    std::shared_ptr<PlexaUnified::Methods> Methods() const;
    /// The properties table (shared with copies of this reflector).
    std::shared_ptr<PlexaUnified::Properties> Properties() const;
    /// "Reflector".
    std::string getBaseName() const;

    /// The same two tables without a new handle, for hot paths inside the framework. Valid while
    /// this reflector lives and is not assigned to.
    ///@{
    [[nodiscard]] const PlexaUnified::Methods& methodTable() const noexcept { return *methods_; }
    [[nodiscard]] const PlexaUnified::Properties& propertyTable() const noexcept {
        return *properties_;
        ///@}
    }

private:
    std::shared_ptr<PlexaUnified::Methods> methods_;
    std::shared_ptr<PlexaUnified::Properties> properties_;
};

}  // namespace PlexaUnified
