/// @file
/// ExceptionDescriber: a caught exception of any kind as text and as a category a host can branch
/// on.
#pragma once

#include <exception>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

/// Describes a caught exception, whatever its type: a std::exception by its what(), one of the
/// framework's exception families (UnifiedException and below, which do not derive from
/// std::exception) by its message, anything else as "unknown exception". Hosts and the plug-in
/// entry use it wherever an exception from plug-in code must be logged or answered instead of
/// propagated:
///
/// ```
///  try { runPluginCode(); }
///  catch (...) {
///      const auto d = PlexaUnified::ExceptionDescriber::describeCurrent();
///      if (d.category == PlexaUnified::ExceptionDescriber::Category::Framework) ...
///      log("failed: " + d.text);
///  }
/// ```
///
/// An exception that carries a nested one (std::throw_with_nested) is described with its nested
/// chain, outermost first, up to kMaxNesting levels.
///
/// Never throws: a failure while describing (a message accessor that throws, no memory for the
/// text) gives what could be composed, at worst an empty text with the right category.
/// Thread-safe: every operation works only on its argument.
class PLEXA_EXPORT ExceptionDescriber {
public:
    /// What kind of exception was caught. Branch on this, never on the text.
    enum class Category {
        None,       ///< no exception: an empty std::exception_ptr, or no handler is active
        Standard,   ///< derived from std::exception; the text is its what()
        Framework,  ///< derived from UnifiedException; the text is its getMessage(), or its
                    /// interface name when the message is empty
        Unknown     // anything else (an int, a type of its own); the text is "unknown exception"
    };

    /// What describe() answers.
    struct Description {
        /// The kind of exception, to branch on.
        Category category = Category::None;
        /// For people: exactly the texts above, then "; caused by: " and the nested exception's
        /// text for each nested level.
        std::string text;
        /// For a framework exception its getInterfaceName() ("DispatcherAccessException", ...);
        /// empty for every other category.
        std::string interfaceName;
    };

    /// How many nested exceptions below the outermost one are described.
    static constexpr int kMaxNesting = 8;

    /// Describes `error`; Category::None with the text "no exception" when it is empty.
    static Description describe(const std::exception_ptr& error) noexcept;

    /// Describes the exception being handled (std::current_exception()); call it inside a catch
    /// clause. Outside one it answers Category::None.
    static Description describeCurrent() noexcept;

    ExceptionDescriber() = delete;
};

}  // namespace PlexaUnified
