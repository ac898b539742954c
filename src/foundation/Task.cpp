// plexa::Task: default naming from the demangled dynamic type.
#include "foundation/Task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace plexa {

// Derives a default log name from the run-time type: typeid on *this sees the most derived class,
// whose name is demangled and stripped of typePrefix.
Task::Task() : typePrefix("class ") {}

Task::~Task() = default;

std::string Task::getName() {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the result needs std::free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name =
        (status == 0 && demangled) ? std::string(demangled.get()) : std::string(mangled);
    if (!typePrefix.empty() && name.compare(0, typePrefix.size(), typePrefix) == 0)
        name.erase(0, typePrefix.size());
    return name;
}

}  // namespace plexa
