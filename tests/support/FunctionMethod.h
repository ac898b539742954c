// Test helper: a reflected method made of two functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "reflection/Method.h"
#include "reflection/ParametersCollection.h"
#include "reflection/ReturnValue.h"

namespace plexatest {

// A method whose acceptsParameters and invoke are the functions it is given. Uses public headers
// only, so test plug-ins may build their members with it too. As thread-safe as its functions.
class FunctionMethod : public PlexaUnified::Method {
public:
    using Params = std::shared_ptr<PlexaUnified::ParametersCollection>;
    using Accepts = std::function<bool(const Params&)>;
    using Invoke = std::function<std::shared_ptr<PlexaUnified::ReturnValue>(const Params&)>;

    // A method whose return type and parameters text are "fixture".
    FunctionMethod(const std::string& name, Accepts accepts, Invoke invoke)
        : FunctionMethod("fixture", "fixture", name, std::move(accepts), std::move(invoke)) {}
    FunctionMethod(const std::string& returnType, const std::string& parameters,
                   const std::string& name, Accepts accepts, Invoke invoke)
        : Method(returnType, parameters, name),
          accepts_(std::move(accepts)),
          invoke_(std::move(invoke)) {}

    bool acceptsParameters(Params parameters) override { return accepts_(parameters); }
    std::shared_ptr<PlexaUnified::ReturnValue> invoke(Params parameters) override {
        return invoke_(parameters);
    }

private:
    Accepts accepts_;
    Invoke invoke_;
};

}  // namespace plexatest
