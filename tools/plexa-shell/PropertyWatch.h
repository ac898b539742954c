// A subscription to the property a path ends in, printing each change as it comes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Result.h"

namespace PlexaUnified {
class PropertyNotifierConnection;
}

namespace PlexaShell {

class Printer;
class Session;
struct PreparedPath;

// Subscribes to the property a prepared path ends in and prints every change through the
// printer, tagged with the command that asked for it ("monitor", "watch"): in text
// "HH:MM:SS.mmm  <identifier>  <value>  [(list change)]", in JSON one object with "time",
// "identifier", "value" and, for a list, "change". Changes arrive while the services queue is
// pumped; after `limit` changes the rest are ignored. The destructor disconnects.
//
// Not thread-safe: the session's (dispatcher) thread only. The session and the printer must
// outlive the watch.
class PropertyWatch {
public:
    // Subscribes; a failure with the interpreter's message when the path cannot be watched.
    static Result<std::unique_ptr<PropertyWatch>> start(const std::string& command,
                                                        const PreparedPath& prepared,
                                                        Session& session, Printer& printer,
                                                        std::optional<int> limit = std::nullopt);
    ~PropertyWatch();
    PropertyWatch(const PropertyWatch&) = delete;
    PropertyWatch& operator=(const PropertyWatch&) = delete;

    // The changes printed so far.
    int received() const;
    // True once `limit` changes were printed.
    bool full() const;

    // Prints the end of a background watch of `path`: "stopped watching PATH after N changes",
    // or {"command": "unwatch", "path", "changes", "ended": `ended`} ("unwatch", "end of input").
    void printEnd(Printer& printer, const std::string& path, const char* ended) const;

    // What the callbacks share with the watch; they may outlive it if a connection is not
    // released.
    struct Changes {
        int received = 0;
        std::optional<int> limit;
        bool full() const { return limit && received >= *limit; }
    };

private:
    PropertyWatch(std::shared_ptr<Changes> changes,
                  std::weak_ptr<PlexaUnified::PropertyNotifierConnection> connection);

    std::shared_ptr<Changes> changes_;
    std::weak_ptr<PlexaUnified::PropertyNotifierConnection> connection_;
};

}  // namespace PlexaShell
