// Waiting for input while the services queue keeps being pumped.
#pragma once

#include <functional>
#include <memory>

namespace PlexaUnified {
class ServicesDispatcher;
}

namespace PlexaShell {

// Blocks until a file descriptor has input, and meanwhile runs `pump` whenever a services task is
// queued (a property change a watch prints, a feature set's work), so that the session goes on
// as it would between commands. While it waits it is the dispatcher's callback (told of every
// enqueue through an eventfd); it removes itself before it returns, so that the dispatcher's
// own waiting (waitForDispatcherTask) works again for the command that follows.
//
//   InputWaiter waiter(dispatcher, [&] { shell.pump(); });
//   waiter.waitReadable(STDIN_FILENO);   // then read() does not block
//
// Not thread-safe: the dispatcher thread only (pump runs there).
class InputWaiter {
public:
    InputWaiter(std::shared_ptr<PlexaUnified::ServicesDispatcher> dispatcher,
                std::function<void()> pump);
    ~InputWaiter();
    InputWaiter(const InputWaiter&) = delete;
    InputWaiter& operator=(const InputWaiter&) = delete;

    // Returns once `fd` is readable, at its end or in error: true when there is input to read
    // (or the end of a file or pipe, which a read reports), false when the descriptor hung up
    // with nothing left or is in error. `pumped` (when given) tells whether tasks were run.
    bool waitReadable(int fd, bool* pumped = nullptr);

private:
    class Wakeup;

    std::shared_ptr<PlexaUnified::ServicesDispatcher> dispatcher_;
    std::function<void()> pump_;
    std::shared_ptr<Wakeup> wakeup_;
};

}  // namespace PlexaShell
