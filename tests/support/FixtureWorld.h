// A small reflected world for the interpreter tests: two services, a call object reached from a
// method, and a non-list, a list and a mutable-list property whose changes the test triggers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FunctionMethod.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedService.h"
#include "interpreter/Interpreter.h"
#include "reflection/ActualParameter.h"
#include "reflection/ListProperty.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/MutableListProperty.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace interpretertest {

using namespace PlexaUnified;

using Params = std::shared_ptr<ParametersCollection>;

// A null handle counts as zero parameters, so the predicates below can be called without a
// separate null check.
inline int sizeOf(const Params& parameters) {
    return parameters ? parameters->size() : 0;
}

// True when the parameter at `index` exists and is an ActualParameter of exactly T. Null and size
// are checked before at() is reached, so an index past the end gives false. A string parameter
// tested as int also gives false, because the cast finds another type. `index` must not be
// negative.
template <typename T>
bool holds(const Params& parameters, int index) {
    return parameters && index < parameters->size() &&
           std::dynamic_pointer_cast<ActualParameter<T>>(parameters->at(index)) != nullptr;
}

// Precondition: holds<T>(parameters, index) is true. The cast result is dereferenced unchecked, so
// callers test the parameters in their accepts function first.
template <typename T>
T valueAt(const Params& parameters, int index) {
    return std::dynamic_pointer_cast<ActualParameter<T>>(parameters->at(index))
        ->getParameterValue();
}

// Wraps an int in the form that holds<int> and valueAt<int> recognise, such as the single
// parameter an IntProperty accepts.
inline std::shared_ptr<FormalParameter> intParameter(int value) {
    return std::make_shared<ActualParameter<int>>("int", "value", value);
}

// The string counterpart, matched by holds<std::string>; the one-parameter dial accepts it.
inline std::shared_ptr<FormalParameter> stringParameter(const std::string& value) {
    return std::make_shared<ActualParameter<std::string>>("string", "value", value);
}

// Its result is what intOf unpacks. The property getters and the number-returning methods of the
// world all answer through it.
inline std::shared_ptr<ReturnValue> intValue(int value) {
    return std::make_shared<TypedReturnValue<int>>("int", value);
}

// Reads the int held by a TypedReturnValue<int>; -1 for anything else.
inline int intOf(const std::shared_ptr<ReturnValue>& value) {
    // A null handle also casts to null and gives -1. A held -1 looks the same, so a fixture value
    // of -1 could not be told from a wrong type.
    auto typed = std::dynamic_pointer_cast<TypedReturnValue<int>>(value);
    return typed ? typed->getReturnValue() : -1;
}

// A reflector whose tables the world fills.
class TableReflector : public Reflector {
public:
    // The tests reach this reflector through its Properties() and Methods() tables; it offers no
    // parameter form of the object.
    std::shared_ptr<FormalParameter> toFormalParameter() override { return nullptr; }
};

// A method made of two functions.
using plexatest::FunctionMethod;

// Accepts a null collection as well as an empty one, since sizeOf counts both as 0.
inline bool noParameters(const Params& parameters) {
    return sizeOf(parameters) == 0;
}

// An int property with its own change signal; set with exactly one int parameter.
class IntProperty : public NonListProperty {
public:
    // Creates the notifier here and delegates, because the base class and this class need the same
    // one and the base is constructed before any member exists.
    IntProperty(const std::string& name, int value)
        : IntProperty(name, value, std::make_shared<PropertyNotifierImpl>()) {}

    std::shared_ptr<ReturnValue> getValue() override { return intValue(value_); }
    bool acceptsSetParameters(Params parameters) override {
        // The size test comes first: two ints are refused even though the first would fit.
        return sizeOf(parameters) == 1 && holds<int>(parameters, 0);
    }
    // Call it after acceptsSetParameters has returned true, because valueAt relies on that check.
    // Setting goes through change(), so it fires the signal just as a change made by the test
    // does.
    std::shared_ptr<ReturnValue> setValue(Params parameters) override {
        change(valueAt<int>(parameters, 0));
        return std::make_shared<VoidReturnValue>();
    }

    int value() const { return value_; }
    // Stores the value before firing, so a callback that reads the property sees the new value. It
    // fires even when the value is the same as before.
    void change(int value) {
        value_ = value;
        notifier_->fire();
    }

private:
    // The base takes a copy of the handle, and notifier_ then takes over the original. Bases are
    // initialised before members, so the move cannot empty the handle before the base has read it.
    IntProperty(const std::string& name, int value, std::shared_ptr<PropertyNotifierImpl> notifier)
        : NonListProperty("int", name, false, true, notifier),
          notifier_(std::move(notifier)),
          value_(value) {}

    std::shared_ptr<PropertyNotifierImpl> notifier_;
    int value_;
};

