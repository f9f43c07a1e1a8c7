#include "HostRun.h"

#include "PrivateXServer.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace moduletest
{

bool HostRun::has (const std::string& key) const
{
    return values.count (key) != 0;
}

std::string HostRun::operator[] (const std::string& key) const
{
    auto it = values.find (key);
    return it == values.end() ? std::string() : it->second;
}

double HostRun::number (const std::string& key) const
{
    const auto text = (*this)[key];
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);
    return text.empty() || end == text.c_str() ? std::nan ("") : value;
}

static std::string environment (const char* name, const std::string& fallback = {})
{
    const auto* value = std::getenv (name);
    return value != nullptr && *value != 0 ? std::string (value) : fallback;
}

bool testsAnotherBuild()
{
    return ! environment ("NORDAVEL_TEST_HOST").empty();
}

const std::string& hostPath()
{
    static const std::string path (environment ("NORDAVEL_TEST_HOST", NORDAVEL_HOST_PATH));
    return path;
}

const std::string& bundlePath()
{
    static const std::string path (environment ("NORDAVEL_TEST_BUNDLE", NORDAVEL_BUNDLE_PATH));
    return path;
}

const std::string& builtBundlePath()
{
    static const std::string path (NORDAVEL_BUNDLE_PATH);
    return path;
}

// Keys are single words ("level.output_vu"); anything else on a line is noise
// from the libraries.
static void parseLines (HostRun& run)
{
    std::istringstream lines (run.output);
    std::string line;

    while (std::getline (lines, line))
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        const auto colon = line.find (": ");

        if (colon == std::string::npos || colon == 0 || line.find (' ') < colon)
            continue;

        run.values.emplace (line.substr (0, colon), line.substr (colon + 2));
    }
}

// The host starts JUCE's GUI side, which without DISPLAY tries ":0.0": often
// another test program's private server, which may go away mid-run. So the
// host gets an X server of this program's own, started on the first run, or
// the one DISPLAY names when Xvfb is missing. A host under a launcher (wine)
// takes the display it was given: the launcher's desktop and pointer live on
// the display its first program opened, for every program that follows.
static std::string hostDisplay()
{
    const auto* given = std::getenv ("DISPLAY");

    if (given != nullptr && ! environment ("NORDAVEL_TEST_HOST_LAUNCHER").empty())
        return given;

    static const nordavel::test::PrivateXServer server;

    if (! server.display().empty())
        return server.display();

    return given != nullptr ? given : "";
}

// /tmp/x.wav -> Z:\tmp\x.wav, as wine maps the root directory.
static std::string windowsPath (std::string arg)
{
    if (arg.empty() || arg[0] != '/')
        return arg;

    for (auto& c : arg)
        if (c == '/')
            c = '\\';

    return "Z:" + arg;
}

static HostRun runProgram (std::vector<std::string> command, int timeoutSeconds);

HostRun runHost (const std::vector<std::string>& args, int timeoutSeconds)
{
    const auto launcher = environment ("NORDAVEL_TEST_HOST_LAUNCHER");
    std::vector<std::string> command;

    if (! launcher.empty())
        command.push_back (launcher);

    command.push_back (hostPath());

    for (auto& a : args)
        command.push_back (launcher.empty() ? a : windowsPath (a));

    return runProgram (command, timeoutSeconds);
}

HostRun runBuiltHost (const std::vector<std::string>& args, int timeoutSeconds)
{
    std::vector<std::string> command { NORDAVEL_HOST_PATH };
    command.insert (command.end(), args.begin(), args.end());
    return runProgram (command, timeoutSeconds);
}

static HostRun runProgram (std::vector<std::string> command, int timeoutSeconds)
{
    HostRun run;
    const auto display = hostDisplay();

    if (display.empty())
    {
        run.output = "no X server for nordavel-host: Xvfb could not be started and DISPLAY is not set";
        return run;
    }

    std::vector<std::string> settings { "DISPLAY=" + display };

    for (auto** e = environ; *e != nullptr; ++e)
        if (std::string (*e).rfind ("DISPLAY=", 0) != 0)
            settings.emplace_back (*e);

    std::vector<char*> envp;

    for (auto& e : settings)
        envp.push_back (e.data());

    envp.push_back (nullptr);

    std::vector<char*> argv;

    for (auto& a : command)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    int fds[2];

    if (pipe (fds) != 0)
        return run;

    const auto parent = getpid();
    const auto pid = fork();

    if (pid == 0)
    {
        // The host goes with the test program, as its X server does.
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (getppid() != parent)
            _exit (127);

        dup2 (fds[1], STDOUT_FILENO);
        dup2 (fds[1], STDERR_FILENO);
        close (fds[0]);
        close (fds[1]);

        execve (argv[0], argv.data(), envp.data());
        _exit (127);
    }

    close (fds[1]);

    if (pid < 0)
    {
        close (fds[0]);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    char buffer[4096];
    int status = 0;
    bool reaped = false;

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (left <= 0)
        {
            run.timedOut = true;
            kill (pid, SIGKILL);
            break;
        }

        pollfd p { fds[0], POLLIN, 0 };
        const auto ready = poll (&p, 1, (int) std::min<long long> (left, 100));

        if (ready < 0 && errno != EINTR)
            break;

        if (ready > 0)
        {
            const auto n = read (fds[0], buffer, sizeof (buffer));

            if (n <= 0)
                break;

            run.output.append (buffer, (size_t) n);
            continue;
        }

        // A program the host started may hold the pipe open after the host is
        // gone (wine's desktop does, for seconds): the run ends with the host,
        // once what it wrote before it ended is read.
        if (ready == 0 && waitpid (pid, &status, WNOHANG) == pid)
        {
            reaped = true;
            pollfd rest { fds[0], POLLIN, 0 };

            while (poll (&rest, 1, 0) > 0)
            {
                const auto n = read (fds[0], buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                run.output.append (buffer, (size_t) n);
            }

            break;
        }
    }

    close (fds[0]);

    if (! reaped)
        waitpid (pid, &status, 0);
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    parseLines (run);
    return run;
}

TempDir::TempDir()
{
    auto pattern = (std::filesystem::temp_directory_path() / "nordavel-module-XXXXXX").string();

    if (mkdtemp (pattern.data()) != nullptr)
        path = pattern;
}

TempDir::~TempDir()
{
    if (! path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
}

std::string TempDir::file (const std::string& name) const
{
    return (std::filesystem::path (path) / name).string();
}

void ModuleTest::SetUp()
{
    if (hostPath().empty())
        GTEST_SKIP() << "built without the tools: no nordavel-host";

    ASSERT_TRUE (std::filesystem::exists (hostPath())) << hostPath();
    ASSERT_TRUE (std::filesystem::exists (bundlePath())) << bundlePath();
}

} // namespace moduletest
