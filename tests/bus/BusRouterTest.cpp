// The call router without a daemon: calls in, answers out, through a step runner the test
// scripts. Routing, the error name of every failure kind (whatever its text), and the limits.
#include <gtest/gtest.h>

#include <deque>

#include "FixtureWorld.h"
#include "bus/BusErrors.h"
#include "bus/internal/BusDiagnostics.h"
#include "bus/internal/CallRouter.h"
#include "bus/internal/ObjectTable.h"
#include "bus/internal/ValueCodec.h"
#include "reflection/ObjectListReturnValue.h"

namespace PlexaUnified::Bus {
namespace {

using interpretertest::FixtureObject;
using interpretertest::FixtureService;
using interpretertest::IntProperty;
using interpretertest::TableReflector;

// Drives the call router inside the test process, with no bus and no plug-in code. RouterWorld
// builds a service, an object table, a codec and diagnostics around one router, and ScriptedRunner
// stands where the steps would really run. A test queues outcomes, sends a call through
// RouterWorld::call, and then looks at the answer, at the steps the runner was asked for, or at
// what the table and the statistics hold afterwards. Outcomes are used up from the front, one per
// step, so they have to be queued before the call that needs them.
const char* const kInterface = "BusRouterTestService";
// Serves both as the declared return type of "make" and "makeMany" and as the type of the objects
// from freshObject, so the two sides agree on the reflector to use.
const char* const kObjectInterface = "BusRouterTestObject";
// The last part is the name that RouterWorld's constructor passes to addService; change them
// together.
const std::string kPath = "/org/plexa/Unified/Router";

// A result carrying a business object.
class CarriedObject : public interpretertest::ObjectValue {
public:
    // The base is initialised before carried_, so it gets its copy of the pointer before the move
    // empties the parameter.
    explicit CarriedObject(std::shared_ptr<UnifiedBusinessObject> object)
        : ObjectValue(object), carried_(std::move(object)) {}
    std::shared_ptr<UnifiedBusinessObject> getUnifiedBusinessObject() override { return carried_; }
    bool hasUnifiedBusinessObject() override { return carried_ != nullptr; }

private:
    // A share in the object for as long as the outcome lives. Once the runner has handed the
    // outcome out and the call is over, this share is gone, which the tests on object lifetime
    // rely on.
    std::shared_ptr<UnifiedBusinessObject> carried_;
};

// Answers the steps with the outcomes the test queued, and records what ran.
class ScriptedRunner : public StepRunner {
public:
    // The target is ignored, so a test sees which step ran but not on what. The step is recorded
    // before the queue is looked at, as name and parameter count: "greet" with one argument
    // becomes "greet/1". With nothing queued the step still succeeds, with a null value.
    StepOutcome run(const BusTarget&, const std::string& step,
                    const std::vector<std::shared_ptr<FormalParameter>>& parameters) override {
        steps.push_back(step + "/" + std::to_string(parameters.size()));
        if (outcomes.empty())
            return StepOutcome::success(nullptr);
        // Copied before pop_front, which destroys the element that front() refers to.
        StepOutcome next = outcomes.front();
        outcomes.pop_front();
        return next;
    }
    // Tests assign a whole new list instead of appending, which also drops an outcome that a
    // refused call left unused.
    std::deque<StepOutcome> outcomes;
    std::vector<std::string> steps;
};

// One router with all it needs, fresh for each test. The lookup handed to the object table
// captures this, so a RouterWorld must stay where it was built: a copy's table would still ask the
// original.
class RouterWorld {
public:
    // maxObjects limits how many objects can have a path at once; recentObjects is how many
    // handed-out objects the table itself keeps alive. Tests about lifetime pass small numbers,
    // such as 2 and 0, to reach the limits with a few objects.
    explicit RouterWorld(std::size_t maxObjects = 16, std::size_t recentObjects = 8)
        : service(std::make_shared<FixtureService>(kInterface)),
          objects(
              [this](const std::string& name) {
                  // Every name is found and leads to the same service. A path can still be
                  // unknown, since only "Router" is added to the table.
                  ServiceLookup found;
                  found.name = name;
                  found.kind = HostOutcomeKind::Success;
                  found.service = service;
                  // Read at the time of the lookup, not when the lambda is made: the reflector is
                  // set only later, in the constructor's body.
                  found.reflector = service->reflector;
                  return found;
              },
              maxObjects, recentObjects),
          codec(objects, false),
          diagnostics(BusDiagnostics::Options{}),
          router(objects, runner, codec, BridgeStatus{}, &diagnostics) {
        // Yields null for an object that is not Reflected. It captures nothing, so the
        // registrations below, which are not tied to this RouterWorld, may outlive it.
        auto reflectorOf = [](std::shared_ptr<UnifiedBusinessObject> object) {
            auto reflected = std::dynamic_pointer_cast<interpretertest::Reflected>(object);
            return reflected ? reflected->reflector : nullptr;
        };
        ReflectorFactory::AddReflectorFactoryMethod(kInterface, reflectorOf);
        ReflectorFactory::AddReflectorFactoryMethod(kObjectInterface, reflectorOf);
        auto reflector = std::make_shared<TableReflector>();
        // The int type is what makes a Set with a string fail. Reading and writing reach the
        // runner as the steps "getlevel" and "setlevel", so the 3 given here is not what a Get
        // answers in these tests.
        reflector->Properties()->addProperty(std::make_shared<IntProperty>("level", 3));
        // Accepts whatever parameters come, so an InvalidArgs answer in the routing test stems
        // from the signature or the value's type, not from a method's own check.
        const auto any = [](const interpretertest::Params&) { return true; };
        // The body has nothing to do because ScriptedRunner supplies the result instead of calling
        // the method.
        const auto none = [](const interpretertest::Params&) { return nullptr; };
        // The one string parameter makes "s" the signature that fits; the tests send "i" to have
        // the call refused.
        reflector->Methods()->addMethod(
            std::make_shared<plexatest::FunctionMethod>("int", "string name", "greet", any, none));
        reflector->Methods()->addMethod(
            std::make_shared<plexatest::FunctionMethod>("string", "", "text", any, none));
        reflector->Methods()->addMethod(
            std::make_shared<plexatest::FunctionMethod>(kObjectInterface, "", "make", any, none));
        reflector->Methods()->addMethod(std::make_shared<plexatest::FunctionMethod>(
            std::string("list(") + kObjectInterface + ")", "", "makeMany", any, none));
        // Set before the service is added, because the lookup hands out whatever reflector the
        // service has at that moment.
        service->reflector = reflector;
        objects.addService("Router");
    }