// A list of ints; a change passes (added, first, count) to its subscribers.
class IntListProperty : public ListProperty {
public:
    explicit IntListProperty(const std::string& name)
        : ListProperty("list(int)", name, true, false) {}

    // The value of the list is its size as an int, not its elements; no elements are stored.
    std::shared_ptr<ReturnValue> getValue() override { return intValue(size_); }
    bool acceptsSetParameters(Params) override { return false; }
    std::shared_ptr<ReturnValue> setValue(Params) override { return nullptr; }
    std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int)> callback) override {
        // The notifier passes no arguments, so the wrapper reads the latest change from the fields
        // when it fires. It captures `this` without owning it, so the property must be alive
        // whenever the signal fires.
        return notifier_->connect([this, callback]() { callback(added_, first_, count_); });
    }

    // Records the arguments and the new size before firing, since the subscribers' wrappers read
    // them from the fields. From empty, change(true, 0, 3) makes the size 3, and change(false, 1,
    // 2) then makes it 1 and passes (false, 1, 2). The size is not clamped: removing more than was
    // added makes it negative.
    void change(bool added, int first, int count) {
        added_ = added;
        first_ = first;
        count_ = count;
        size_ += added ? count : -count;
        notifier_->fire();
    }

private:
    std::shared_ptr<PropertyNotifierImpl> notifier_ = std::make_shared<PropertyNotifierImpl>();
    bool added_ = false;
    int first_ = 0;
    int count_ = 0;
    int size_ = 0;
};

// A list of mutable entries; a change passes four arguments to its subscribers.
class EntryListProperty : public MutableListProperty {
public:
    explicit EntryListProperty(const std::string& name)
        : MutableListProperty("list(Entry)", name, true, false) {}

    // Returns how many times change() has run, so a test can see that a change arrived without
    // looking at its arguments.
    std::shared_ptr<ReturnValue> getValue() override { return intValue(changes_); }
    bool acceptsSetParameters(Params) override { return false; }
    std::shared_ptr<ReturnValue> setValue(Params) override { return nullptr; }
    std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int, int)> callback) override {
        // Same scheme as IntListProperty: the arguments travel through the fields, and the
        // property must outlive any firing.
        return notifier_->connect([this, callback]() { callback(added_, a_, b_, c_); });
    }

    // The four arguments and the counter are updated before the signal fires, so callbacks see a
    // complete change.
    void change(bool added, int a, int b, int c) {
        added_ = added;
        a_ = a;
        b_ = b;
        c_ = c;
        ++changes_;
        notifier_->fire();
    }

private:
    std::shared_ptr<PropertyNotifierImpl> notifier_ = std::make_shared<PropertyNotifierImpl>();
    bool added_ = false;
    int a_ = 0;
    int b_ = 0;
    int c_ = 0;
    int changes_ = 0;
};

// A property of none of the three subscribable kinds.
class PlainProperty : public Property {
public:
    // Derives from Property directly, so a cast to the non-list, list or mutable-list kind fails.
    // Its value is fixed at 0 and it refuses every set.
    explicit PlainProperty(const std::string& name) : Property("int", name, true, true) {}
    std::shared_ptr<ReturnValue> getValue() override { return intValue(0); }
    bool acceptsSetParameters(Params) override { return false; }
    std::shared_ptr<ReturnValue> setValue(Params) override { return nullptr; }
};

// Business objects and services of the world carry their reflector; the registered reflector
// factories hand it out, as a plug-in's factory would make one for the object.
class Reflected {
public:
    virtual ~Reflected() = default;
    // Stays null until the world assigns it; the orphan service and the "unreflected" object keep
    // it null.
    std::shared_ptr<Reflector> reflector;
};

// UnifiedBusinessObject is a virtual base, so a derived class that also inherits it virtually by
// another route holds one copy of it. Reflected is a second base, which the reflector factories
// reach by a cast from the business object.
class FixtureObject : public virtual UnifiedBusinessObject, public Reflected {
public:
    FixtureObject(std::string guid, std::string interfaceName)
        : guid_(std::move(guid)), interfaceName_(std::move(interfaceName)) {}

    // Observers are ignored and there are no notifiers: changes in this world are announced by the
    // properties, not by the objects.
    void addObserver(std::weak_ptr<UnifiedBusinessObjectObserver>) override {}
    void removeObserver(std::weak_ptr<UnifiedBusinessObjectObserver>) override {}
    std::shared_ptr<UnifiedBusinessObjectNotifiers> getUnifiedBusinessObjectNotifiers() override {
        return nullptr;
    }
    std::string getGuid() override { return guid_; }
    std::string toString() override { return interfaceName_; }
    std::string getInterfaceName() override { return interfaceName_; }

private:
    std::string guid_;
    std::string interfaceName_;
};

