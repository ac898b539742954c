// `introspect PATH`: the methods and properties of the object a path reaches.
#include "PathOptions.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedService.h"
#include "reflection/ListProperty.h"
#include "reflection/MemberParameterText.h"
#include "reflection/MemberSignature.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/MutableListProperty.h"
#include "reflection/NonListProperty.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/TypeDescription.h"
#include "reflection/TypeKind.h"

namespace PlexaShell {

namespace {

using namespace PlexaUnified;

// Shows what can be called and read on the object a path reaches. reach() turns the prepared path
// into a reflector and a title, in one of three ways: a remembered object, a service, or the
// result of running the path. run() then describes the methods and properties as JSON arrays, and
// both output forms are made from these, so they cannot disagree. Parameters of callback types are
// marked because the shell cannot supply them.
std::string propertyKind(const std::shared_ptr<Property>& property) {
    if (std::dynamic_pointer_cast<NonListProperty>(property))
        return "non-list";
    // Tested before ListProperty so that a property which is both is named by the more specific
    // kind.
    if (std::dynamic_pointer_cast<MutableListProperty>(property))
        return "mutable list";
    if (std::dynamic_pointer_cast<ListProperty>(property))
        return "list";
    return "other";
}

// The parameters of a method: from its signature when it carries one, else from its
// parameters text as the one reader of such texts reads it (none when it cannot read it).
std::vector<ParameterSignature> parametersOf(const Method& method) {
    if (const auto* signature = signatureOf(method))
        return signature->parameters;
    return MemberParameterText::parse(method.getParameters()).parameters;
}

// True for a callback type: the shell has no callback objects to pass, so it cannot make such
// a parameter.
bool isCallbackType(const std::string& type) {
    const TypeKind kind = TypeCatalogue::describe(type).kind;
    return kind == TypeKind::Callback || kind == TypeKind::CallbackList;
}

class IntrospectCommand : public ShellCommand {
public:
    std::string name() const override { return "introspect"; }
    std::string usage() const override {
        return std::string("introspect PATH ") + PathOptions::kParameterSyntax;
    }
    Argument firstArgument() const override { return Argument::Path; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "introspect", "show the methods and properties of the object PATH reaches");
        options_.declarePath(*command, "service, or path to an object");
        options_.declareParameters(*command);
        return command;
    }

    Outcome run(Session& session, Printer& output) override {
        auto prepared = session.prepare(options_.path, options_.parameters);
        if (!prepared)
            return prepared.failure();
        auto target = reach(*prepared, session, output);
        if (!target)
            return target.failure();
        const auto& [reflector, title] = *target;

        const nlohmann::json methods = methodsOf(*reflector);
        const nlohmann::json properties = propertiesOf(*reflector);
        if (output.json()) {
            output.emit({{"command", "introspect"},
                         {"path", prepared->path},
                         {"object", title},
                         {"methods", methods},
                         {"properties", properties}});
            return done();
        }
        printText(output.text(), title, methods, properties);
        return done();
    }

private:
    static nlohmann::json methodsOf(Reflector& reflector) {
        nlohmann::json methods = nlohmann::json::array();
        for (const auto& method : reflector.Methods()->getMethods()) {
            nlohmann::json item{{"name", method->getMethodName()},
                                {"returnType", method->getReturnType()},
                                {"parameters", method->getParameters()}};
            nlohmann::json unmakeable = nlohmann::json::array();
            for (const auto& parameter : parametersOf(*method)) {
                if (isCallbackType(parameter.type))
                    unmakeable.push_back(parameter.name.empty() ? parameter.type : parameter.name);
            }
            if (!unmakeable.empty())
                item["callbackParameters"] = unmakeable;
            methods.push_back(item);
        }
        return methods;
    }

    static nlohmann::json propertiesOf(Reflector& reflector) {
        nlohmann::json properties = nlohmann::json::array();
        for (const auto& name : reflector.Properties()->getPropertyNames()) {
            auto property = reflector.Properties()->getProperty(name);
            properties.push_back({{"name", name},
                                  {"type", property->getType()},
                                  {"readOnly", property->isReadOnly()},
                                  {"kind", propertyKind(property)}});
        }
        return properties;
    }

    static void printText(std::ostream& out, const std::string& title,
                          const nlohmann::json& methods, const nlohmann::json& properties) {
        out << title << '\n' << "  methods:\n";
        if (methods.empty())
            out << "    (none)\n";
        for (const auto& method : methods) {
            out << "    " << method["returnType"].get<std::string>() << ' '
                << method["name"].get<std::string>() << '('
                << method["parameters"].get<std::string>() << ')';
            if (method.contains("callbackParameters")) {
                std::string names;
                for (const auto& name : method["callbackParameters"])
                    names += (names.empty() ? "" : ", ") + name.get<std::string>();
                out << "  [callback parameter " << names << ": the shell cannot make it]";
            }
            out << '\n';
        }
        out << "  properties:\n";
        if (properties.empty())
            out << "    (none)\n";
        for (const auto& property : properties) {
            out << "    " << property["name"].get<std::string>() << ": "
                << property["type"].get<std::string>() << ", "
                << (property["readOnly"].get<bool>() ? "read-only" : "read-write") << ", "
                << property["kind"].get<std::string>() << '\n';
        }
    }

    // The reflector the path reaches and the title line naming it.
    static Result<std::pair<std::shared_ptr<Reflector>, std::string>> reach(
        const PreparedPath& prepared, Session& session, const Printer& printer) {
        std::shared_ptr<Reflector> reflector;
        std::string title;
        if (prepared.pieces.size() == 1 && prepared.startsAtObject()) {
            auto found = session.object(prepared.guid);
            if (!found)
                return Failure::failed("no business object with GUID \"" + prepared.guid +
                                       "\" is remembered in this session");
            reflector = ReflectorFactory::GetReflector(found);
            title = found->getInterfaceName() + " " + prepared.guid;
        } else if (prepared.pieces.size() == 1) {
            auto service = session.service(prepared.path);
            if (!service)
                return service.failure();
            reflector = *service;
            const auto object = session.serviceObject(prepared.path);
            title =
                prepared.path + " (" + object->getInterfaceName() + " " + object->getGuid() + ")";
        } else {
            auto value = session.execute(prepared);
            if (!value)
                return value.failure();
            session.remember(*value);
            reflector = *value ? (*value)->getReflector() : nullptr;
            if (!reflector)
                return Failure::failed("what \"" + prepared.path + "\" reaches (" +
                                       (*value ? "type \"" + (*value)->getReturnType() + "\""
                                               : std::string("no value")) +
                                       ") has no reflector: it is not an object");
            title = (*value)->getReturnType() + " " + printer.values().text(*value).value_or("");
        }
        if (!reflector)
            return Failure::failed("\"" + prepared.path + "\" has no reflector");
        return std::make_pair(reflector, title);
    }

    PathOptions options_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeIntrospectCommand() {
    return std::make_unique<IntrospectCommand>();
}

}  // namespace PlexaShell
