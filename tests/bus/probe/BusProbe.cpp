// BusProbe: a service for the bridge tests. `waitFor` blocks the dispatcher thread until the test
// closes a FIFO (a slow call the test controls), `bump` changes a signalled counter, `countBytes`
// takes a byte list, and a few members are ones the bridge must leave out, report, or answer
// with texts D-Bus cannot carry as they are.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FunctionMethod.h"
#include "foundation/Export.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace {

using PlexaUnified::ParametersCollection;
using PlexaUnified::ReturnValue;
using Params = std::shared_ptr<ParametersCollection>;

// Offers the bridge a service whose state is one counter, reached through the members its
// reflector describes. InjectBusProbe registers the way to build a ProbeReflector and then the
// service itself; the reflector is made from a service object and gives it a `counter` property
// and a set of methods. `bump` and `waitFor` change the counter and then fire the notifier that
// the property was built with, which is how a change becomes a signal. The other methods answer
// with fixed or deliberately awkward results.
class ProbeService : public PlexaUnified::UnifiedService,
                     public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    explicit ProbeService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : UnifiedBusinessObjectImpl(std::move(factory), "ProbeService") {}
    std::string getInterfaceName() override { return "ProbeService"; }
    std::string getServiceName() override { return "ProbeService"; }
    unsigned int getServiceId() override { return 900; }
    std::string getServiceVersion() override { return "1.0"; }
    bool isAvailable() override { return true; }

    int counter = 0;
    // Shared with CounterProperty, which passes it to its base class; firing this one object is
    // what announces a new counter value.
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> counterNotifier =
        std::make_shared<PlexaUnified::PropertyNotifierImpl>();

protected:
    // Nothing to create: the only notifier is made together with the object, so it exists before
    // any reflector asks for it.
    void createNotifiers() override {}
};

using Call = plexatest::FunctionMethod;

class CounterProperty : public PlexaUnified::NonListProperty {
public:
    // The service must be alive here, as lock() is dereferenced without a check. The base class is
    // initialised first, so the pointer is read before it is moved into `service_`.
    explicit CounterProperty(std::weak_ptr<ProbeService> service)
        : NonListProperty("int", "counter", true, true, service.lock()->counterNotifier),
          service_(std::move(service)) {}
    // Answers 0 once the service is gone, because the property holds it only weakly.
    std::shared_ptr<ReturnValue> getValue() override {
        auto service = service_.lock();
        return std::make_shared<PlexaUnified::TypedReturnValue<int>>(
            "int", service ? service->counter : 0);
    }
    // Refuses every argument list, and `setValue` below changes nothing, so the counter moves only
    // through the methods.
    bool acceptsSetParameters(Params) override { return false; }
    std::shared_ptr<ReturnValue> setValue(Params) override {
        return std::make_shared<PlexaUnified::VoidReturnValue>();
    }

private:
    std::weak_ptr<ProbeService> service_;
};

// A null collection counts as an empty one, so a call without arguments matches either way.
bool none(const Params& p) {
    return !p || p->size() == 0;
}

// A parameter of another type gives an empty string. The index is not checked, so callers first
// need a predicate such as `oneString` to have accepted the list.
std::string stringAt(const Params& p, int index) {
    auto* parameter = dynamic_cast<PlexaUnified::ActualParameter<std::string>*>(p->at(index).get());
    return parameter ? parameter->getParameterValue() : std::string();
}

bool oneString(const Params& p) {
    return p && p->size() == 1 &&
           dynamic_cast<PlexaUnified::ActualParameter<std::string>*>(p->at(0).get());
}

using ByteList = PlexaUnified::ActualParameter<std::shared_ptr<std::vector<char>>>;

// The cast must name the exact parameter type: a shared pointer to a vector of char, not the
// vector itself.
bool oneByteList(const Params& p) {
    return p && p->size() == 1 && dynamic_cast<ByteList*>(p->at(0).get());
}

