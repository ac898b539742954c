// `libraries`: every manifest's library with what it provides and its load state ("not
// loaded", "injected", "entry missing: Inject<Name>", "load failed: <why>"), and the manifests
// no library could be read from.
#include <algorithm>
#include <filesystem>

#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"
#include "TovikCoreUtils/FileUtils.h"
#include "framework/LibraryLoadState.h"
#include "framework/LibraryRecord.h"
#include "framework/RegistryKey.h"

namespace PlexaShell {

namespace {

namespace fs = std::filesystem;
using PlexaUnified::LibraryRecord;

// Lists the libraries the session has records of, and finds the service folders whose manifest
// gave no record. The listing is built once as JSON and printed from there in either form; unread
// manifests then decide between success, a warning and a failure. Names and ids come as parallel
// lists that may differ in length, so the shorter one is filled with null: names {a, b} with ids
// {7} give a with 7 and b with null.
nlohmann::json pairs(const std::vector<std::string>& names, const std::vector<unsigned int>& ids,
                     bool keys) {
    nlohmann::json items = nlohmann::json::array();
    for (std::size_t i = 0; i < std::max(names.size(), ids.size()); ++i) {
        nlohmann::json item;
        // Service and feature-set names are registry keys and are reduced to their name part;
        // authenticator names are passed with keys false and shown unchanged.
        item["name"] =
            i < names.size()
                ? nlohmann::json(keys ? std::string(PlexaUnified::nameOfRegistryKey(names[i]))
                                      : names[i])
                : nlohmann::json();
        item["id"] = i < ids.size() ? nlohmann::json(ids[i]) : nlohmann::json();
        items.push_back(item);
    }
    return items;
}

// Gives "a (7), b (?)" for the pairs a with 7 and b with null, and "(none)" for an empty array.
std::string describe(const nlohmann::json& items) {
    std::string text;
    for (const auto& item : items) {
        text += text.empty() ? "" : ", ";
        text += item["name"].is_null() ? "?" : item["name"].get<std::string>();
        text += " (" + (item["id"].is_null() ? std::string("?") : item["id"].dump()) + ")";
    }
    return text.empty() ? std::string("(none)") : text;
}

// The manifests the loader looks for (services/<Name>/<Name>.xml) that gave no library record.
// A manifest counts as read when a record's library file lies in its folder; when there are as
// many records as manifests, every one was read.
std::vector<std::string> unreadManifests(
    const std::string& resources, const std::vector<std::shared_ptr<LibraryRecord>>& records) {
    std::vector<fs::path> folders;
    std::error_code error;
    // The error_code overloads report through error instead of throwing: a missing services
    // directory ends the loop at once and leaves no folders.
    for (fs::directory_iterator it(fs::path(resources) / "services", error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            folders.push_back(it->path().lexically_normal());
    }
    // Directory iteration has no defined order; sorting keeps the output the same from run to run.
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> unread;
    if (folders.size() <= records.size())
        return unread;
    for (const auto& folder : folders) {
        // Paths are compared by their normalized spelling, not on disk: "res/services/./A/libA.so"
        // has the parent "res/services/A" and matches that folder. A relative and an absolute
        // spelling of one folder would not match.
        const bool read = std::any_of(records.begin(), records.end(), [&](const auto& record) {
            return fs::path(record->path).lexically_normal().parent_path() == folder;
        });
        if (!read)
            unread.push_back((folder / (folder.filename().string() + ".xml")).string());
    }
    return unread;
}

class LibrariesCommand : public ShellCommand {
public:
    std::string name() const override { return "libraries"; }
    std::string usage() const override { return "libraries"; }

    CLI::App* declare(CLI::App& app) override {
        return app.add_subcommand(
            "libraries", "list every library with its services, feature sets and authenticators");
    }

    Outcome run(Session& session, Printer& output) override {
        const auto records = session.records();
        const std::string resources = TovikCoreUtils::FileUtils::getResourcesDirectory();
        nlohmann::json libraries = nlohmann::json::array();
        for (const auto& record : records) {
            libraries.push_back(
                {{"name", record->name},
                 {"path", record->path},
                 {"loaded", record->module != nullptr},
                 {"state", PlexaUnified::toString(record->loadState())},
                 {"loadError", record->loadError()},
                 {"services", pairs(record->serviceNames, record->serviceIds, true)},
                 {"featureSets", pairs(record->featureSetNames, record->featureSetIds, true)},
                 {"authenticators",
                  pairs(record->authenticatorNames, record->authenticatorIds, false)}});
        }
        const auto unread = unreadManifests(resources, records);
        if (output.json()) {
            output.emit({{"command", "libraries"},
                         {"resources", resources},
                         {"libraries", libraries},
                         {"unreadManifests", unread}});
        } else {
            auto& out = output.text();
            if (libraries.empty() && unread.empty())
                out << "no libraries below " << resources << "/services\n";
            for (const auto& library : libraries) {
                const std::string error = library["loadError"].get<std::string>();
                out << library["name"].get<std::string>() << " ("
                    << library["state"].get<std::string>() << (error.empty() ? "" : ": " + error)
                    << ")\n"
                    << "  path:           " << library["path"].get<std::string>() << '\n'
                    << "  services:       " << describe(library["services"]) << '\n'
                    << "  feature sets:   " << describe(library["featureSets"]) << '\n'
                    << "  authenticators: " << describe(library["authenticators"]) << '\n';
            }
        }
        if (unread.empty())
            return done();
        std::string message = "no library could be read from the manifest";
        message += unread.size() == 1 ? " " : "s ";
        for (std::size_t i = 0; i < unread.size(); ++i)
            message += (i ? ", " : "") + unread[i];
        Failure failure = Failure::failed(message, session.manifestLog());
        if (!records.empty()) {
            // Some libraries are usable: the listing stands, the unread manifests are a warning.
            output.warning(failure);
            return done();
        }
        return failure;
    }
};

}  // namespace

std::unique_ptr<ShellCommand> makeLibrariesCommand() {
    return std::make_unique<LibrariesCommand>();
}

}  // namespace PlexaShell
