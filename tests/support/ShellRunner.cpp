// Runs the built plexa-shell as a child process and collects what it prints.
#include "ShellRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "ExecArguments.h"

// Starts the shell binary as a child, feeds it input in stages and gathers output and exit status
// into a ShellRun, over three pipes or over one pseudo-terminal. The single-input functions wrap
// their text in one stage that awaits nothing and hand it to the staged ones. Each staged function
// runs one poll loop against a fixed deadline: the output gathered so far decides when the next
// stage may be sent. After the loop it closes its descriptors and reaps the child.
extern char** environ;

namespace shelltest {

std::string ShellRun::describe() const {
    std::ostringstream text;
    text << "exit code " << exitCode << (hung ? " (hung, killed)" : "") << "\n--- stdout:\n"
         << out << "--- stderr:\n"
         << err;
    return text.str();
}

std::vector<nlohmann::json> ShellRun::jsonLines() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // Blank lines are skipped because parsing an empty text throws.
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

ShellRun runShell(const std::vector<std::string>& arguments, const std::string& input,
                  std::chrono::seconds guard) {
    return runShellInStages(arguments, {{input, ""}}, guard);
}

ShellRun runShellInStages(const std::vector<std::string>& arguments,
                          const std::vector<InputStage>& stages, std::chrono::seconds guard) {
    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 stay
    // open there. If the child inherited the write end of its own standard input, it would never
    // see end of file.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    std::vector<std::string> argv{PLEXA_SHELL_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `argv`, so it must not change from here until the
    // spawn.
    std::vector<char*> raw = plexatest::execArguments(argv);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, PLEXA_SHELL_BINARY, &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends: while it held a write end of an output pipe, reading
    // that pipe would never reach end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("posix_spawn failed");
    }

    ShellRun run;
    std::size_t stage = 0;
    std::size_t written = 0;
    int inFd = inPipe[1];
    // A full pipe then fails with EAGAIN instead of blocking. A blocking write could deadlock: the
    // shell stuck on a full output pipe, this loop stuck on its input.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
    // The stage whose input is written next: past the stages written whole whose awaited output
    // has come; standard input closes after the last one.
    auto advance = [&]() {
        // The search covers all standard output so far, so text printed before this stage was
        // written counts too. With stages {"a\n", "ok"} and {"b\n", ""}, `written` reaches 2 and
        // `stage` stays 0 until "ok" shows; then "b\n" goes out and standard input closes.
        while (stage < stages.size() && written >= stages[stage].input.size() &&
               run.out.find(stages[stage].awaitOutput) != std::string::npos) {
            ++stage;
            written = 0;
        }
        if (stage >= stages.size() && inFd >= 0) {
            close(inFd);
            inFd = -1;
        }
    };
    // Needed before the loop: a first stage with empty input awaiting nothing has nothing to
    // write, so standard input may close at once.
    advance();
    signal(SIGPIPE, SIG_IGN);  // a shell that exits early must not kill the test
    const auto deadline = std::chrono::steady_clock::now() + guard;
    int outFd = outPipe[0], errFd = errPipe[0];
    while (outFd >= 0 || errFd >= 0) {
        // Recomputed from the fixed deadline each round, so a shell that keeps printing cannot
        // extend its time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            run.hung = true;
            break;
        }
        // An open `inFd` implies `stage` is in range, since reaching the end of the stages also
        // closes it; the order of the tests relies on that.
        const bool writing = inFd >= 0 && written < stages[stage].input.size();
        // poll skips negative descriptors. The input pipe is polled only while bytes are due, as
        // an idle writable pipe would wake the loop constantly.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {writing ? inFd : -1, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? outFd : errFd;
            // A hang-up also leads to a read, which takes any remaining output before returning 0
            // and closing the stream.
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fd);
                fd = -1;
            }
        }
        if (writing && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const std::string& input = stages[stage].input;
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                close(inFd);  // the shell is gone: nothing more can be written
                inFd = -1;
                stage = stages.size();
            }
        }
        if (inFd >= 0)
            advance();
    }
    if (inFd >= 0)
        close(inFd);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, such as the SIGKILL above, gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ShellRun runShellOnTerminal(const std::vector<std::string>& arguments, const std::string& input,
                            const std::string& home, std::chrono::seconds guard) {
    return runShellOnTerminalInStages(arguments, {{input, ""}}, home, guard);
}

