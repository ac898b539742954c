// `set PATH TYPE:VALUE`: set the property a path ends in.
#include "PathOptions.h"
#include "Printer.h"
#include "SecretText.h"
#include "Session.h"
#include "ShellCommand.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/TypeDescription.h"

namespace PlexaShell {

namespace {

using namespace PlexaUnified;

// Whether two type texts name the same type ("std::string" and "string" do).
bool sameType(const std::string& one, const std::string& other) {
    if (one == other)
        return true;
    const TypeDescription a = TypeCatalogue::describe(one);
    const TypeDescription b = TypeCatalogue::describe(other);
    return a.builtin && a.builtin == b.builtin && a.kind == b.kind;
}

class SetCommand : public ShellCommand {
public:
    ~SetCommand() override { SecretText::wipe(value_); }

    std::string name() const override { return "set"; }
    std::string usage() const override {
        return std::string("set PATH TYPE:VALUE ") + PathOptions::kParameterSyntax;
    }
    Argument firstArgument() const override { return Argument::Path; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand("set", "set the property PATH ends in");
        options_.declarePath(*command, "SERVICE/.../property");
        command->add_option("VALUE", value_, "TYPE:VALUE, e.g. string:Away")->required();
        options_.declareParameters(*command);
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        auto typed = ParameterText::parseTypedValue(value_);
        if (!typed)
            return typed.failure();
        auto prepared = session.prepare(options_.path, options_.parameters);
        if (!prepared)
            return prepared.failure();
        if (prepared->pieces.size() < 2)
            return Failure::badInput("the path \"" + prepared->path +
                                     "\" names no property to set");
        const std::string last = prepared->pieces.back();
        const std::string name = propertyName(last);

        // The property, when its holder is reached through property reads alone.
        std::shared_ptr<Property> property;
        if (auto holder = session.reflectorByProperties(splitHolder(*prepared)))
            property = holder->Properties()->getProperty(name);
        if (property && property->isReadOnly())
            return Failure::failed("property \"" + name + "\" is read-only");

        typed->name = name;
        auto parameter = session.makeParameter(*typed, "");
        if (!parameter)
            return parameter.failure();
        prepared->parameters.emplace_back(last, *parameter);
        auto value = session.execute(*prepared);
        if (!value) {
            // A value of the property's own type that the property refused.
            Failure& failure = value.failure();
            if (property && failure.kind == HostOutcomeKind::ParametersRejected &&
                sameType(property->getType(), typed->type)) {
                failure.notes.push_back("the interpreter said: " + failure.message);
                failure.message = "property \"" + name + "\" refused the value " +
                                  SecretText::shownValue(typed->type, typed->value);
            }
            SecretText::wipe(typed->value);
            return value.failure();
        }
        SecretText::wipe(typed->value);
        printer.value("set", prepared->path, *value, session.remember(*value));
        return done();
    }

private:
    // The pieces of the path up to the property's holder, with an object start in its
    // shorthand form so that the session finds the remembered object.
    static std::vector<std::string> splitHolder(const PreparedPath& prepared) {
        std::vector<std::string> pieces(prepared.pieces.begin(), prepared.pieces.end() - 1);
        if (prepared.startsAtObject())
            pieces.front() = Session::kObjectShorthand + prepared.guid;
        return pieces;
    }

    PathOptions options_;
    std::string value_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeSetCommand() {
    return std::make_unique<SetCommand>();
}

}  // namespace PlexaShell