class FixtureService : public UnifiedService, public FixtureObject {
public:
    explicit FixtureService(std::string interfaceName)
        : FixtureObject("service:" + interfaceName, std::move(interfaceName)) {}
    // Forwards to the name held by FixtureObject, so getServiceName, toString and the interface
    // name all agree.
    std::string getInterfaceName() override { return FixtureObject::getInterfaceName(); }
    std::string getServiceName() override { return getInterfaceName(); }
    unsigned int getServiceId() override { return 0; }
    std::string getServiceVersion() override { return "1"; }
    bool isAvailable() override { return true; }
};

// An object value that continues a chained request on the object's reflector.
class ObjectValue : public UntypedObjectReturnValue {
public:
    // `object` must not be null, because its interface name is read for the base. That happens
    // before the handle is moved into object_, as bases are initialised first.
    explicit ObjectValue(std::shared_ptr<UnifiedBusinessObject> object)
        : UntypedObjectReturnValue(object->getInterfaceName()), object_(std::move(object)) {}
    std::string getString() override { return object_->getGuid(); }
    // Looks the reflector up through the factory instead of reading it from the object, so a
    // chained request takes the same route as a plug-in's object would.
    std::shared_ptr<Reflector> getReflector() override {
        return ReflectorFactory::GetReflector(object_);
    }

private:
    std::shared_ptr<UnifiedBusinessObject> object_;
};

inline const char* const kCallServiceInterface = "InterpreterTestCallService";
inline const char* const kContactServiceInterface = "InterpreterTestContactService";
inline const char* const kCallInterface = "InterpreterTestCall";
// Used by the orphan service and the "unreflected" object; the constructor registers no factory
// for it.
inline const char* const kUnreflectedInterface = "InterpreterTestUnreflected";
// Serves both as the call object's GUID and as its key in the object map, so the two cannot drift
// apart.
inline const char* const kCallGuid = "call-7";

