// A small world reflected with the builder: a workshop service with a member of every reflected
// kind, the objects, enumeration, structure and callback it uses, and a helper that runs textual
// requests through the real interpreter as a host does.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/SecureString.h"
#include "framework/ServiceBase.h"
#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedFactory.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "reflection/Long.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ToFormalParameterConversions.h"
#include "reflection/UnifiedCallback.h"

namespace buildertest {

// Gives tests a small in-memory service and a way to call it by text. For each test the fixture
// builds a factory, a workshop and an interpreter, and reflectWorld must have run before the first
// request. A request travels from call(), which turns textual parameters into typed ones, through
// the interpreter to a Workshop method, and returns as an Outcome with rendered text or an error.
// The objects map is shared between parameter conversion and the interpreter, so both see the same
// entries.
enum class Colour { Red, Green, Blue };

struct Point {
    static constexpr const char* kReflectedName = "Point";
    int x = 0;
    int y = 0;
};

// A business object the workshop makes and takes.
class Item : public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    static constexpr const char* kReflectedName = "Item";
    Item(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, std::string name)
        : UnifiedBusinessObjectImpl(std::move(factory), "Item"), name_(std::move(name)) {}
    std::string getInterfaceName() override { return "Item"; }
    std::string getName() const { return name_; }

protected:
    void createNotifiers() override {}

private:
    std::string name_;
};

// A callback the workshop takes.
class Listener : public PlexaUnified::UnifiedCallback {
public:
    static constexpr const char* kReflectedName = "Listener";
    std::string getInterfaceName() override { return "Listener"; }
    int heard = 0;
};

// One member per reflected kind. Changes check update access (dispatcher thread only).
class Workshop : public PlexaUnified::ServiceBase {
public:
    // The base gets a copy of factory because the pointer is moved into factory_ afterwards; bases
    // are initialised before members, so the copy is still valid.
    explicit Workshop(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : ServiceBase(factory, {"Workshop", 900, "2.5"}), factory_(std::move(factory)) {}

    std::string echo(const std::string& text) const { return text; }
    int add(int a, int b) const { return a + b; }
    // The cast comes before the multiplication so that the doubling is done in long long:
    // 2000000000 gives 4000000000, which a 32-bit int could not hold.
    long long widen(PlexaUnified::Long value) const { return static_cast<long long>(value) * 2; }
    unsigned int count(const std::vector<int>& values) const {
        return static_cast<unsigned int>(values.size());
    }
    float half(float value) const { return value / 2; }
    bool negate(bool value) const { return !value; }
    // Empty text has no first character, so '?' stands in for it.
    char initial(const std::string& text) const { return text.empty() ? '?' : text[0]; }
    std::wstring wide(const std::wstring& text) const { return text + L"!"; }
    plexa::SecureString keep(const plexa::SecureString& secret) const { return secret; }
    // The first word contains a semicolon itself, so the list has two elements, not three, however
    // it is rendered.
    std::vector<std::string> words() const { return {"a;b", "c"}; }
    std::vector<int> numbers() const { return {1, 2, 3}; }
    // Steps to the following enumerator by its number and wraps at the end: Red (0) gives Green
    // (1), and Blue gives Red. A colour added after Blue needs the wrap test moved to it.
    Colour next(Colour colour) const {
        return colour == Colour::Blue ? Colour::Red
                                      : static_cast<Colour>(static_cast<int>(colour) + 1);
    }
    int colourCount(const std::vector<Colour>& colours) const {
        return static_cast<int>(colours.size());
    }
    // Swaps the coordinates, so {3, 4} becomes {4, 3} and a mix-up of the fields would show.
    Point mirror(Point point) const { return {point.y, point.x}; }
    int pointCount(const std::vector<Point>& points) const {
        return static_cast<int>(points.size());
    }
    // The item is stored before notify, so a reader reacting to the notification already finds it
    // in getItems and lastChange.
    std::shared_ptr<Item> makeItem(const std::string& name) {
        auto item = std::make_shared<Item>(factory_, name);
        items_.push_back(item);
        notify("items");
        return item;
    }
    std::vector<std::shared_ptr<Item>> getItems() const { return items_; }
    // The item must not be null, as it is dereferenced without a test.
    std::string nameOf(const std::shared_ptr<Item>& item) const { return item->getName(); }
    int itemCount(const std::vector<std::shared_ptr<Item>>& items) const {
        return static_cast<int>(items.size());
    }
    // The count is kept on the caller's own listener, so a test can see there that its object, not
    // a copy, arrived.
    void listen(const std::shared_ptr<Listener>& listener) { ++listener->heard; }
    void fail() { throw std::runtime_error("the workshop is closed"); }
    // The prefix tells which overload ran: the number 7 gives "int 7", the text "7" gives "string
    // 7".
    std::string describe(int value) const { return "int " + std::to_string(value); }
    std::string describe(const std::string& value) const { return "string " + value; }

    std::string getTitle() const { return title_; }
    // Access is checked before the title changes, and observers are notified once the new title is
    // in place. The rule against empty titles is not here but in the validator given at
    // registration.
    void setTitle(const std::string& title) {
        EnsureUpdateAccess(true);
        title_ = title;
        notify("title");
    }
    Colour getColour() const { return colour_; }
    // Raises no notification, in line with the nullptr its registration passes where "title" names
    // its notifier.
    void setColour(Colour colour) {
        EnsureUpdateAccess(true);
        colour_ = colour;
    }
    std::shared_ptr<Item> getFavourite() const { return favourite_; }
    // A null pointer is stored as it is and leaves the workshop without a favourite.
    void setFavourite(const std::shared_ptr<Item>& item) {
        EnsureUpdateAccess(true);
        favourite_ = item;
    }
    struct Change {
        bool added;
        int index;
        int count;
    };
    // Worked out from the current size rather than recorded: after the third makeItem it is {true,
    // 2, 1}, one item added at index 2. It describes the latest makeItem, the one place where
    // items_ grows.
    Change lastChange() const { return {true, static_cast<int>(items_.size()) - 1, 1}; }

private:
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory_;
    std::vector<std::shared_ptr<Item>> items_;
    std::string title_ = "Workshop";
    Colour colour_ = Colour::Red;
    std::shared_ptr<Item> favourite_;
};

// Registers the reflection of the world (once per process).
void reflectWorld();

// The outcome of one request.
struct Outcome {
    bool ok = false;
    std::string text;   // the rendered result when ok
    std::string error;  // the interpreter's message otherwise
    // The unrendered result, for checks on its type or object; null whenever ok is false.
    std::shared_ptr<PlexaUnified::ReturnValue> value;
};

// A parameter of a request, as texts.
struct Param {
    // Names the method in the request path that this parameter belongs to.
    std::string method;
    std::string type;
    std::string name;
    std::string value;
};

// A factory whose dispatcher thread is the test's thread, a registered workshop, and an
// interpreter over it with the objects and callbacks maps a host keeps.
class BuilderWorld : public testing::Test {
protected:
    // The test framework runs this once per suite, before the suite's first test.
    static void SetUpTestSuite() { reflectWorld(); }

