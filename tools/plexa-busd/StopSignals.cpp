// The stop signals of plexa-busd (SIGTERM, SIGINT, SIGHUP), taken by one thread.
#include "StopSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <iostream>

namespace PlexaBusd {

StopSignals::StopSignals(std::chrono::seconds bound) : bound_(bound) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

StopSignals::~StopSignals() {
    finished();
}

void StopSignals::start(std::function<void()> onStop) {
    onStop_ = std::move(onStop);
    thread_ = std::thread([this] { run(); });
}

void StopSignals::run() {
    int signal = 0;
    sigwait(&signals_, &signal);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (finished_)
            return;  // the host stopped on its own and released this thread
    }
    onStop_();
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, bound_, [this] { return finished_; })) {
        std::cerr << "plexa-busd: a call did not return within " << bound_.count()
                  << " s of the stop signal; exiting\n";
        _exit(1);
    }
}

void StopSignals::finished() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        finished_ = true;
    }
    changed_.notify_all();
    kill(getpid(), SIGTERM);  // releases the signal thread if no signal came
    thread_.join();
}

}  // namespace PlexaBusd
