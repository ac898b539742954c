// Fuzz target: a Request from an arbitrary path with arbitrary parameters, executed by an
// Interpreter over the small reflected world of the interpreter tests.
//
// Input: the path, then groups of three lines: a method name, a type text and a value text;
// each group becomes a parameter (GetFormalParameterFromStrings) attached to that method name.
// Execution must end in a result, success or failure with a message; the only exception that
// may pass is the one the world's "fail" method throws on purpose. A successful value renders
// as text.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FixtureWorld.h"
#include "FuzzSupport.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ToFormalParameterConversions.h"

using namespace PlexaUnified;
using plexafuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static interpretertest::FixtureWorld* world = [] {
        plexafuzz::quietLogging();
        return new interpretertest::FixtureWorld();
    }();

    std::vector<std::string> parts = plexafuzz::lines(data, size);
    auto request = std::make_shared<Request>(parts[0]);
    for (size_t i = 1; i + 1 < parts.size(); i += 3) {
        const std::string& value = i + 2 < parts.size() ? parts[i + 2] : std::string();
        request->addParameterToMethod(
            parts[i],
            ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings(
                parts[i + 1], "p", value, world->objects, nullptr));
    }

    Interpreter interpreter = world->interpreter();
    std::shared_ptr<Interpreter::ReturnValueResult> result;
    try {
        result = interpreter.execute(request);
    } catch (const std::runtime_error& error) {
        check(std::string(error.what()) == "plug-in failure", "only the failing method throws");
        return 0;
    }
    check(result != nullptr, "execute always answers a result");
    if (result->isSuccess()) {
        check(result->getErrorMessage().empty(), "a success carries no message");
        (void)ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(
            result->getResult());
    } else {
        check(!result->getErrorMessage().empty(), "a failure carries a message");
        check(result->getResult() == nullptr, "a failure carries no value");
    }
    return 0;
}
