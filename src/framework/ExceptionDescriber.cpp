// ExceptionDescriber: text and category of any caught exception.
#include "framework/ExceptionDescriber.h"

#include "framework/UnifiedException.h"

namespace PlexaUnified {

namespace {

// Describes one level into `description` and hands back the nested exception it carries, if any.
// The category is set before any text is composed, so running out of memory keeps it. The
// accessors of a framework exception are plug-in code and may throw; such a failure leaves that
// part empty.
void describeLevel(const std::exception_ptr& error, ExceptionDescriber::Description& description,
                   std::exception_ptr& nested) {
    try {
        std::rethrow_exception(error);
    } catch (const UnifiedException& e) {
        description.category = ExceptionDescriber::Category::Framework;
        try {
            description.interfaceName = e.getInterfaceName();
        } catch (...) {
            // A throwing accessor leaves the name empty; the message may still be read.
        }
        try {
            description.text = e.getMessage();
        } catch (...) {
            // A throwing accessor leaves the message empty; the interface name stands in.
        }
        if (description.text.empty())
            description.text = description.interfaceName;
        if (const auto* carrier = dynamic_cast<const std::nested_exception*>(&e))
            nested = carrier->nested_ptr();
    } catch (const std::exception& e) {
        description.category = ExceptionDescriber::Category::Standard;
        description.text = e.what();
        if (const auto* carrier = dynamic_cast<const std::nested_exception*>(&e))
            nested = carrier->nested_ptr();
    } catch (...) {
        description.category = ExceptionDescriber::Category::Unknown;
        description.text = "unknown exception";
    }
}

}  // namespace

ExceptionDescriber::Description ExceptionDescriber::describe(
    const std::exception_ptr& error) noexcept {
    Description description;
    try {
        if (!error) {
            description.text = "no exception";
            return description;
        }
        std::exception_ptr nested;
        describeLevel(error, description, nested);
        for (int level = 0; nested && level < kMaxNesting; ++level) {
            std::exception_ptr next;
            Description inner;
            describeLevel(nested, inner, next);
            description.text += "; caused by: ";
            description.text += inner.text;
            nested = std::move(next);
        }
    } catch (...) {
        // Out of memory while composing the text: the category and what was composed stand.
    }
    return description;
}

ExceptionDescriber::Description ExceptionDescriber::describeCurrent() noexcept {
    return describe(std::current_exception());
}

}  // namespace PlexaUnified
