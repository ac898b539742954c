// Where the shell's results and failures go: plain text, or one JSON object per result.
#include "Output.h"

namespace PlexaShell {

Output::Output(bool json, std::ostream& out, std::ostream& err)
    : json_(json), out_(out), err_(err) {}

void Output::emit(nlohmann::json object) {
    if (!object.contains("ok"))
        object["ok"] = true;
    // Texts from plug-ins need not be valid UTF-8; replace bad bytes rather than throw.
    out_ << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

void Output::failure(const std::string& command, const std::string& message,
                     const std::vector<LogCollector::Entry>& log,
                     const std::vector<std::string>& notes) {
    err_ << prefix_ << "error: " << message << '\n';
    for (const auto& entry : log)
        err_ << "  " << entry.logger << " " << entry.level << ": " << entry.message << '\n';
    for (const auto& note : notes)
        err_ << "  " << note << '\n';
    err_.flush();
    if (!json_)
        return;
    nlohmann::json object{{"command", command}, {"ok", false}, {"error", message}};
    auto entries = nlohmann::json::array();
    for (const auto& entry : log) {
        entries.push_back({{"logger", entry.logger},
                           {"level", entry.level},
                           {"function", entry.function},
                           {"message", entry.message}});
    }
    object["log"] = entries;
    object["notes"] = notes;
    emit(std::move(object));
}

}  // namespace PlexaShell
