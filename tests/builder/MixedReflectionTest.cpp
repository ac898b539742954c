// Builder-made and hand-written reflection side by side: a builder-made method answers an object
// whose reflector is written by hand, and a request goes on from one to the other.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BuilderWorld.h"
#include "reflection/MemberSignature.h"
#include "reflection/Methods.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace buildertest {
namespace {

// An object reflected by hand.
class Gadget : public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    static constexpr const char* kReflectedName = "Gadget";
    explicit Gadget(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : UnifiedBusinessObjectImpl(std::move(factory), "Gadget") {}
    std::string getInterfaceName() override { return "Gadget"; }

protected:
    void createNotifiers() override {}
};

// A constant property written without the builder. Its value is fixed, so the end of a request
// path can be compared exactly.
class GadgetModel : public PlexaUnified::NonListProperty {
public:
    GadgetModel() : NonListProperty("string", "model", true, true, nullptr) {}
    std::shared_ptr<PlexaUnified::ReturnValue> getValue() override {
        return std::make_shared<PlexaUnified::TypedReturnValue<std::string>>("string", "X-1");
    }
    // Refuses whatever parameters are offered, so a caller that asks first does not go on to
    // setValue, which changes nothing.
    bool acceptsSetParameters(std::shared_ptr<PlexaUnified::ParametersCollection>) override {
        return false;
    }
    std::shared_ptr<PlexaUnified::ReturnValue> setValue(
        std::shared_ptr<PlexaUnified::ParametersCollection>) override {
        return std::make_shared<PlexaUnified::VoidReturnValue>();
    }
};

// Installs its single property on construction, so a reflector is complete as soon as the factory
// method returns it.
class GadgetReflector : public PlexaUnified::Reflector {
public:
    GadgetReflector() { Properties()->addProperty(std::make_shared<GadgetModel>()); }
    // The empty pointer means that this reflector offers no way to pass a gadget on as a
    // parameter.
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override { return {}; }
};

// A builder-reflected service whose method answers a hand-reflected Gadget.
class GadgetShop : public PlexaUnified::ServiceBase {
public:
    explicit GadgetShop(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : ServiceBase(std::move(factory), {"GadgetShop", 901}) {}
    // Makes a new gadget at each call, so the request and the direct call below work on different
    // objects.
    std::shared_ptr<Gadget> gadget() { return std::make_shared<Gadget>(getFactory()); }
};

// Checks the path across both kinds of reflection first, then what each side reveals about its
// members. The two registrations have to come before the request that depends on them.
TEST(MixedReflection, ARequestGoesOnFromABuilderMadeResultToAHandWrittenReflector) {
    // The key is the name that Gadget reports as its interface name. The lambda ignores the object
    // it is given because GadgetReflector answers the same for every gadget.
    PlexaUnified::ReflectorFactory::AddReflectorFactoryMethod(
        "Gadget",
        [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject>)
            -> std::shared_ptr<PlexaUnified::Reflector> {
            return std::make_shared<GadgetReflector>();
        });
    PlexaUnified::reflect<GadgetShop>("GadgetShop").method("gadget", &GadgetShop::gadget);

    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
    auto shop = std::make_shared<GadgetShop>(factory);
    auto services =
        std::make_shared<std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedService>>>();
    (*services)["GadgetShop"] = shop;
    PlexaUnified::Interpreter interpreter(services);
    // The path has three steps: the service, its builder-made method, and a property of the gadget
    // which that method returns. The last step works only if the hand-written reflector is found
    // for the result.
    auto result =
        interpreter.execute(std::make_shared<PlexaUnified::Request>("GadgetShop/gadget/model"));
    // Stops here on failure, since the result read next exists to be compared only after success.
    ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
    EXPECT_EQ(PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
                  GetReturnValueAsString(result->getResult()),
              "X-1");

    auto gadget = PlexaUnified::ReflectorFactory::GetReflector(shop->gadget());
    ASSERT_TRUE(gadget);
    // Null is the expected answer: signatureOf has to cope with members that the builder did not
    // make.
    EXPECT_EQ(PlexaUnified::signatureOf(*gadget->Properties()->getProperty("model")), nullptr)
        << "a hand-written property carries no signature";
    auto shopReflector = PlexaUnified::ReflectorFactory::GetReflector(shop);
    const auto* signature =
        PlexaUnified::signatureOf(*shopReflector->Methods()->getMethod("gadget"));
    // Must be an ASSERT, because the next line dereferences the signature. Its return type has to
    // match the kReflectedName of Gadget.
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->returnType, "Gadget");
}

}  // namespace
}  // namespace buildertest
