// Interpreter: one prebuilt request executed again and again through copies, while the tables,
// reflectors and threads around it change. Copies remember what their steps' names resolved to;
// each test here would see a stale resolution if that memory outlived what it was made on.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <latch>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "FixtureWorld.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"

namespace interpretertest {
namespace {

using Kind = InterpreterErrorKind;

// The number is the method's fingerprint: a test learns from the result which registered method
// answered. It is captured by copy, so the method can outlive the call that made it.
std::shared_ptr<FunctionMethod> constantMethod(const std::string& name, int value) {
    return std::make_shared<FunctionMethod>(name, noParameters,
                                            [value](const Params&) { return intValue(value); });
}

std::shared_ptr<FunctionMethod> methodTakingOneString(const std::string& name, int value) {
    return std::make_shared<FunctionMethod>(
        name, [](const Params& p) { return sizeOf(p) == 1 && holds<std::string>(p, 0); },
        [value](const Params&) { return intValue(value); });
}

// A service "Calc" whose reflector the test holds, in a map shared with the interpreter.
struct Calc {
    // Member initializers run first, so the map exists and the interpreter already shares it when
    // the body adds the entry. This relies on reflectors being declared before interpreter.
    Calc() : reflector(std::make_shared<TableReflector>()) { (*reflectors)["Calc"] = reflector; }

    // Executing uses a request up, so each run gets a fresh copy and the prototype stays whole for
    // the next one.
    std::shared_ptr<Interpreter::ReturnValueResult> executeCopyOf(const Request& prototype) {
        return interpreter.execute(std::make_shared<Request>(prototype));
    }

    std::shared_ptr<Interpreter::ReflectorMap> reflectors =
        std::make_shared<Interpreter::ReflectorMap>();
    std::shared_ptr<TableReflector> reflector;
    Interpreter interpreter{reflectors};
};

struct Outcome {
    bool success;
    int value;  // for a success
    Kind kind;  // for a failure
};

void expectOutcome(const std::shared_ptr<Interpreter::ReturnValueResult>& result,
                   const Outcome& expected) {
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->isSuccess(), expected.success) << result->getErrorMessage();
    if (expected.success) {
        EXPECT_EQ(intOf(result->getResult()), expected.value);
    } else {
        EXPECT_EQ(result->getErrorKind(), expected.kind) << toString(result->getErrorKind());
    }
}

struct ChangeCase {
    const char* what;
    const char* path;
    std::function<void(Calc&)> before;  // the tables when the first copy runs
    std::function<void(Request&)> attach;
    Outcome first;
    std::function<void(Calc&)> change;  // between the first and the second copy
    Outcome second;
};

// Each row runs three copies of one prototype, two before the change and one after. The rows reach
// different levels: entries of a table, a whole table, the tables inside a reflector, and the
// reflector in the service map. A remembered lookup has to give way at each of them.
TEST(RepeatedRequest, ACopyAfterATableChangeSeesTheChange) {
    const std::vector<ChangeCase> cases = {
        {"a property added later wins over the method of that name",
         "Calc/add",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("add", 1)); },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) {
             // Only the property table changes here; the method found earlier is still present.
             // The answer must still go from 1 to 9, so a remembered method depends on the
             // property table as well as on its own.
             c.reflector->Properties()->addProperty(std::make_shared<IntProperty>("add", 9));
         },
         {true, 9, Kind::None}},
        {"a property added later wins over the method named with its get prefix",
         "Calc/getSum",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("getSum", 1)); },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) {
             c.reflector->Properties()->addProperty(std::make_shared<IntProperty>("Sum", 8));
         },
         {true, 8, Kind::None}},
        {"an overload added later accepts what the first turned down",
         "Calc/add",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("add", 1)); },
         [](Request& r) { r.addParameterToMethod("add", stringParameter("x")); },
         {false, 0, Kind::MethodParametersRejected},
         [](Calc& c) { c.reflector->Methods()->addMethod(methodTakingOneString("add", 2)); },
         {true, 2, Kind::None}},
        {"a method added later under a name that found none",
         "Calc/add",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("sub", 1)); },
         [](Request&) {},
         {false, 0, Kind::MemberNotFound},
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("add", 3)); },
         {true, 3, Kind::None}},
        {"methods of other names added later leave the found overload first",
         "Calc/add",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("add", 1)); },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) {
             // The new names sort on both sides of "add", and a second "add" joins the first. Of
             // two overloads that accept the same parameters the earlier one wins, so the result
             // stays 1 and does not become 5.
             c.reflector->Methods()->addMethod(constantMethod("aaa", 4));
             c.reflector->Methods()->addMethod(constantMethod("add", 5));
             c.reflector->Methods()->addMethod(constantMethod("zzz", 6));
         },
         {true, 1, Kind::None}},
        {"the property table assigned another table's entries",
         "Calc/add",
         [](Calc& c) {
             c.reflector->Properties()->addProperty(std::make_shared<IntProperty>("add", 1));
         },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) {
             // The assignment replaces entries inside the existing table object, whose address
             // stays the same, and other is gone when the lambda ends. Expecting 5 shows that a
             // matching table address is not enough to reuse a lookup.
             PlexaUnified::Properties other;
             other.addProperty(std::make_shared<IntProperty>("add", 5));
             *c.reflector->Properties() = other;
         },
         {true, 5, Kind::None}},
        {"the property table moved from",
         "Calc/add",
         [](Calc& c) {
             c.reflector->Properties()->addProperty(std::make_shared<IntProperty>("add", 1));
             // Hidden at first behind the property of the same name. Moving the property table
             // away uncovers it, so the answer goes from 1 to 2.
             c.reflector->Methods()->addMethod(constantMethod("add", 2));
         },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) { PlexaUnified::Properties taken(std::move(*c.reflector->Properties())); },
         {true, 2, Kind::None}},
        {"the same reflector object given another reflector's tables",
         "Calc/add",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("add", 1)); },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) {
             TableReflector other;
             other.Methods()->addMethod(constantMethod("add", 7));
             *c.reflector = other;
         },
         {true, 7, Kind::None}},
        {"the service map given another reflector",
         "Calc/add",
         [](Calc& c) { c.reflector->Methods()->addMethod(constantMethod("add", 1)); },
         [](Request&) {},
         {true, 1, Kind::None},
         [](Calc& c) {
             // c.reflector still holds the first reflector, so its tables stay alive with the old
             // answer 1. Only a new look at the service map leads to 6.
             auto other = std::make_shared<TableReflector>();
             other->Methods()->addMethod(constantMethod("add", 6));
             (*c.reflectors)["Calc"] = other;
         },
         {true, 6, Kind::None}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A new Calc for each row keeps one row's table changes from reaching the next.
        Calc calc;
        row.before(calc);
        Request prototype(row.path);
        row.attach(prototype);
        expectOutcome(calc.executeCopyOf(prototype), row.first);
        expectOutcome(calc.executeCopyOf(prototype), row.first);  // the remembered lookup
        row.change(calc);
        expectOutcome(calc.executeCopyOf(prototype), row.second);
    }
}

