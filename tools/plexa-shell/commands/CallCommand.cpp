// `call PATH` and `get PATH`: run a request and print its result.
#include "Session.h"
#include "ShellCommand.h"

namespace PlexaShell {

namespace {

class CallCommand : public ShellCommand {
public:
    std::vector<std::string> names() const override { return {"call", "get"}; }

    Outcome run(const Command& command, Session& session) override {
        auto prepared = session.prepare(command.path, command.parameters);
        if (!prepared)
            return prepared.failure();
        auto value = session.execute(*prepared);
        if (!value)
            return value.failure();
        session.printValue(command.name, prepared->path, *value);
        return done();
    }
};

}  // namespace

std::unique_ptr<ShellCommand> makeCallCommand() {
    return std::make_unique<CallCommand>();
}

}  // namespace PlexaShell
