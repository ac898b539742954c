// A subscription to the property a path ends in, printing each change as it comes.
#include "PropertyWatch.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "Printer.h"
#include "Session.h"
#include "framework/PropertyNotifierConnection.h"
#include "interpreter/Subscription.h"

namespace PlexaShell {

namespace {

using namespace PlexaUnified;

// Connects a property subscription to the printer. PropertyWatch::start creates a shared counter,
// builds a subscription whose callbacks all end in one report lambda, and passes it to the
// session. Each change then runs through report, which checks the limit, counts the change, has
// the session remember its value and prints it. The watch itself keeps only the counter and a weak
// reference to the connection, which its destructor uses to disconnect.
std::string wallClockNow() {
    const auto now = std::chrono::system_clock::now();
    const auto time = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part within the current second: 1700000000042 ms gives 42, which the
    // padding below prints as "042".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&time, &local);
    std::ostringstream text;
    text << std::put_time(&local, "%H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis;
    return text.str();
}

// Formats list details, so true, 2, 5 becomes "(true, 2, 5)". The mutable-list callback relies on
// the closing parenthesis being the last character.
std::string listChange(bool a, int b, int c) {
    return "(" + std::string(a ? "true" : "false") + ", " + std::to_string(b) + ", " +
           std::to_string(c) + ")";
}

std::shared_ptr<Subscription> makeSubscription(
    const std::string& command, const PreparedPath& prepared, Session& session, Printer& printer,
    const std::shared_ptr<PropertyWatch::Changes>& changes) {
    // The lambda runs after this function has returned, so it copies the command and shares
    // ownership of the counter; the session and printer are captured by reference.
    auto report = [command, &session, &printer, changes](const std::string& id,
                                                         const Subscription::ValueGetter& getter,
                                                         const std::string& change) {
        // Testing before counting stops the count exactly at the limit: with a limit of 3, the
        // fourth change returns here without its value being fetched.
        if (changes->full())
            return;
        ++changes->received;
        // An empty getter yields a null value, and the change is still counted and printed.
        auto value = getter ? getter() : nullptr;
        session.remember(value);
        const std::string time = wallClockNow();
        if (printer.json()) {
            nlohmann::json object{{"command", command},
                                  {"time", time},
                                  {"identifier", id},
                                  {"value", printer.values().json(value)}};
            // Changes of non-list properties arrive with an empty text, so their objects have no
            // "change" key.
            if (!change.empty())
                object["change"] = change;
            printer.emit(object);
        } else {
            // std::endl flushes, so a change shows at once even when the output is piped.
            printer.text() << time << "  " << id << "  "
                           << printer.values().text(value).value_or("")
                           << (change.empty() ? "" : "  " + change) << std::endl;
        }
    };
    auto subscription = std::make_shared<Subscription>(prepared.steps, prepared.path);
    subscription->setNonListPropertyCallback(
        [report](std::string id, Subscription::ValueGetter getter) { report(id, getter, ""); });
    auto listCallback = [report](std::string id, Subscription::ValueGetter getter, bool a, int b,
                                 int c) { report(id, getter, listChange(a, b, c)); };
    subscription->setBasicListPropertyCallback(listCallback);
    subscription->setObjectListPropertyCallback(listCallback);
    subscription->setMutableObjectListPropertyCallback(
        [report](std::string id, Subscription::ValueGetter getter, bool a, int b, int c, int d) {
            std::string change = listChange(a, b, c);
            // Inserts the fourth number before the closing parenthesis: "(true, 2, 5)" with d = 7
            // becomes "(true, 2, 5, 7)".
            change.insert(change.size() - 1, ", " + std::to_string(d));
            report(id, getter, change);
        });
    return subscription;
}

}  // namespace

Result<std::unique_ptr<PropertyWatch>> PropertyWatch::start(const std::string& command,
                                                            const PreparedPath& prepared,
                                                            Session& session, Printer& printer,
                                                            std::optional<int> limit) {
    auto changes = std::make_shared<Changes>();
    // The limit is set before subscribing, so it already applies to a callback that comes during
    // the subscribe call.
    changes->limit = limit;
    auto subscription = makeSubscription(command, prepared, session, printer, changes);
    auto connection = session.subscribe(prepared, subscription);
    if (!connection)
        return connection.failure();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PropertyWatch>(new PropertyWatch(changes, *connection));
}

PropertyWatch::PropertyWatch(std::shared_ptr<Changes> changes,
                             std::weak_ptr<PropertyNotifierConnection> connection)
    : changes_(std::move(changes)), connection_(std::move(connection)) {}

PropertyWatch::~PropertyWatch() {
    // If the connection is already gone, lock returns null and there is nothing to disconnect.
    if (auto living = connection_.lock())
        living->disconnect();
}

int PropertyWatch::received() const {
    return changes_->received;
}

bool PropertyWatch::full() const {
    return changes_->full();
}

void PropertyWatch::printEnd(Printer& printer, const std::string& path, const char* ended) const {
    const int changes = received();
    if (printer.json())
        printer.emit(
            {{"command", "unwatch"}, {"path", path}, {"changes", changes}, {"ended", ended}});
    else
        printer.text() << "stopped watching " << path << " after " << changes
                       << (changes == 1 ? " change\n" : " changes\n");
}

}  // namespace PlexaShell
