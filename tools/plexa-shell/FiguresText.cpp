// The text form of the sections `stats` and `top` show.
#include "FiguresText.h"

#include <iomanip>
#include <sstream>
#include <string>

namespace PlexaShell {

namespace {

using nlohmann::json;

// A field as text: a string as it is, a number or boolean in JSON form, "?" when missing.
std::string field(const json& section, const char* name) {
    const auto found = section.find(name);
    // A JSON null, as stored for an empty name, is shown like an absent field.
    if (found == section.end() || found->is_null())
        return "?";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// Microseconds as milliseconds with one decimal ("1.2 ms").
std::string millis(const json& value) {
    // A missing field arrives here as null, through the callers' default. For numbers, 1234 gives
    // "1.2 ms" and 40 gives "0.0 ms".
    if (!value.is_number())
        return "?";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value.get<double>() / 1000.0 << " ms";
    return text.str();
}

void writeDispatcher(std::ostream& out, const json& s) {
    const bool running = s.value("taskRunning", false);
    // The contains test has to come first: operator[] on a const JSON object requires the key to
    // exist.
    const bool longest = s.contains("longestTaskName") && !s["longestTaskName"].is_null();
    out << "services dispatcher\n"
        << "  queued:         " << field(s, "queueLength") << " (oldest waited "
        << field(s, "oldestTaskAgeMs") << " ms)\n"
        << "  tasks run:      " << field(s, "tasksRun") << '\n'
        << "  running:        "
        << (running ? field(s, "runningTaskName") + " for " + field(s, "runningForMs") + " ms"
                    : std::string("nothing"))
        << '\n'
        << "  longest since last look: "
        << (longest ? field(s, "longestTaskName") + " " + field(s, "longestTaskMs") + " ms"
                    : std::string("none"))
        << '\n'
        << "  stalls:         " << field(s, "stallCount") << '\n';
}

void writePool(std::ostream& out, const json& s) {
    out << "background pool\n"
        << "  threads:        " << field(s, "threads") << " (" << field(s, "busy") << " busy)\n"
        << "  waiting tasks:  " << field(s, "queueLength") << '\n'
        << "  tasks run:      " << field(s, "tasksRun") << '\n';
}

void writeLibraries(std::ostream& out, const json& s) {
    out << "libraries\n";
    // value returns a copy; holding it in a local keeps the elements alive through the loop. A
    // missing key is treated as an empty list.
    const json libraries = s.value("libraries", json::array());
    if (libraries.empty())
        out << "  (none)\n";
    for (const auto& library : libraries) {
        // setw is a minimum that applies to the next item only, so a name longer than 20
        // characters is printed whole and pushes its row to the right.
        out << "  " << std::left << std::setw(20) << field(library, "name") << ' ' << std::setw(14)
            << field(library, "state") << " load " << millis(library.value("loadMicros", json()))
            << ", injection " << millis(library.value("injectionMicros", json()));
        // The reason is added only for a library that has one, so other rows end after the
        // injection time.
        if (library.contains("loadError") && !library["loadError"].is_null())
            out << ": " << field(library, "loadError");
        out << '\n';
    }
}

void writeMembers(std::ostream& out, const json& s) {
    out << "busiest members\n";
    const json members = s.value("members", json::array());
    if (members.empty())
        out << "  (no calls yet)\n";
    for (const auto& member : members) {
        // left and right stay set on the stream, unlike setw, so each row goes back to left after
        // the previous row's right-aligned count. The service and member are joined before
        // printing so that the width of 36 pads them as one column.
        out << "  " << std::left << std::setw(36)
            << (field(member, "service") + "/" + field(member, "member")) << ' ' << std::right
            << std::setw(6) << field(member, "calls")
            << (member.value("calls", 0) == 1 ? " call, " : " calls, ") << field(member, "failures")
            << " failed, mean " << field(member, "meanMicros")
            << " us, p99 <= " << field(member, "p99Micros") << " us, max "
            << field(member, "maxMicros") << " us\n";
    }
    // Sections without this count fall back to 0 and print no such line.
    if (s.value("unrecordedCalls", 0) > 0)
        out << "  (" << field(s, "unrecordedCalls") << " calls of further members not counted)\n";
}

}  // namespace

// Prints the sections in the order given, which for a bridge is the order BusFigures::read returns
// them. Each must be a JSON object, as value throws on other types.
void writeFigures(std::ostream& out, const std::vector<json>& sections) {
    for (const auto& section : sections) {
        // A section without a name yields an empty string, which matches no branch; it is passed
        // over silently, as is one with an unknown name.
        const std::string name = section.value("section", "");
        if (name == "dispatcher")
            writeDispatcher(out, section);
        else if (name == "pool")
            writePool(out, section);
        else if (name == "libraries")
            writeLibraries(out, section);
        else if (name == "members")
            writeMembers(out, section);
    }
}

}  // namespace PlexaShell
