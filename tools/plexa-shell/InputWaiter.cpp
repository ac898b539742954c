// Waiting for input while the services queue keeps being pumped.
#include "InputWaiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "framework/ServicesDispatcher.h"
#include "framework/ServicesDispatcherCallback.h"

namespace PlexaShell {

// The dispatcher's callback while input is awaited: every enqueue adds one to an eventfd. It owns
// the eventfd, and the dispatcher may still hold it for an enqueue in progress after removal.
class InputWaiter::Wakeup : public PlexaUnified::ServicesDispatcherCallback {
public:
    Wakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (fd_ < 0)
            throw std::runtime_error("cannot make an eventfd for the services queue");
    }
    ~Wakeup() override { close(fd_); }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void onTaskQueued() override {
        const std::uint64_t one = 1;
        (void)!write(fd_, &one, sizeof one);  // a full counter still wakes the reader
    }
    int fd() const { return fd_; }
    // Reads the counter back to zero.
    void drain() {
        std::uint64_t count = 0;
        (void)!read(fd_, &count, sizeof count);
    }

private:
    int fd_;
};

InputWaiter::InputWaiter(std::shared_ptr<PlexaUnified::ServicesDispatcher> dispatcher,
                         std::function<void()> pump)
    : dispatcher_(std::move(dispatcher)),
      pump_(std::move(pump)),
      wakeup_(std::make_shared<Wakeup>()) {}

InputWaiter::~InputWaiter() = default;

bool InputWaiter::waitReadable(int fd, bool* pumped) {
    struct Installed {
        PlexaUnified::ServicesDispatcher& dispatcher;
        ~Installed() { dispatcher.setDispatcherCallback(nullptr); }
    } installed{*dispatcher_};
    dispatcher_->setDispatcherCallback(wakeup_);
    for (;;) {
        // Tasks queued before the callback was installed gave no wake-up: run them first.
        if (dispatcher_->getQueueSize() > 0) {
            pump_();
            if (pumped)
                *pumped = true;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeup_->fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return true;  // the read that follows reports the descriptor's state
        }
        if (fds[0].revents & POLLIN)
            return true;
        if (fds[0].revents != 0)
            return (fds[0].revents & (POLLERR | POLLNVAL)) == 0 && !isatty(fd);
        if (fds[1].revents & POLLIN)
            wakeup_->drain();
    }
}

}  // namespace PlexaShell
