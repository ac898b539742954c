// Where the shell's results and failures go: plain text, or one JSON object per result.
#include "Output.h"

namespace PlexaShell {

Output::Output(bool json, std::ostream& out, std::ostream& err)
    : json_(json), out_(out), err_(err) {}

void Output::emit(nlohmann::json object) {
    // An "ok" that is already there must survive, because failure() sends its objects through here
    // with false.
    if (!object.contains("ok"))
        object["ok"] = true;
    // Texts from plug-ins need not be valid UTF-8; replace bad bytes rather than throw.
    out_ << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

void Output::writeText(const char* kind, const Failure& failure) {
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

void Output::warning(const Failure& failure) {
    writeText("warning", failure);
}

void Output::failure(const std::string& command, const Failure& failure) {
    // Written before the mode is checked, so the error stream gets the text in JSON mode too.
    writeText("error", failure);
    if (!json_)
        return;
    // A usage error found before a command runs may arrive with an empty command, and then the
    // failure's own command is used.
    nlohmann::json object{{"command", command.empty() ? failure.command : command},
                          {"ok", false},
                          {"exitCode", static_cast<int>(failure.code)},
                          {"error", failure.message}};
    if (line_)
        object["line"] = *line_;
    // Created as an array explicitly, so that a failure without log entries carries [] and not
    // null.
    auto entries = nlohmann::json::array();
    for (const auto& entry : failure.log) {
        // "message" keeps the raw text, while "shown" holds the explanation when that text is
        // blank.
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

void Output::help(const std::string& text) {
    // The object gets "ok": true from emit(). The text branch adds no newline, so the text must
    // bring its own.
    if (json_)
        emit({{"command", "help"}, {"text", text}});
    else
        out_ << text;
}

}  // namespace PlexaShell
