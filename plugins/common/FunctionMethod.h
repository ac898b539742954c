// FunctionMethod: a reflected method whose parameter check and call are given as functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "reflection/Method.h"
#include "reflection/ParametersCollection.h"
#include "reflection/ReturnValue.h"

namespace PlexaSamples {

// One overload of a reflected method, built from two functions: `accepts` decides whether the
// parameters suit this overload (an empty collection handle means "no parameters"), `call`
// performs it. Both run on the thread that calls the interpreter; `call` is only reached after
// `accepts` answered true.
//
//   Methods()->addMethod(std::make_shared<FunctionMethod>("Contact", "string query",
//       "findContact", acceptsTypes<std::string>, [service](auto p) { ... }));
//
// Thread-safety: immutable after construction; the functions define the rest.
class FunctionMethod : public PlexaUnified::Method {
public:
    using Accepts = std::function<bool(const std::shared_ptr<PlexaUnified::ParametersCollection>&)>;
    using Call = std::function<std::shared_ptr<PlexaUnified::ReturnValue>(
        const std::shared_ptr<PlexaUnified::ParametersCollection>&)>;

    FunctionMethod(const std::string& returnType, const std::string& parameters,
                   const std::string& methodName, Accepts accepts, Call call)
        : Method(returnType, parameters, methodName),
          accepts_(std::move(accepts)),
          call_(std::move(call)) {}

    bool acceptsParameters(
        std::shared_ptr<PlexaUnified::ParametersCollection> parameters) override {
        return accepts_(parameters);
    }

    std::shared_ptr<PlexaUnified::ReturnValue> invoke(
        std::shared_ptr<PlexaUnified::ParametersCollection> parameters) override {
        return call_(parameters);
    }

private:
    Accepts accepts_;
    Call call_;
};

}  // namespace PlexaSamples