// A reflector placed where the freed one lived: same address, new tables.
TEST(RepeatedRequest, AReflectorFreedAndAnotherMadeAtItsAddressIsResolvedAfresh) {
    // Declared first so that it outlives the map and the interpreter. The alignment is needed
    // because a TableReflector is constructed directly in these bytes.
    alignas(TableReflector) unsigned char storage[sizeof(TableReflector)];
    auto placeAt = [&storage](int value) {
        auto* reflector = new (storage) TableReflector();
        reflector->Methods()->addMethod(constantMethod("add", value));
        // The deleter only runs the destructor, since the bytes belong to the test's stack and
        // must not be passed to delete.
        return std::shared_ptr<Reflector>(reflector, [](Reflector* r) { r->~Reflector(); });
    };

    auto reflectors = std::make_shared<Interpreter::ReflectorMap>();
    Interpreter interpreter(reflectors);
    const Request prototype("Calc/add");

    (*reflectors)["Calc"] = placeAt(1);
    expectOutcome(interpreter.execute(std::make_shared<Request>(prototype)), {true, 1, Kind::None});
    // Has to come before the second placeAt. The right side of the assignment runs before the old
    // handle is replaced, so without the erase a new reflector would be built over a living one.
    reflectors->erase("Calc");  // the last handle: the first reflector is destroyed
    (*reflectors)["Calc"] = placeAt(2);
    // Confirms that the two reflectors really share an address; otherwise the test could pass
    // without meeting the case it is about.
    ASSERT_EQ(static_cast<void*>((*reflectors)["Calc"].get()), static_cast<void*>(storage));
    expectOutcome(interpreter.execute(std::make_shared<Request>(prototype)), {true, 2, Kind::None});
    reflectors->clear();
}

