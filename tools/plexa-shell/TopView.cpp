// The live view of `top`.
#include "TopView.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "FiguresText.h"
#include "InputWaiter.h"
#include "Printer.h"
#include "Session.h"
#include "framework/UnifiedFactory.h"

namespace PlexaShell {

namespace {

// A descriptor this file opened, closed once.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0)
            close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The write end of the pipe SIGINT is told through while a view runs (async-signal-safe).
volatile sig_atomic_t interruptFd = -1;

extern "C" void onViewInterrupt(int) {
    const int fd = interruptFd;
    if (fd >= 0) {
        const char byte = 1;
        (void)!write(fd, &byte, 1);
    }
}

// Turns SIGINT into a readable pipe for its lifetime.
class InterruptPipe {
public:
    InterruptPipe() {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        read_ = fds[0];
        write_ = fds[1];
        interruptFd = write_;
        struct sigaction action {};
        action.sa_handler = onViewInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptPipe() {
        if (write_ < 0)
            return;
        sigaction(SIGINT, &previous_, nullptr);
        interruptFd = -1;
        close(read_);
        close(write_);
    }
    InterruptPipe(const InterruptPipe&) = delete;
    InterruptPipe& operator=(const InterruptPipe&) = delete;
    int fd() const { return read_; }

private:
    int read_ = -1;
    int write_ = -1;
    struct sigaction previous_ {};
};

// Standard input out of canonical mode, without echo and signal keys, while it lives (nothing
// when the input is not a terminal).
class RawKeys {
public:
    RawKeys() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~RawKeys() {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawKeys(const RawKeys&) = delete;
    RawKeys& operator=(const RawKeys&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// A timerfd that ticks once a second.
int secondTicks() {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0)
        return -1;
    itimerspec every{};
    every.it_interval.tv_sec = 1;
    every.it_value.tv_sec = 1;
    timerfd_settime(fd, 0, &every, nullptr);
    return fd;
}

bool watch(int epoll, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// What reading one key gave.
enum class Key { Quit, Redraw, Other };

Key readKey() {
    char key = 0;
    const ssize_t n = read(STDIN_FILENO, &key, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return Key::Other;
    if (n <= 0 || key == 'q' || key == 'Q' || key == '\x03')
        return Key::Quit;
    return key == ' ' ? Key::Redraw : Key::Other;
}

// Reads one tick off `fd`: false when it has ended (end of file or error).
bool readTick(int fd, bool timer) {
    std::uint64_t expirations = 0;
    char byte = 0;
    const ssize_t n = timer ? read(fd, &expirations, sizeof expirations) : read(fd, &byte, 1);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

}  // namespace

TopView::TopView(Session& session, Printer& printer, Frame frame, std::optional<int> ticksFd)
    : session_(session), printer_(printer), frame_(std::move(frame)), ticksFd_(ticksFd) {}

Outcome TopView::draw(int refresh) {
    auto sections = frame_();
    if (!sections)
        return sections.failure();
    if (printer_.json()) {
        for (auto section : *sections) {
            section["command"] = "top";
            section["refresh"] = refresh;
            printer_.emit(std::move(section));
        }
        return done();
    }
    auto& out = printer_.text();
    out << "\x1b[H\x1b[2J"
        << "plexa-shell top: refresh " << refresh << ", q quits\n\n";
    writeFigures(out, *sections);
    out.flush();
    return done();
}

Result<int> TopView::run() {
    OwnedFd timer(ticksFd_ ? -1 : secondTicks());
    const int ticks = ticksFd_ ? *ticksFd_ : timer.get();
    OwnedFd epoll(epoll_create1(EPOLL_CLOEXEC));
    InterruptPipe interrupt;
    if (ticks < 0 || epoll.get() < 0 || interrupt.fd() < 0 || !watch(epoll.get(), ticks) ||
        !watch(epoll.get(), interrupt.fd()))
        return Failure::failed("cannot set up the view's ticks");
    // An input that cannot be waited for (a regular file) has no keys to give: one frame.
    if (!watch(epoll.get(), STDIN_FILENO)) {
        if (auto drawn = draw(1); !drawn)
            return drawn.failure();
        return 1;
    }
    RawKeys keys;
    InputWaiter waiter(session_.unified()->getServicesDispatcher(), [this] {
        for (const auto& failure : session_.pump())
            printer_.failure("pump", failure);
    });
    int frames = 0;
    for (bool redraw = true;;) {
        if (redraw) {
            if (auto drawn = draw(++frames); !drawn)
                return drawn.failure();
            redraw = false;
        }
        waiter.waitReadable(epoll.get());
        std::array<epoll_event, 3> events{};
        const int ready = epoll_wait(epoll.get(), events.data(), events.size(), 0);
        for (int i = 0; i < ready; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == interrupt.fd())
                return frames;
            if (fd == STDIN_FILENO) {
                const Key key = readKey();
                if (key == Key::Quit)
                    return frames;
                redraw = redraw || key == Key::Redraw;
            } else if (fd == ticks) {
                if (readTick(ticks, !ticksFd_))
                    redraw = true;
                else
                    epoll_ctl(epoll.get(), EPOLL_CTL_DEL, ticks, nullptr);
            }
        }
    }
}

}  // namespace PlexaShell