    // Sends one call through the router and returns its answer, with no thread in between. Ids
    // start at 1 and rise by one per call, and each answer must carry the id of its call. An empty
    // interface is passed on as it is, for calls that name none.
    Outgoing call(const std::string& interface, const std::string& member,
                  const std::string& signature, std::vector<BusValue> arguments,
                  const std::string& path = kPath) {
        IncomingCall in;
        in.id = ++id;
        in.path = path;
        in.interface = interface;
        in.member = member;
        in.signature = signature;
        in.arguments = std::move(arguments);
        Outgoing out = router.route(in);
        EXPECT_EQ(out.callId, in.id);
        // Tells the table that this answer is complete. The table keeps the latest answer's
        // objects alive as a whole, so it has to know where one answer ends and the next begins.
        objects.endAnswer();
        return out;
    }

    // The table knows nothing of the object yet, and the caller holds the only share in it. The
    // guid shows up again in the path: "r1" is handed out as /org/plexa/Unified/objects/r1.
    std::shared_ptr<FixtureObject> freshObject(const std::string& guid) {
        auto object = std::make_shared<FixtureObject>(guid, kObjectInterface);
        object->reflector = std::make_shared<TableReflector>();
        return object;
    }

    // Members are built in the order they are declared here, whatever the initialiser list says:
    // the codec needs the table, and the router needs the table, runner, codec and diagnostics.
    // Moving a member up or down can hand an unbuilt object to another's constructor.
    std::shared_ptr<FixtureService> service;
    ScriptedRunner runner;
    ObjectTable objects;
    ValueCodec codec;
    BusDiagnostics diagnostics;
    CallRouter router;
    std::uint64_t id = 0;
};

// The bus form of kInterface, with the prefix in front; both must name the same type.
const std::string kIface = "org.plexa.Unified.BusRouterTestService";

TEST(BusRouter, RoutesEachCallToItsMemberOrItsRefusal) {
    RouterWorld world;
    struct Case {
        const char* what;
        std::string path;
        std::string interface;
        std::string member;
        std::string signature;
        std::vector<BusValue> arguments;
        const char* errorName;  // null: a reply
        const char* step;       // what ran, or null for nothing
    };
    // Property calls turn into steps of their own: Get of "level" runs "getlevel" with no
    // parameter, Set runs "setlevel" with one. Names such as "greet/x" and "level/greet" contain a
    // slash and must be refused as unknown properties, so that a property name cannot be used to
    // walk on to another member.
    const Case cases[] = {
        {"a method", kPath, kIface, "greet", "s", {BusValue::string("Ada")}, nullptr, "greet/1"},
        {"no interface named",
         kPath,
         "",
         "greet",
         "s",
         {BusValue::string("Ada")},
         nullptr,
         "greet/1"},
        {"a wrong signature",
         kPath,
         kIface,
         "greet",
         "i",
         {BusValue::int32(1)},
         BusErrors::kInvalidArgs,
         nullptr},
        {"another interface",
         kPath,
         "org.example.X",
         "greet",
         "s",
         {BusValue::string("x")},
         BusErrors::kUnknownInterface,
         nullptr},
        {"no such path",
         "/org/plexa/Unified/Nope",
         kIface,
         "greet",
         "",
         {},
         BusErrors::kUnknownObject,
         nullptr},
        {"no such member", kPath, kIface, "shout", "", {}, BusErrors::kUnknownMethod, nullptr},
        {"a property as a method",
         kPath,
         kIface,
         "level",
         "",
         {},
         BusErrors::kUnknownMethod,
         nullptr},
        {"Get",
         kPath,
         "org.freedesktop.DBus.Properties",
         "Get",
         "ss",
         {BusValue::string(kIface), BusValue::string("level")},
         nullptr,
         "getlevel/0"},
        {"Get of a path",
         kPath,
         "org.freedesktop.DBus.Properties",
         "Get",
         "ss",
         {BusValue::string(kIface), BusValue::string("greet/x")},
         BusErrors::kUnknownProperty,
         nullptr},
        {"Set of a path",
         kPath,
         "org.freedesktop.DBus.Properties",
         "Set",
         "ssv",
         {BusValue::string(kIface), BusValue::string("level/greet"),
          BusValue::variant(BusValue::int32(1))},
         BusErrors::kUnknownProperty,
         nullptr},
        {"Set",
         kPath,
         "org.freedesktop.DBus.Properties",
         "Set",
         "ssv",
         {BusValue::string(kIface), BusValue::string("level"),
          BusValue::variant(BusValue::int32(4))},
         nullptr,
         "setlevel/1"},
        {"Set of another type",
         kPath,
         "org.freedesktop.DBus.Properties",
         "Set",
         "ssv",
         {BusValue::string(kIface), BusValue::string("level"),
          BusValue::variant(BusValue::string("4"))},
         BusErrors::kInvalidArgs,
         nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        world.runner.steps.clear();
        // Queued for refused cases too: if the router let such a call through, it would succeed
        // and show up as a reply.
        world.runner.outcomes = {StepOutcome::success(interpretertest::intValue(7))};
        Outgoing out =
            world.call(each.interface, each.member, each.signature, each.arguments, each.path);
        if (each.errorName) {
            EXPECT_EQ(out.kind, Outgoing::Kind::Error);
            EXPECT_EQ(out.errorName, each.errorName) << out.errorMessage;
        } else {
            EXPECT_EQ(out.kind, Outgoing::Kind::Reply) << out.errorName << ": " << out.errorMessage;
        }
        // A refusal must come before anything runs, so for an error case the list has to be empty,
        // not merely end in a failure.
        EXPECT_EQ(world.runner.steps,
                  each.step ? std::vector<std::string>{each.step} : std::vector<std::string>{});
    }
}

// Eleven kinds with six texts each make 66 rounds, and each round fails once as a method call and
// once as a Get. An error name that came from reading the text would differ within a kind.
TEST(BusRouter, FailuresAreNamedByTheirKindWhateverTheirText) {
    RouterWorld world;
    // Each message is the text of another kind, so only the kind can name the error.
    const std::vector<std::pair<HostOutcomeKind, const char*>> table = {
        {HostOutcomeKind::ServiceNotFound, BusErrors::kServiceUnavailable},
        {HostOutcomeKind::ServiceNotLoaded, BusErrors::kServiceUnavailable},
        {HostOutcomeKind::MemberNotFound, BusErrors::kUnknownMethod},
        {HostOutcomeKind::ParametersRejected, BusErrors::kInvalidArgs},
        {HostOutcomeKind::PluginThrew, BusErrors::kPluginException},
        {HostOutcomeKind::ValueNotRepresentable, BusErrors::kUnrepresentable},
        {HostOutcomeKind::CapacityExceeded, BusErrors::kLimitsExceeded},
        {HostOutcomeKind::NoReflector, BusErrors::kFailed},
        {HostOutcomeKind::NoValue, BusErrors::kFailed},
        {HostOutcomeKind::ObjectNotFound, BusErrors::kFailed},
        {HostOutcomeKind::InvalidRequest, BusErrors::kFailed},
    };
    // The last two are an empty text and bytes that are not valid UTF-8. The router must pass both
    // on unchanged; the comparison of errorMessage below checks this for every text.
    const char* const scrambled[] = {
        "No Service called \"Router\" was found.",
        "The parameters entered for Method \"greet\" are not valid.",
        "No Method or Property named \"greet\" was found.",
        "Plug-in code threw an exception: x",
        "",
        "\xff\xfe",
    };
    for (const auto& [kind, name] : table) {
        for (const char* text : scrambled) {
            SCOPED_TRACE(std::string(toString(kind)) + " / " + text);
            world.runner.outcomes = {StepOutcome::failure(kind, text)};
            Outgoing method = world.call(kIface, "greet", "s", {BusValue::string("x")});
            EXPECT_EQ(method.errorName, name);
            EXPECT_EQ(method.errorMessage, text);
            // Queued again because the method call above has used up the first outcome; without it
            // the Get would succeed.
            world.runner.outcomes = {StepOutcome::failure(kind, text)};
            Outgoing get = world.call("org.freedesktop.DBus.Properties", "Get", "ss",
                                      {BusValue::string(kIface), BusValue::string("level")});
            // The name is the same as for the method, so MemberNotFound from a running step gives
            // UnknownMethod even for a Get. UnknownProperty is for names the router refuses before
            // a step runs.
            EXPECT_EQ(get.errorName, name);
        }
    }
}

TEST(BusRouter, ResultsTheBusCannotCarryOrTheTableCannotHoldAreRefused) {
    RouterWorld world(2, 0);  // only the test keeps the objects alive
    // A text with a NUL byte is not cut: Unrepresentable.
    world.runner.outcomes = {StepOutcome::success(
        std::make_shared<TypedReturnValue<std::string>>("string", std::string("a\0b", 3)))};
    Outgoing nul = world.call(kIface, "text", "", {});
    EXPECT_EQ(nul.errorName, BusErrors::kUnrepresentable);
    // Objects get paths while the table has room; living ones keep theirs.
    auto first = world.freshObject("r1");
    auto second = world.freshObject("r2");
    auto third = world.freshObject("r3");
    std::vector<std::string> paths;
    // The first object comes twice. Its second answer must repeat the path and take no new place,
    // so three answers fill exactly the two places there are.
    for (const auto& object : {first, second, first}) {
        world.runner.outcomes = {StepOutcome::success(std::make_shared<CarriedObject>(object))};
        Outgoing out = world.call(kIface, "make", "", {});
        ASSERT_EQ(out.kind, Outgoing::Kind::Reply) << out.errorMessage;
        paths.push_back(out.values.at(0).asString());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/org/plexa/Unified/objects/r1",
                                               "/org/plexa/Unified/objects/r2",
                                               "/org/plexa/Unified/objects/r1"}));
    world.runner.outcomes = {StepOutcome::success(std::make_shared<CarriedObject>(third))};
    Outgoing full = world.call(kIface, "make", "", {});
    EXPECT_EQ(full.errorName, BusErrors::kLimitsExceeded);
    // The refused third object has left no entry behind, and the two earlier ones were not pushed
    // out for it.
    EXPECT_EQ(world.objects.objectCount(), 2u);
    // Once an object is gone its path is swept and there is room again.
    second.reset();
    world.objects.sweep();
    world.runner.outcomes = {StepOutcome::success(std::make_shared<CarriedObject>(third))};
    EXPECT_EQ(world.call(kIface, "make", "", {}).kind, Outgoing::Kind::Reply);
}

TEST(BusRouter, AListOfFreshObjectsIsKeptWholeUntilLaterAnswersTakeItsPlace) {
    RouterWorld world(16, 2);  // two recent objects, and always the whole latest answer
    // Weak pointers watch the objects without keeping them alive, so the count at the end shows
    // what the table alone still holds.
    std::vector<std::weak_ptr<UnifiedBusinessObject>> made;
    ObjectListReturnValue::Objects fresh;
    for (int i = 0; i < 5; ++i) {
        fresh.push_back(world.freshObject("f" + std::to_string(i)));
        made.push_back(fresh.back());
    }
    // Moving the list gives up the test's own shares. Once the runner has handed the outcome out,
    // the five objects depend on the table.
    world.runner.outcomes = {StepOutcome::success(std::make_shared<ObjectListReturnValue>(
        std::string("list(") + kObjectInterface + ")", std::move(fresh)))};
    Outgoing list = world.call(kIface, "makeMany", "", {});
    ASSERT_EQ(list.kind, Outgoing::Kind::Reply) << list.errorMessage;
    // With five objects and room for two recent ones, this sweep would drop three if the latest
    // answer were not kept whole.
    world.objects.sweep();
    // Only the bridge holds them now; every path answered still reaches its object.
    ASSERT_EQ(list.values.at(0).children().size(), 5u);
    for (const BusValue& path : list.values.at(0).children())
        EXPECT_NE(world.objects.objectAt(path.asString()), nullptr) << path.asString();
    // A later answer takes the list's place: beyond the two recent objects they go.
    auto other = world.freshObject("other");
    world.runner.outcomes = {StepOutcome::success(std::make_shared<CarriedObject>(other))};
    ASSERT_EQ(world.call(kIface, "make", "", {}).kind, Outgoing::Kind::Reply);
    world.objects.sweep();
    // The table's two recent places now go to "other" and f4, so f0 to f3 have expired and only f4
    // is counted.
    int living = 0;
    for (const auto& each : made)
        living += each.expired() ? 0 : 1;
    EXPECT_EQ(living, 1);  // "other" and the last of the list are the two recent ones
    EXPECT_EQ(world.objects.objectCount(), 2u);
}

// Every answer is counted under its interface and member by the kind it stands for; names that
// reach nothing share one key, so a client inventing names cannot fill the table.
TEST(BusRouter, EveryAnswerIsCountedByItsKindAndInventedNamesShareOneKey) {
    RouterWorld world;
    const std::vector<BusValue> ada{BusValue::string("Ada")};
    // Two outcomes are enough for six calls, because only the first two reach the runner; the
    // router refuses the other four.
    world.runner.outcomes = {StepOutcome::success(interpretertest::intValue(7)),
                             StepOutcome::failure(HostOutcomeKind::PluginThrew, "boom")};
    world.call(kIface, "greet", "s", ada);
    world.call(kIface, "greet", "s", ada);
    world.call(kIface, "greet", "i", {BusValue::int32(1)});  // wrong signature
    world.call(kIface, "shout", "", {});
    world.call("org.example.Invented", "greet", "s", ada);
    // The member exists, but not at this path, so the call counts as unknown and not under
    // "greet".
    world.call(kIface, "greet", "", {}, "/org/plexa/Unified/Nope");
    const auto figures = world.diagnostics.statistics().snapshot();
    ASSERT_EQ(figures.members.size(), 2u);
    // Three calls each: equal counts go by scope, and "" comes first.
    const auto& unknown = figures.members[0];
    EXPECT_EQ(unknown.scope, "");
    EXPECT_EQ(unknown.member, "(unknown)");
    // The two MemberNotFound are the member "shout" and the invented interface; the ObjectNotFound
    // is the path that does not exist.
    const std::vector<std::pair<HostOutcomeKind, std::uint64_t>> unknownFailures{
        {HostOutcomeKind::MemberNotFound, 2}, {HostOutcomeKind::ObjectNotFound, 1}};
    EXPECT_EQ(unknown.failuresByKind, unknownFailures);
    const auto& greet = figures.members[1];
    EXPECT_EQ(greet.scope, kIface);
    EXPECT_EQ(greet.member, "greet");
    EXPECT_EQ(greet.calls, 3u);
    // Three calls and two failures: the successful first call raises the call count but has no
    // entry here. The wrong signature counts under "greet" because the member itself was found.
    const std::vector<std::pair<HostOutcomeKind, std::uint64_t>> greetFailures{
        {HostOutcomeKind::ParametersRejected, 1}, {HostOutcomeKind::PluginThrew, 1}};
    EXPECT_EQ(greet.failuresByKind, greetFailures);
}

// The way back from an error name to a kind, as the statistics need it. It cannot undo the forward
// table exactly: ServiceNotFound and ServiceNotLoaded both become ServiceUnavailable, which is
// read back as ServiceNotLoaded. Stopping has no kind of its own here and counts as
// InvalidRequest.
TEST(BusRouter, AnswersStandForTheirOutcomeKinds) {
    struct Case {
        const char* errorName;
        HostOutcomeKind kind;
    };
    const Case cases[] = {
        {BusErrors::kServiceUnavailable, HostOutcomeKind::ServiceNotLoaded},
        {BusErrors::kUnknownObject, HostOutcomeKind::ObjectNotFound},
        {BusErrors::kUnknownProperty, HostOutcomeKind::MemberNotFound},
        {BusErrors::kInvalidArgs, HostOutcomeKind::ParametersRejected},
        {BusErrors::kPluginException, HostOutcomeKind::PluginThrew},
        {BusErrors::kUnrepresentable, HostOutcomeKind::ValueNotRepresentable},
        {BusErrors::kLimitsExceeded, HostOutcomeKind::CapacityExceeded},
        {BusErrors::kStopping, HostOutcomeKind::InvalidRequest},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.errorName);
        EXPECT_EQ(CallRouter::outcomeOf(Outgoing::error(1, each.errorName, "x")), each.kind);
    }
    // A reply counts as a success even when it carries no values.
    EXPECT_EQ(CallRouter::outcomeOf(Outgoing::reply(1, {})), HostOutcomeKind::Success);
}

}  // namespace
}  // namespace PlexaUnified::Bus
