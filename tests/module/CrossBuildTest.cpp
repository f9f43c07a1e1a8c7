// The same render through another system's build of the module (the tests'
// NORDAVEL_TEST_HOST, such as the Windows build under wine) and through this
// build's: the two outputs must be the same bits.

#include "HostRun.h"
#include "WavFile.h"

#include <cmath>
#include <cstring>
#include <random>

namespace moduletest
{
namespace
{

class ModuleCrossBuild : public ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();

        if (! IsSkipped() && ! testsAnotherBuild())
            GTEST_SKIP() << "no other build to compare with (NORDAVEL_TEST_HOST is not set)";
    }
};

struct CrossCase
{
    const char* name;
    std::vector<std::string> options;
};

class ModuleCrossRender : public ModuleCrossBuild, public ::testing::WithParamInterface<CrossCase> {};

TEST_P (ModuleCrossRender, OutputIsBitIdenticalToThisBuilds)
{
    // Noise under a swelling sine, with a few full-scale samples: the
    // programme is made here, so both hosts play the same bits.
    Wav programme;
    programme.channels.assign (2, std::vector<float> (48000 + 300));
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);

    for (size_t i = 0; i < programme.numSamples(); ++i)
        for (size_t c = 0; c < 2; ++c)
            programme.channels[c][i] = (float) ((double) i / 48300.0 * 0.6 * std::sin (0.0731 * (double) (i + 17 * c)))
                                     + noise (random);

    programme.channels[0][1000] = 1.0f;
    programme.channels[1][20000] = -1.0f;
    ASSERT_TRUE (writeWav (temp.file ("in.wav"), programme));

    std::vector<std::string> args { "render", "--in", temp.file ("in.wav"), "--block", "480" };
    args.insert (args.end(), GetParam().options.begin(), GetParam().options.end());

    auto theirs = args, ours = args;
    theirs.insert (theirs.begin() + 1, bundlePath());
    theirs.insert (theirs.end(), { "--out", temp.file ("theirs.wav") });
    ours.insert (ours.begin() + 1, builtBundlePath());
    ours.insert (ours.end(), { "--out", temp.file ("ours.wav") });

    const auto theirRun = runHost (theirs);
    ASSERT_HOST_OK (theirRun);
    const auto ourRun = runBuiltHost (ours);
    ASSERT_HOST_OK (ourRun);

    Wav a, b;
    std::string error;
    ASSERT_TRUE (readWav (temp.file ("theirs.wav"), a, error)) << error;
    ASSERT_TRUE (readWav (temp.file ("ours.wav"), b, error)) << error;
    ASSERT_EQ (a.channels.size(), b.channels.size());
    ASSERT_EQ (a.numSamples(), programme.numSamples());
    ASSERT_EQ (b.numSamples(), programme.numSamples());

    for (size_t c = 0; c < a.channels.size(); ++c)
        for (size_t i = 0; i < a.numSamples(); ++i)
            if (std::memcmp (&a.channels[c][i], &b.channels[c][i], sizeof (float)) != 0)
            {
                FAIL() << "channel " << c << " sample " << i << ": " << a.channels[c][i] << " here, "
                       << b.channels[c][i] << " in this build";
            }

    // Not a trivial copy: the gain was applied.
    EXPECT_NE (a.channels[0][5000], programme.channels[0][5000]);
}

INSTANTIATE_TEST_SUITE_P (Settings, ModuleCrossRender, ::testing::Values (
    CrossCase { "TrimUp6dB", { "--set", "trim=6" } },
    CrossCase { "TrimDown7Point3dBWithPhase", { "--set", "trim=-7.3", "--set", "phase=1" } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
} // namespace moduletest