    // Everything is built anew for each test, so items, titles and colours do not leak from one
    // test to the next. The key "Workshop" is the first step of a request path, as in
    // "Workshop/add".
    void SetUp() override {
        factory = std::make_shared<PlexaUnified::UnifiedFactory>();
        workshop = std::make_shared<Workshop>(factory);
        auto services = std::make_shared<
            std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedService>>>();
        (*services)["Workshop"] = workshop;
        interpreter = std::make_unique<PlexaUnified::Interpreter>(services);
        interpreter->setUnifiedBusinessObjectMap(objects);
    }

    // Converts every parameter, executes the request and renders the result. Failures come back in
    // Outcome::error instead of failing the test, so that tests can check the messages.
    Outcome call(const std::string& path, const std::vector<Param>& params = {}) {
        auto request = std::make_shared<PlexaUnified::Request>(path);
        for (const auto& p : params) {
            auto parameter = PlexaUnified::ReflectionTypeConversion::ToFormalParameterConversions::
                GetFormalParameterFromStrings(p.type, p.name, p.value, objects, callbacks);
            // A text that cannot be converted ends the call before anything is executed, with a
            // message such as "no parameter from int:x".
            if (!parameter)
                return {false, "", "no parameter from " + p.type + ":" + p.value, nullptr};
            request->addParameterToMethod(p.method, parameter);
        }
        auto result = interpreter->execute(request);
        if (!result->isSuccess())
            return {false, "", result->getErrorMessage(), nullptr};
        return {true,
                PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
                    GetReturnValueAsString(result->getResult()),
                "", result->getResult()};
    }

    std::shared_ptr<PlexaUnified::UnifiedFactory> factory;
    std::shared_ptr<Workshop> workshop;
    std::unique_ptr<PlexaUnified::Interpreter> interpreter;
    std::shared_ptr<std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedBusinessObject>>>
        objects = std::make_shared<
            std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedBusinessObject>>>();
    // Used for converting callback parameters in call(); SetUp hands the interpreter just the
    // objects map.
    std::shared_ptr<std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedCallback>>>
        callbacks = std::make_shared<
            std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedCallback>>>();
};

}  // namespace buildertest

// An enumeration cannot hold a static kReflectedName member as the classes do, so its name is
// attached from outside, at global scope and with the qualified type.
PLEXA_REFLECTED_NAME(buildertest::Colour, "Colour");
