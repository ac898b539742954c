// `watch PATH` and `unwatch PATH`: print each change of a property in the background of the
// session, while other commands run and while the session waits for input.
#include "PathOptions.h"
#include "Printer.h"
#include "PropertyWatch.h"
#include "Session.h"
#include "ShellCommand.h"

namespace PlexaShell {

namespace {

// The two commands here meet only through the session, with the path text as the key. `watch`
// prepares the property, starts a PropertyWatch and hands it to the session, so it outlives the
// run() that made it. `unwatch` takes it back out by the same path and has it print its end.
class WatchCommand : public ShellCommand {
public:
    std::string name() const override { return "watch"; }
    std::string usage() const override {
        return std::string("watch PATH ") + PathOptions::kParameterSyntax;
    }
    Argument firstArgument() const override { return Argument::Path; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "watch",
            "print each change of the property PATH ends in as it comes, while the session goes "
            "on, until \"unwatch PATH\" or the end of the session");
        options_.declarePath(*command, "SERVICE/.../property or UnifiedBusinessObject:<guid>/...");
        options_.declareParameters(*command);
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        // Looked up by path alone, before any preparing: a second watch of the same path is
        // refused even when its parameters differ.
        if (session.watching(options_.path))
            return Failure::badInput("\"" + options_.path + "\" is watched already");
        auto prepared = session.prepare(options_.path, options_.parameters);
        if (!prepared)
            return prepared.failure();
        // Started before it is registered, so a failed start leaves no entry behind and the same
        // path can be tried again.
        auto watch = PropertyWatch::start("watch", *prepared, session, printer);
        if (!watch)
            return watch.failure();
        session.addWatch(options_.path, std::move(*watch));
        if (printer.json())
            printer.emit({{"command", "watch"}, {"path", options_.path}});
        else
            printer.text() << "watching " << options_.path << '\n';
        return done();
    }

private:
    PathOptions options_;
};

// Declares the path but no parameters, since the path alone identifies a watch.
class UnwatchCommand : public ShellCommand {
public:
    std::string name() const override { return "unwatch"; }
    std::string usage() const override { return "unwatch PATH"; }
    Argument firstArgument() const override { return Argument::Path; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand("unwatch", "end the watch of PATH");
        options_.declarePath(*command, "the path given to watch");
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        // The path has to be given as it was to `watch`, because that text is what addWatch() was
        // called with. The result is held in a local, so printEnd() can still use the watch after
        // the session has given it up.
        auto watch = session.takeWatch(options_.path);
        if (!watch)
            return Failure::badInput("\"" + options_.path + "\" is not watched");
        watch->printEnd(printer, options_.path, "unwatch");
        return done();
    }

private:
    PathOptions options_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeWatchCommand() {
    return std::make_unique<WatchCommand>();
}

std::unique_ptr<ShellCommand> makeUnwatchCommand() {
    return std::make_unique<UnwatchCommand>();
}

}  // namespace PlexaShell
