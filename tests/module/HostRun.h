#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moduletest
{

// One run of nordavel-host: its exit code and its "key: value" lines.
struct HostRun
{
    int exitCode = -1;
    bool timedOut = false;
    std::string output;                          // stdout and stderr, merged
    std::map<std::string, std::string> values;   // the first value of each key

    bool has (const std::string& key) const;
    std::string operator[] (const std::string& key) const;   // "" when missing
    double number (const std::string& key) const;            // NaN when missing or not a number
};

// Runs nordavel-host with the arguments and waits for it (killed after the timeout).
HostRun runHost (const std::vector<std::string>& args, int timeoutSeconds = 120);

// The host and bundle under test: this build's, or another system's build
// given by NORDAVEL_TEST_HOST and NORDAVEL_TEST_BUNDLE, run through
// NORDAVEL_TEST_HOST_LAUNCHER (wine for a Windows build, which then gets its
// absolute paths as Windows paths on drive Z:).
const std::string& hostPath();
const std::string& bundlePath();

// This build's own host and bundle, whatever the tests run against.
HostRun runBuiltHost (const std::vector<std::string>& args, int timeoutSeconds = 120);
const std::string& builtBundlePath();
bool testsAnotherBuild();

// A directory of its own for each test, removed afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();

    std::string file (const std::string& name) const;

private:
    std::string path;
};

// Skips when the build has no host (tools off), and gives each test a
// scratch directory.
class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override;

    TempDir temp;
};

// Stops the test, showing the host's output, unless the run ended with 0.
#define ASSERT_HOST_OK(run) \
    ASSERT_TRUE ((run).exitCode == 0 && ! (run).timedOut) << "exit " << (run).exitCode << "\n" << (run).output

} // namespace moduletest
