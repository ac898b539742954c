/// @file
/// The ordered argument list of a reflected call.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class FormalParameter;
template <class... V>
class TypedArguments;

/// The parameters handed to `Method::acceptsParameters`/`invoke` and `Property::setValue`, in
/// call order.
///
/// Copies share one list: a parameter appended through a copy is seen through every copy.
/// Thread-safety: not thread-safe; fill before sharing, then only read.
class PLEXA_EXPORT ParametersCollection {
public:
    /// An empty list.
    ParametersCollection();

    /// Appends a parameter.
    void push_back(std::shared_ptr<FormalParameter> parameter);
    /// A new handle on the parameter at `index`. Throws std::out_of_range ("invalid vector<T>
    /// subscript") for a negative index or one not below size().
    std::shared_ptr<FormalParameter> at(int index) const;
    /// The parameter at `index` without a new handle (no reference count touched): valid while
    /// this list holds it, i.e. for the length of the call it was handed to. The same bounds
    /// check and exception as at(). The cheap path for generated and hot method code:
    ///
    /// ```
    ///  if (auto* a = actualParameterCast<int>(parameters->get(0))) use(a->getParameterValue());
    /// ```
    FormalParameter* get(int index) const;
    /// The number of parameters.
    int size() const;

private:
    template <class... V>
    friend class TypedArguments;  ///< reads the list inline

    std::shared_ptr<std::vector<std::shared_ptr<FormalParameter>>> parameters_;
};

}  // namespace PlexaUnified
