// BusType: how one reflection type name travels on D-Bus.
#include "bus/BusType.h"

#include "bus/internal/Trimmed.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaUnified::Bus {

namespace {

// Works out from a reflection type text what kind of value it names and which D-Bus signature
// carries it. `of` trims the text, settles VOID, unwraps one list level and has `classify`
// identify the element before it builds the final signature. Built-in names come from a table and
// the others from the reflector factories, so an answer can change as factories are registered.
std::string trimmed(const std::string& text) {
    return detail::trimmed(text, " \t");
}

// The kind and signature of a single (non-list) type name.
void classify(const std::string& name, BusType::Kind& kind, std::string& signature) {
    using Kind = BusType::Kind;
    struct Builtin {
        const char* name;
        Kind kind;
        const char* signature;
    };
    // Several types share a signature, so converting code must go by the kind: int and long are
    // both "i", and plain, wide and secure text are all "s". D-Bus has no single-precision type,
    // so float travels as "d".
    static const Builtin builtins[] = {
        {"int", Kind::Int, "i"},
        {"unsigned int", Kind::UnsignedInt, "u"},
        {"long", Kind::Long, "i"},
        {"long long", Kind::LongLong, "x"},
        {"bool", Kind::Bool, "b"},
        {"float", Kind::Float, "d"},
        {"char", Kind::Char, "y"},
        {"string", Kind::Text, "s"},
        {"std::string", Kind::Text, "s"},
        {"wstring", Kind::WideText, "s"},
        {"std::wstring", Kind::WideText, "s"},
        {"plexa::SecureString", Kind::SecureText, "s"},
        {"securestring", Kind::SecureText, "s"},
    };
    for (const Builtin& builtin : builtins) {
        if (name == builtin.name) {
            kind = builtin.kind;
            signature = builtin.signature;
            return;
        }
    }
    // The first registry that knows the name decides. Callback and Unknown leave `signature`
    // empty, which is what marks a type as not exportable.
    if (name == "callback" || ReflectorFactory::HasReflectorFactoryMethodForCallback(name)) {
        kind = Kind::Callback;
    } else if (ReflectorFactory::HasReflectorFactoryMethodForEnum(name)) {
        kind = Kind::Enumeration;
        signature = "s";
    } else if (ReflectorFactory::HasReflectorFactoryMethodForStruct(name)) {
        kind = Kind::Structure;
        signature = "s";
    } else if (ReflectorFactory::HasReflectorFactoryMethod(name)) {
        kind = Kind::Object;
        signature = "o";
    } else {
        kind = Kind::Unknown;
    }
}

}  // namespace

BusType BusType::of(const std::string& reflectedText) {
    BusType type;
    type.reflected = trimmed(reflectedText);
    if (type.reflected == "VOID" || type.reflected == "void") {
        type.kind = Kind::Void;
        return type;
    }
    const std::string prefix = "list(";
    // The length test demands at least one character between the parentheses, so "list()" is
    // looked up as an ordinary type name.
    if (type.reflected.size() > prefix.size() + 1 &&
        type.reflected.compare(0, prefix.size(), prefix) == 0 && type.reflected.back() == ')') {
        type.list = true;
        // Only the outer level is removed: "list( int )" gives "int", but "list(list(int))" gives
        // "list(int)", which is then looked up as a plain name.
        type.element = trimmed(
            type.reflected.substr(prefix.size(), type.reflected.size() - prefix.size() - 1));
    } else {
        type.element = type.reflected;
    }
    std::string signature;
    classify(type.element, type.kind, signature);
    // Must come before the list prefix is added; otherwise a list of callbacks would get the
    // signature "a" and count as exportable.
    if (type.kind == Kind::Callback || type.kind == Kind::Unknown) {
        return type;
    }
    if (!type.list) {
        type.signature = signature;
    } else if (type.kind == Kind::Structure) {
        type.signature = "s";  // a list of structures travels as the plug-in's list text
    } else {
        type.signature = "a" + signature;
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