class ProbeReflector : public PlexaUnified::Reflector {
public:
    explicit ProbeReflector(std::shared_ptr<ProbeService> probe) : service_(std::move(probe)) {
        // The methods and the property capture this weak pointer, so one that is kept longer than
        // the reflector does not keep the service alive.
        std::weak_ptr<ProbeService> weak = service_;
        Properties()->addProperty(std::make_shared<CounterProperty>(weak));
        auto methods = Methods();
        methods->addMethod(std::make_shared<Call>("int", "", "bump", none, [weak](const Params&) {
            auto service = weak.lock();
            int value = 0;
            if (service) {
                // Counts before firing, so a listener that reads the property on the signal sees
                // the new value. The first call on a fresh service answers 1.
                value = ++service->counter;
                service->counterNotifier->fire();
            }
            return std::make_shared<PlexaUnified::TypedReturnValue<int>>("int", value);
        }));
        // Reads the FIFO to its end (the call lasts until the test closes the writing side), then
        // counts itself on the counter.
        methods->addMethod(std::make_shared<Call>(
            "int", "string fifo", "waitFor", oneString, [weak](const Params& p) {
                // Opening a FIFO for reading blocks until some process opens it for writing, so
                // the call can already be waiting here before the first read.
                const int fd = open(stringAt(p, 0).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    throw std::runtime_error("cannot open the FIFO");
                int total = 0;
                char buffer[64];
                // read() gives 0 only when every writer has closed, which is what ends the call.
                // The answer is the sum of the pieces: 100 bytes may come as 64 and 36, giving
                // 100.
                for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                    total += static_cast<int>(n);
                close(fd);
                if (auto service = weak.lock()) {
                    ++service->counter;
                    service->counterNotifier->fire();
                }
                return std::make_shared<PlexaUnified::TypedReturnValue<int>>("int", total);
            }));
        methods->addMethod(std::make_shared<Call>("VOID", "", "fail", none, [](const Params&) {
            throw std::runtime_error("the probe failed on purpose");
            // Never reached, but it gives the lambda a shared_ptr return type; without it the type
            // would be deduced as void.
            return std::shared_ptr<ReturnValue>();
        }));
        // Declares an int but answers a void value, so the declared type and the real one disagree
        // on purpose.
        methods->addMethod(std::make_shared<Call>("int", "", "answerVoid", none, [](const Params&) {
            return std::make_shared<PlexaUnified::VoidReturnValue>();
        }));
        // The parameter text opens a parenthesis that it never closes, so it cannot be read as a
        // list of typed parameters.
        methods->addMethod(std::make_shared<Call>(
            "int", "a (broken, parameter list", "strange", none,
            [](const Params&) { return std::make_shared<PlexaUnified::VoidReturnValue>(); }));
        // The number of bytes it was given (a large call's target).
        methods->addMethod(std::make_shared<Call>(
            "int", "list(char) bytes", "countBytes", oneByteList, [](const Params& p) {
                // The cast is not checked again; it relies on `oneByteList` having accepted the
                // same parameters.
                auto* bytes = dynamic_cast<ByteList*>(p->at(0).get());
                return std::make_shared<PlexaUnified::TypedReturnValue<int>>(
                    "int", static_cast<int>(bytes->getParameterValue()->size()));
            }));
        // Throws an exception whose text is no UTF-8.
        methods->addMethod(std::make_shared<Call>("VOID", "", "failBadly", none, [](const Params&) {
            // 0xE9 starts a multi-byte sequence in UTF-8 but a space follows it, and 0xFF and 0xFE
            // never occur in UTF-8 at all.
            throw std::runtime_error("caf\xe9 \xff\xfe broken");
            return std::shared_ptr<ReturnValue>();
        }));
        // Texts D-Bus cannot carry as they are: one with a NUL byte, one that is no UTF-8.
        methods->addMethod(std::make_shared<Call>("string", "", "nulText", none, [](const Params&) {
            // The length is given because a plain C string would stop at the NUL: 6 bytes of
            // "before", 1 NUL and 5 of "after" make 12.
            return std::make_shared<PlexaUnified::TypedReturnValue<std::string>>(
                "string", std::string("before\0after", 12));
        }));
        methods->addMethod(
            std::make_shared<Call>("string", "", "latinText", none, [](const Params&) {
                return std::make_shared<PlexaUnified::TypedReturnValue<std::string>>("string",
                                                                                     "caf\xe9");
            }));
        // Declares a callback parameter, while its predicate accepts only an empty argument list.
        methods->addMethod(std::make_shared<Call>(
            "VOID", "callback listener", "listen", none,
            [](const Params&) { return std::make_shared<PlexaUnified::VoidReturnValue>(); }));
    }
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override {
        return std::make_shared<PlexaUnified::ActualParameter<std::shared_ptr<ProbeService>>>(
            "ProbeService", "service", service_);
    }

private:
    std::shared_ptr<ProbeService> service_;
};

}  // namespace

extern "C" PLEXA_EXPORT void InjectBusProbe(std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    PlexaUnified::ReflectorFactory::AddReflectorFactoryMethod(
        "ProbeService",
        [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object)
            -> std::shared_ptr<PlexaUnified::Reflector> {
            // An object that is not a ProbeService gives a null reflector instead of a wrongly
            // cast one.
            auto service = std::dynamic_pointer_cast<ProbeService>(object);
            return service ? std::make_shared<ProbeReflector>(service) : nullptr;
        });
    // The id 900 is the same number that getServiceId answers; the two must be changed together.
    factory->getServiceRegistry()->add("class ProbeService", 900,
                                       std::make_shared<ProbeService>(factory));
}
