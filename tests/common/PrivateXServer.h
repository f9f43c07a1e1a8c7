#pragma once

// An X server of the test program's own (Xvfb on a free display), which ends
// with the program however the program ends.

#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nordavel::test
{
class PrivateXServer
{
public:
    // Start it from the main thread: the kernel ends the server when the
    // thread that started it ends.
    PrivateXServer()
    {
        int fds[2];

        if (pipe2 (fds, O_CLOEXEC) != 0)
            return;

        const auto parent = getpid();
        pid = fork();

        if (pid == 0)
        {
            // A crash, a kill or a timeout of the program ends the server too.
            prctl (PR_SET_PDEATHSIG, SIGTERM);

            if (getppid() != parent)
                _exit (1);

            const auto devNull = open ("/dev/null", O_RDWR);
            dup2 (devNull, STDIN_FILENO);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);

            // A copy without close-on-exec, for Xvfb to write its display number to.
            const auto numberFd = std::to_string (fcntl (fds[1], F_DUPFD, 3));
            execlp ("Xvfb", "Xvfb", "-displayfd", numberFd.c_str(), "-nolisten", "tcp",
                    "-screen", "0", "1280x1024x24", (char*) nullptr);
            _exit (127);
        }

        close (fds[1]);

        if (pid > 0)
            name = readDisplayNumber (fds[0]);

        close (fds[0]);

        if (name.empty())
            stop();
    }

    ~PrivateXServer() { stop(); }

    // ":<n>", or empty when no server could be started.
    const std::string& display() const noexcept { return name; }

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;

private:
    pid_t pid = -1;
    std::string name;

    // Xvfb writes the number once it accepts connections; the pipe closes
    // without one when it fails.
    static std::string readDisplayNumber (int fd)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        std::string number;

        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
            pollfd p { fd, POLLIN, 0 };

            if (left <= 0 || poll (&p, 1, (int) left) <= 0)
                return {};

            char c = 0;

            if (read (fd, &c, 1) != 1)
                return {};

            if (c == '\n')
                return number.empty() ? std::string() : ":" + number;

            if (c < '0' || c > '9')
                return {};

            number += c;
        }
    }

    void stop()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);

        for (int i = 0; i < 200; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) != 0)
            {
                pid = -1;
                return;
            }

            usleep (10000);
        }

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }
};
} // namespace nordavel::test