// The object reached by the first step hands out a new reflector on every lookup, alternating
// between two answers for the same name: a later step is resolved on the table it meets.
TEST(RepeatedRequest, ALaterStepFollowsTheReflectorItMeetsEachTime) {
    FixtureWorld world;  // registers the reflector factory of kCallInterface
    auto call = std::make_shared<FixtureObject>("call-alternating", kCallInterface);
    int lookups = 0;
    auto service = std::make_shared<TableReflector>();
    service->Methods()->addMethod(std::make_shared<FunctionMethod>(
        "current", noParameters, [&](const Params&) -> std::shared_ptr<ReturnValue> {
            auto reflector = std::make_shared<TableReflector>();
            // The counter picks the answer: lookups 1 and 3 give 1, lookups 2 and 4 give 2. The
            // new reflector is stored in the object before the object is returned, so the next
            // step meets this table.
            reflector->Methods()->addMethod(constantMethod("value", ++lookups % 2 == 1 ? 1 : 2));
            call->reflector = reflector;
            return std::make_shared<ObjectValue>(call);
        }));
    auto reflectors = std::make_shared<Interpreter::ReflectorMap>();
    (*reflectors)["Calc"] = service;
    Interpreter interpreter(reflectors);

    const Request prototype("Calc/current/value");
    // The sequence also requires "current" to run exactly once per execution, as an extra call
    // would move the counter on and swap the answers.
    for (int expected : {1, 2, 1, 2}) {
        expectOutcome(interpreter.execute(std::make_shared<Request>(prototype)),
                      {true, expected, Kind::None});
    }
}

TEST(RepeatedRequest, TheSourceAndItsCopiesRunInAnyOrder) {
    Calc calc;
    calc.reflector->Methods()->addMethod(std::make_shared<FunctionMethod>(
        "add", [](const Params& p) { return sizeOf(p) == 2; },
        [](const Params& p) { return intValue(valueAt<int>(p, 0) + valueAt<int>(p, 1)); }));
    auto source = std::make_shared<Request>("Calc/add");
    source->addParameterToMethod("add", intParameter(20));
    source->addParameterToMethod("add", intParameter(22));

    const Request before(*source);
    expectOutcome(calc.interpreter.execute(std::make_shared<Request>(*source)),
                  {true, 42, Kind::None});
    expectOutcome(calc.interpreter.execute(source), {true, 42, Kind::None});
    // Copies made before the source ran are whole; a copy of the consumed source names nothing.
    expectOutcome(calc.executeCopyOf(before), {true, 42, Kind::None});
    expectOutcome(calc.executeCopyOf(*source), {false, 0, Kind::ServiceNotFound});
    // A parameter added through a copy reaches the shared collection, and is asked about anew.
    Request more(before);
    // Adds to a list that before shares, so both now carry 20, 22 and 1. That is why before, which
    // gave 42 a moment ago, is refused too, and why this step comes last.
    more.addParameterToMethod("add", intParameter(1));
    expectOutcome(calc.executeCopyOf(more), {false, 0, Kind::MethodParametersRejected});
    expectOutcome(calc.executeCopyOf(before), {false, 0, Kind::MethodParametersRejected});
}

TEST(RepeatedRequest, CopiesOfOneRequestRunOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRuns = 200;
    Calc calc;
    auto properties = std::make_shared<IntProperty>("Mode", 1);
    calc.reflector->Properties()->addProperty(properties);
    calc.reflector->Methods()->addMethod(constantMethod("sub", 1));
    calc.reflector->Methods()->addMethod(constantMethod("add", 42));
    // Shared by the threads without a lock, so copying it, and whatever its copies remember
    // together, must withstand concurrent use. The tables themselves are not changed while the
    // threads run.
    const Request prototype("Calc/add");

    // Holds the threads until the last one is ready, so that their first lookups, before anything
    // is remembered, are likely to overlap.
    std::latch start(kThreads);
    // One slot per thread, so the increments need no lock; the slots are read only after join.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and must live until the threads are joined.
        threads.emplace_back([&, t] {
            Interpreter interpreter(calc.reflectors);  // an interpreter per thread: it has no lock
            start.arrive_and_wait();
            for (int i = 0; i < kRuns; ++i) {
                auto result = interpreter.execute(std::make_shared<Request>(prototype));
                if (!result->isSuccess() || intOf(result->getResult()) != 42) {
                    ++failures[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace interpretertest
