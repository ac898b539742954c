// BusType: how one reflection type name travels on D-Bus.
#include "bus/BusType.h"

#include "bus/internal/Trimmed.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeCatalogue.h"

namespace PlexaUnified::Bus {

namespace {

// Works out how a reflected type text travels on D-Bus. The bridge's table of kinds and signatures
// is attached to the type catalogue on first use; BusType::of() then asks the catalogue what a
// text means and looks up its form there. Structures registered with fields recurse through
// recordOf(), which calls BusType::of() for each field. An empty signature is the shared mark for
// "cannot travel": recordOf() tests it on fields, and exportable() tests it together with the Void
// kind.
std::string trimmed(const std::string& text) {
    return detail::trimmed(text, " \t");
}

// The bridge's form of a catalogue type: its kind and its signature as a single value.
struct BusForm {
    BusType::Kind kind = BusType::Kind::Unknown;
    const char* signature = "";
};

// Attaches the bridge's one table to the catalogue, once.
void attachForms() {
    // The initialiser of a function-local static runs once, even with concurrent callers, so the
    // table is attached a single time however often BusType::of() runs.
    static const bool attached = [] {
        using Kind = BusType::Kind;
        TypeForms<BusForm> forms;
        forms.forBuiltin("int", {Kind::Int, "i"})
            .forBuiltin("unsigned int", {Kind::UnsignedInt, "u"})
            .forBuiltin("long", {Kind::Long, "i"})
            .forBuiltin("long long", {Kind::LongLong, "x"})
            .forBuiltin("bool", {Kind::Bool, "b"})
            .forBuiltin("float", {Kind::Float, "d"})
            .forBuiltin("char", {Kind::Char, "y"})
            .forBuiltin("string", {Kind::Text, "s"})
            .forBuiltin("wstring", {Kind::WideText, "s"})
            .forBuiltin("plexa::SecureString", {Kind::SecureText, "s"})
            .forKind(TypeKind::Enumeration, {Kind::Enumeration, "s"})
            .forKind(TypeKind::Structure, {Kind::Structure, "s"})
            .forKind(TypeKind::BusinessObject, {Kind::Object, "o"})
            .forKind(TypeKind::Callback, {Kind::Callback, ""});
        TypeCatalogue::attach(std::move(forms));
        return true;
    }();
    (void)attached;
}

bool isCallback(const std::string& name) {
    return name == "callback" || ReflectorFactory::HasReflectorFactoryMethodForCallback(name);
}

// The fields of a structure registered with fields; false when one of them cannot travel.
bool recordOf(const std::shared_ptr<const StructureLayout>& layout, BusType& type) {
    std::string signature = "(";
    // Fields are described in layout order, which fixes the order inside the D-Bus struct: an int
    // followed by a list(string) gives "(ias)". A structure field recurses and adds its own
    // brackets.
    for (const StructureFieldType& field : layout->fields) {
        BusType fieldType = BusType::of(field.type);
        if (fieldType.signature.empty()) {
            return false;
        }
        signature += fieldType.signature;
        type.fields.push_back(std::move(fieldType));
    }
    type.layout = layout;
    type.signature = signature + ")";
    return !layout->fields.empty();
}

}  // namespace

BusType BusType::of(const std::string& reflectedText) {
    // Has to come before the formOf() lookup below, which finds the bridge's forms only once they
    // are attached.
    attachForms();
    BusType type;
    type.reflected = trimmed(reflectedText);
    if (type.reflected == "VOID" || type.reflected == "void") {
        type.kind = Kind::Void;
        return type;
    }
    TypeDescription description = TypeCatalogue::describe(type.reflected);
    type.element = type.reflected;
    // A text of unknown kind still counts as a list when the catalogue names an element and the
    // text ends in ")". The element is then judged on its own, so problem() can tell a list of
    // callbacks from an unknown type.
    if (description.isList() ||
        (description.kind == TypeKind::Unknown && !description.elementName.empty() &&
         type.reflected.back() == ')')) {
        type.list = true;
        type.element = trimmed(description.elementName);
        // From here on the description is that of the element, so kind and form are the element's
        // too.
        description = TypeCatalogue::describe(type.element);
    }
    // Tested ahead of the form lookup, so that a name registered both as a callback and as
    // something else ends here with no signature.
    if (isCallback(type.element)) {
        type.kind = Kind::Callback;
        return type;
    }
    // If the element is itself a list, as in "list(list(int))", there is no form, the kind becomes
    // Unknown and the type is not exported.
    const BusForm* form =
        description.isList() ? nullptr : TypeCatalogue::formOf<BusForm>(description);
    type.kind = form ? form->kind : Kind::Unknown;
    if (type.kind == Kind::Callback || type.kind == Kind::Unknown) {
        return type;
    }
    if (!type.list) {
        if (type.kind == Kind::Structure && description.layout &&
            recordOf(description.layout, type)) {
            return type;
        }
        // recordOf() may have stored some fields before it met one that cannot travel; they are
        // dropped because the structure now travels as text.
        type.fields.clear();
        type.signature = form->signature;
    } else if (type.kind == Kind::Structure) {
        type.signature = "s";  // a list of structures travels as the plug-in's list text
    } else {
        // The element's signature follows the array code: "list(int)" gives "ai".
        type.signature = std::string("a") + form->signature;
    }
    return type;
}

std::string BusType::problem() const {
    if (kind == Kind::Callback) {
        return "\"" + reflected + "\" is a callback, which cannot travel on D-Bus";
    }
    if (kind == Kind::Unknown) {
        return "\"" + reflected + "\" is no type the bridge knows";
    }
    return {};
}

}  // namespace PlexaUnified::Bus
