/// @file
/// The one catalogue of reflected type names: what a type name stands for and how it is handled.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "reflection/BuiltinType.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeDescription.h"
#include "reflection/TypeForms.h"
#include "reflection/TypeKind.h"

namespace PlexaUnified {

class FormalParameter;
class ReturnValue;
class UnifiedBusinessObject;
class UnifiedCallback;

/// Answers, for any type name of the reflection vocabulary, what it stands for and how a value of
/// it is made from text and written as text, for hosts and for the layers above reflection:
///
/// ```
///  TypeDescription t = TypeCatalogue::describe("list(Contact)");
///  // t.kind == TypeKind::BusinessObjectList, t.elementName == "Contact"
///  auto p = TypeCatalogue::makeParameter("int", "index", "42");   // ActualParameter<int>
///  std::string text = TypeCatalogue::renderValue(result);           // the value as text
/// ```
///
/// The built-in value types are the catalogue's own constant entries (builtins()); they are not
/// registrations, and a plug-in registering a factory under a built-in name changes none of them.
/// Plug-in types are known through the reflection registries (ReflectorFactory,
/// ActualParameterFactory), which stay the public face of registration with their own rules: the
/// catalogue only reads them. The callback factories of the interpreter layer
/// (ReflectionCallbackFactory) make host-side callback objects, not parameter types, and are not
/// part of the catalogue.
///
/// A layer above reflection attaches what it needs per type (its own `Form`) once, with
/// attach(TypeForms\<Form>), and reads it back with formOf\<Form>(); see TypeForms.
///
/// Thread-safety: as the registries. Structure layouts and attachments are registered while
/// plug-ins and hosts set up, before lookups run on other threads; lookups only read and may then
/// run on any thread.
class PLEXA_EXPORT TypeCatalogue {
public:
    /// The business objects an "object" parameter's text may name, keyed by that text (hosts use
    /// GUIDs); may be an empty handle.
    using ObjectMap =
        std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>;
    /// The callbacks a "callback" parameter's text may name, keyed by that text; may be an empty
    /// handle.
    using CallbackMap = std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedCallback>>>;

    TypeCatalogue() = delete;

    /// What `typeName` stands for (TypeKind lists the order of tests). Calls no plug-in code and
    /// never throws. An unknown name gives kind Unknown; a "list(" name whose element is unknown
    /// gives kind Unknown with elementName set.
    [[nodiscard]] static TypeDescription describe(const std::string& typeName);

    /// The built-in value types in the vocabulary's order (int, unsigned int, float, bool, long,
    /// char, string, wstring, plexa::SecureString, long long). The entries live as long as the
    /// library.
    [[nodiscard]] static std::span<const BuiltinType> builtins() noexcept;

    /// The built-in value type called `typeName` (either of its names), or null.
    [[nodiscard]] static const BuiltinType* findBuiltin(std::string_view typeName) noexcept;

    /// Every type name a parameter may use: the built-in names (builtins() order, each with its
    /// list form), then "object", "null" and "callback", then every plug-in type name registered
    /// with the registries, ascending, with its kind. Calls no plug-in code.
    [[nodiscard]] static std::vector<TypeDescription> knownTypes();

    /// The parameter of type `type` named `name` made from the text `value`, exactly as
    /// ToFormalParameterConversions::GetFormalParameterFromStrings makes it (same order of
    /// lookups, same results); an empty handle on any failure. Never throws.
    [[nodiscard]] static std::shared_ptr<FormalParameter> makeParameter(
        const std::string& type, const std::string& name, const std::string& value,
        ObjectMap objects = nullptr, CallbackMap callbacks = nullptr);

    /// The text of a value, exactly as ReturnTypeToStringConversions::GetReturnValueAsString
    /// renders it. Exceptions from plug-in code pass to the caller.
    [[nodiscard]] static std::string renderValue(std::shared_ptr<ReturnValue> value);

    /// Records the fields of a structure registered with fields (structure\<S>().field(...));
    /// replaces an earlier layout of the same type name. An empty handle is ignored.
    static void setStructureLayout(std::shared_ptr<const StructureLayout> layout);

    /// Removes the layout recorded for `typeName`, if any (a structure that gets hand-written
    /// text conversions after its fields).
    static void clearStructureLayout(const std::string& typeName);

    /// The layout recorded for exactly `typeName`, or an empty handle.
    [[nodiscard]] static std::shared_ptr<const StructureLayout> structureLayout(
        const std::string& typeName);

    /// Attaches the forms of one higher layer; a second attach of the same Form replaces the first.
    template <class Form>
    static void attach(TypeForms<Form> forms) {
        attached<Form>() = std::move(forms);
    }

    /// The form attached for `type` (see TypeForms::find), or null when none applies or nothing
    /// was attached. The pointer lives until the next attach of the same Form.
    template <class Form>
    [[nodiscard]] static const Form* formOf(const TypeDescription& type) {
        return attached<Form>().find(type);
    }

private:
    template <class Form>
    static TypeForms<Form>& attached() {
        static TypeForms<Form> forms;
        return forms;
    }
};

}  // namespace PlexaUnified
