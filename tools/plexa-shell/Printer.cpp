// Where the shell's results and failures go: plain text, or JSON Lines (one object per line).
#include "Printer.h"

#include "framework/UnifiedBusinessObject.h"
#include "reflection/ReturnValue.h"

namespace PlexaShell {

// Turns command outcomes into output on two streams. In text mode, results and help go straight to
// the output stream; in JSON mode they are built as objects and handed to emit, which serializes
// them and ends the line. Failures and warnings share writeText and reach the error stream in both
// modes, and a failure in JSON mode is also sent through emit. Both streams are held by reference,
// so they must outlive the printer.
Printer::Printer(bool json, bool revealSecrets, std::ostream& out, std::ostream& err)
    : json_(json), values_(revealSecrets), out_(out), err_(err) {}

void Printer::emit(nlohmann::json object) {
    // A caller that has already set "ok", as failure does with false, keeps its value.
    if (!object.contains("ok"))
        object["ok"] = true;
    // Texts from plug-ins need not be valid UTF-8; replace bad bytes rather than throw.
    out_ << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing per object lets a program reading through a pipe see each result as soon as it is
    // emitted.
    out_.flush();
}

void Printer::value(
    const std::string& verb, const std::string& path,
    const std::shared_ptr<PlexaUnified::ReturnValue>& value,
    const std::vector<std::shared_ptr<PlexaUnified::UnifiedBusinessObject>>& objects) {
    if (json_) {
        nlohmann::json remembered = nlohmann::json::array();
        for (const auto& object : objects)
            remembered.push_back(
                {{"guid", object->getGuid()}, {"interface", object->getInterfaceName()}});
        // With a null value, "type" becomes JSON null and "list" false, so the keys are present
        // either way.
        emit({{"command", verb},
              {"path", path},
              {"type", value ? nlohmann::json(value->getReturnType()) : nlohmann::json()},
              {"list", value ? value->isList() : false},
              {"value", values_.json(value)},
              {"objects", remembered}});
        return;
    }
    // When there is no text form, no value line is printed, but the objects below still are.
    if (auto text = values_.text(value))
        out_ << *text << '\n';
    for (const auto& object : objects)
        out_ << "  = UnifiedBusinessObject:" << object->getGuid() << " ("
             << object->getInterfaceName() << ")\n";
}

void Printer::writeText(const char* kind, const Failure& failure) {
    if (line_)
        err_ << "line " << *line_ << ": ";
    err_ << kind << ": " << failure.message << '\n';
    for (const auto& entry : failure.log)
        err_ << "  " << entry.logger << " " << entry.level << ": "
             << LogCollector::shownMessage(entry) << '\n';
    for (const auto& note : failure.notes)
        err_ << "  " << note << '\n';
    err_.flush();
}

void Printer::warning(const Failure& failure) {
    writeText("warning", failure);
}

void Printer::failure(const std::string& command, const Failure& failure) {
    writeText("error", failure);
    if (!json_)
        return;
    // An empty command name falls back to the one stored in the failure, which a usage error found
    // before any command ran can carry.
    nlohmann::json object{{"command", command.empty() ? failure.command : command},
                          {"ok", false},
                          {"exitCode", static_cast<int>(failure.code)},
                          {"error", failure.message}};
    if (line_)
        object["line"] = *line_;
    auto entries = nlohmann::json::array();
    for (const auto& entry : failure.log) {
        entries.push_back({{"logger", entry.logger},
                           {"level", entry.level},
                           {"function", entry.function},
                           {"message", entry.message},
                           {"shown", LogCollector::shownMessage(entry)}});
    }
    object["log"] = entries;
    object["notes"] = failure.notes;
    emit(std::move(object));
}

void Printer::help(const std::string& text) {
    if (json_)
        emit({{"command", "help"}, {"text", text}});
    else
        out_ << text;
}

}  // namespace PlexaShell
