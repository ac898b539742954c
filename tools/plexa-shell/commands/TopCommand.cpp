// `top`: a live view of the services dispatcher, the background pool, the libraries and the
// busiest members, refreshed once a second until q or Ctrl-C.
#include <fcntl.h>

#include "LocalFigures.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"
#include "TopView.h"

namespace PlexaShell {

namespace {

class TopCommand : public ShellCommand {
public:
    std::string name() const override { return "top"; }
    std::string usage() const override { return "top [--members N] [--ticks-fd FD]"; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "top",
            "show the services dispatcher, the background pool, the libraries and the busiest "
            "members, refreshed once a second; q or Ctrl-C quits");
        command->add_option("--members", members_, "show at most N members (default 10)")
            ->check(CLI::Range(0, 1000));
        command
            ->add_option("--ticks-fd", ticksFd_,
                         "refresh once for every byte read from the open file descriptor FD "
                         "instead of once a second")
            ->check(CLI::Range(0, 1 << 20));
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        if (ticksFd_ && fcntl(*ticksFd_, F_GETFD) < 0)
            return Failure::badInput("--ticks-fd " + std::to_string(*ticksFd_) +
                                     " is not an open file descriptor");
        const auto members = static_cast<std::size_t>(members_);
        TopView view(
            session, printer,
            [&]() -> Result<std::vector<nlohmann::json>> { return localFigures(session, members); },
            ticksFd_);
        auto frames = view.run();
        if (!frames)
            return frames.failure();
        return done();
    }

private:
    int members_ = 10;
    std::optional<int> ticksFd_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeTopCommand() {
    return std::make_unique<TopCommand>();
}

}  // namespace PlexaShell
