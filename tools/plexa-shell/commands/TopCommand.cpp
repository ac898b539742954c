// `top`: a live view of the services dispatcher, the background pool, the libraries and the
// busiest members, refreshed once a second until q or Ctrl-C.
#include <fcntl.h>

#include "FigureSource.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"
#include "TopView.h"

namespace PlexaShell {

namespace {

// Declaring the command binds its options to members, which parsing fills before run() reads them.
// run() then opens a reader of figures and moves it into a TopView, whose own run() holds the
// command until the view ends. A bad descriptor or a source that cannot be opened is returned as a
// failure before any view exists.
class TopCommand : public ShellCommand {
public:
    std::string name() const override { return "top"; }
    std::string usage() const override {
        return "top [--members N] [--bus ADDRESS [--name NAME]] [--ticks-fd FD]";
    }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "top",
            "show the services dispatcher, the background pool, the libraries and the busiest "
            "members, refreshed once a second; q or Ctrl-C quits");
        source_.declare(*command);
        // The range takes 0 to 1048576 and turns away negative numbers while parsing; whether the
        // descriptor is open is left to run().
        command
            ->add_option("--ticks-fd", ticksFd_,
                         "refresh once for every byte read from the open file descriptor FD "
                         "instead of once a second")
            ->check(CLI::Range(0, 1 << 20));
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        // F_GETFD only reads the descriptor's flags, so the probe consumes no byte that would
        // count as a tick. The first test asks whether the option was given, so descriptor 0 is
        // probed too.
        if (ticksFd_ && fcntl(*ticksFd_, F_GETFD) < 0)
            return Failure::badInput("--ticks-fd " + std::to_string(*ticksFd_) +
                                     " is not an open file descriptor");
        auto reader = source_.open(session);
        if (!reader)
            return reader.failure();
        TopView view(session, printer, std::move(*reader), ticksFd_);
        auto frames = view.run();
        if (!frames)
            return frames.failure();
        return done();
    }

private:
    FigureSource source_;
    std::optional<int> ticksFd_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeTopCommand() {
    return std::make_unique<TopCommand>();
}

}  // namespace PlexaShell