// The world:
//   service "Calls": property Volume (int 5) and a method getVolume that the property hides;
//     methods getActiveCall (-> the call object), getCallCount (no property CallCount),
//     count (-> int 3), hangUp (-> void), nothing (-> empty handle), fail (throws),
//     dial(string) / dial(int, int); property Raw of none of the subscribable kinds.
//   service "Contacts": property Count (int 12).
//   service "Orphan": no reflector registered for its interface.
//   the call object (GUID "call-7"): property Duration (int 42), list property Participants,
//     mutable-list property History, method getRemote (-> the Contacts service).
class FixtureWorld {
public:
    // Builds from the far end of the chain to the near one: contacts, then the call, then calls.
    // getRemote and getActiveCall capture handles to objects that must already exist.
    FixtureWorld() {
        // Captures nothing, so the registered functions hold no reference to this world and stay
        // valid after it is gone. The cast goes sideways from the business object to its Reflected
        // base; an object without that base gives null.
        auto reflectorOf = [](std::shared_ptr<UnifiedBusinessObject> object) {
            auto reflected = std::dynamic_pointer_cast<Reflected>(object);
            return reflected ? reflected->reflector : nullptr;
        };
        ReflectorFactory::AddReflectorFactoryMethod(kCallServiceInterface, reflectorOf);
        ReflectorFactory::AddReflectorFactoryMethod(kContactServiceInterface, reflectorOf);
        ReflectorFactory::AddReflectorFactoryMethod(kCallInterface, reflectorOf);

        contacts = std::make_shared<FixtureService>(kContactServiceInterface);
        contactCount = std::make_shared<IntProperty>("Count", 12);
        auto contactsReflector = std::make_shared<TableReflector>();
        contactsReflector->Properties()->addProperty(contactCount);
        contacts->reflector = contactsReflector;

        call = std::make_shared<FixtureObject>(kCallGuid, kCallInterface);
        duration = std::make_shared<IntProperty>("Duration", 42);
        participants = std::make_shared<IntListProperty>("Participants");
        history = std::make_shared<EntryListProperty>("History");
        auto callReflector = std::make_shared<TableReflector>();
        callReflector->Properties()->addProperty(duration);
        callReflector->Properties()->addProperty(participants);
        callReflector->Properties()->addProperty(history);
        // A weak handle, so the method does not keep the service alive. The service must still
        // exist when getRemote runs, since ObjectValue reads the object it is given.
        std::weak_ptr<FixtureService> weakContacts = contacts;
        addMethod(*callReflector, "getRemote", noParameters,
                  [weakContacts](Params) -> std::shared_ptr<ReturnValue> {
                      return std::make_shared<ObjectValue>(weakContacts.lock());
                  });
        call->reflector = callReflector;

        calls = std::make_shared<FixtureService>(kCallServiceInterface);
        volume = std::make_shared<IntProperty>("Volume", 5);
        auto callsReflector = std::make_shared<TableReflector>();
        callsReflector->Properties()->addProperty(volume);
        callsReflector->Properties()->addProperty(std::make_shared<PlainProperty>("Raw"));
        // Answers -5 where the property Volume answers 5, so a result shows which of the two was
        // used.
        addMethod(*callsReflector, "getVolume", noParameters, [](Params) { return intValue(-5); });
        // The same non-owning capture as for getRemote: the call object must exist when
        // getActiveCall runs.
        std::weak_ptr<FixtureObject> weakCall = call;
        addMethod(*callsReflector, "getActiveCall", noParameters,
                  [weakCall](Params) -> std::shared_ptr<ReturnValue> {
                      return std::make_shared<ObjectValue>(weakCall.lock());
                  });
        addMethod(*callsReflector, "getCallCount", noParameters,
                  [](Params) { return intValue(2); });
        addMethod(*callsReflector, "count", noParameters, [](Params) { return intValue(3); });
        addMethod(*callsReflector, "hangUp", noParameters,
                  [](Params) -> std::shared_ptr<ReturnValue> {
                      return std::make_shared<VoidReturnValue>();
                  });
        // A null handle, in contrast to hangUp, which returns a real VoidReturnValue; callers have
        // to tell the two apart.
        addMethod(*callsReflector, "nothing", noParameters,
                  [](Params) -> std::shared_ptr<ReturnValue> { return nullptr; });
        // Accepts its parameters and then throws from invoke, so the exception arises during the
        // call and not during overload choice.
        addMethod(*callsReflector, "fail", noParameters,
                  [](Params) -> std::shared_ptr<ReturnValue> {
                      throw std::runtime_error("plug-in failure");
                  });
        // Returns the length of the text: dial("12345") gives 5.
        addMethod(
            *callsReflector, "dial",
            [](Params p) { return sizeOf(p) == 1 && holds<std::string>(p, 0); },
            [](Params p) { return intValue(static_cast<int>(valueAt<std::string>(p, 0).size())); });
        // A second method of the same name. The predicates require one and two parameters, so at
        // most one accepts a given call. It returns the sum: dial(3, 4) gives 7.
        addMethod(
            *callsReflector, "dial",
            [](Params p) { return sizeOf(p) == 2 && holds<int>(p, 0) && holds<int>(p, 1); },
            [](Params p) { return intValue(valueAt<int>(p, 0) + valueAt<int>(p, 1)); });
        calls->reflector = callsReflector;

        orphan = std::make_shared<FixtureService>(kUnreflectedInterface);

        services = std::make_shared<Interpreter::ServiceMap>();
        (*services)["Calls"] = calls;
        (*services)["Contacts"] = contacts;
        (*services)["Orphan"] = orphan;

        // Besides the call object, the map holds an object whose interface has no reflector
        // factory and a key whose object is null, so a lookup can succeed and still lead to
        // nothing usable.
        objects = std::make_shared<Interpreter::UnifiedBusinessObjectMap>();
        (*objects)[kCallGuid] = call;
        (*objects)["unreflected"] =
            std::make_shared<FixtureObject>("unreflected", kUnreflectedInterface);
        (*objects)["empty"] = nullptr;
    }

    // An interpreter over the three services, with the object map set.
    Interpreter interpreter() {
        // Every call makes a separate interpreter, given the world's own shared map handles.
        Interpreter result(services);
        result.setUnifiedBusinessObjectMap(objects);
        return result;
    }

    std::shared_ptr<FixtureService> calls;
    std::shared_ptr<FixtureService> contacts;
    std::shared_ptr<FixtureService> orphan;
    std::shared_ptr<FixtureObject> call;
    // The properties here are the same objects that sit in the reflector tables: after
    // volume->change(9), reading Volume through the reflector gives 9.
    std::shared_ptr<IntProperty> volume;
    std::shared_ptr<IntProperty> contactCount;
    std::shared_ptr<IntProperty> duration;
    std::shared_ptr<IntListProperty> participants;
    std::shared_ptr<EntryListProperty> history;
    std::shared_ptr<Interpreter::ServiceMap> services;
    std::shared_ptr<Interpreter::UnifiedBusinessObjectMap> objects;

private:
    // Wraps the two functions in a FunctionMethod and adds it to the reflector's table. Both are
    // taken by value and moved on, so lambdas can be passed directly.
    static void addMethod(Reflector& reflector, const std::string& name,
                          FunctionMethod::Accepts accepts, FunctionMethod::Invoke invoke) {
        reflector.Methods()->addMethod(
            std::make_shared<FunctionMethod>(name, std::move(accepts), std::move(invoke)));
    }
};

}  // namespace interpretertest