ShellRun runShellOnTerminalInStages(const std::vector<std::string>& arguments,
                                    const std::vector<InputStage>& stages, const std::string& home,
                                    std::chrono::seconds guard) {
    // All keys are joined into one text; the loop finds the stage borders again by summing the
    // input sizes.
    std::string input;
    for (const auto& stage : stages)
        input += stage.input;
    std::vector<std::string> argv{PLEXA_SHELL_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw = plexatest::execArguments(argv);
    std::vector<std::string> environment{"HOME=" + home, "TERM=dumb"};
    for (char** variable = environ; *variable; ++variable) {
        const std::string text(*variable);
        // Only the exact names are replaced: a variable such as HOMEDIR is kept.
        if (text.rfind("HOME=", 0) != 0 && text.rfind("TERM=", 0) != 0)
            environment.push_back(text);
    }
    std::vector<char*> env = plexatest::execArguments(environment);

    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // The arrays are built before the fork because allocating in the child could block on a
        // lock another thread held. execve returns only on failure, which then shows as exit code
        // 127.
        execve(PLEXA_SHELL_BINARY, raw.data(), env.data());
        _exit(127);
    }

    ShellRun run;
    std::size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            run.hung = true;
            break;
        }
        // Keys are typed only while the line editor reads them: once the prompt shows and while
        // the terminal is out of canonical mode. A control key typed in canonical mode (before
        // the editor switched over, or while a command runs) is lost when it switches.
        termios mode{};
        const bool editing = tcgetattr(terminal, &mode) == 0 && !(mode.c_lflag & ICANON);
        // The keys of a stage are typed once the output the stage before awaits has come.
        std::size_t typeable = 0;
        // `typeable` is how many keys may be typed so far. For {"ab", "X"} and {"c", ""} it stays
        // 2 until both keys are typed and "X" shows, then becomes 3. What the last stage awaits
        // holds nothing back here.
        for (const auto& stage : stages) {
            typeable += stage.input.size();
            if (written < typeable || run.out.find(stage.awaitOutput) == std::string::npos)
                break;
        }
        // A change of terminal mode wakes no poll, hence the short wait while keys are pending.
        const bool pending = written < input.size();
        const bool typing =
            written < typeable && editing && run.out.find("plexa> ") != std::string::npos;
        pollfd fd{terminal, static_cast<short>(POLLIN | (typing ? POLLOUT : 0)), 0};
        // While keys wait for the editor, look at the terminal's mode again every 10 ms.
        const int wait = pending && !typing ? std::min<int>(10, static_cast<int>(left.count()))
                                            : static_cast<int>(left.count());
        if (poll(&fd, 1, wait) < 0 && errno != EINTR)
            break;
        // Input is tested before hang-up so that the shell's last output is still read.
        if (fd.revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;  // EIO once the shell has exited
            run.out.append(buffer, static_cast<std::size_t>(n));
        } else if (fd.revents & (POLLHUP | POLLERR)) {
            break;
        }
        if ((fd.revents & POLLOUT) && typing) {
            // One character at a time, as typed.
            if (write(terminal, input.data() + written, 1) == 1)
                ++written;
        }
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> onSamples(std::vector<std::string> arguments) {
    // The sample options go first: {"x"} becomes {"--resources", PLEXA_SAMPLE_RESOURCES, "x"}.
    arguments.insert(arguments.begin(), {"--resources", PLEXA_SAMPLE_RESOURCES});
    return arguments;
}

}  // namespace shelltest
