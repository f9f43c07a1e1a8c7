// A whole LEARN through the built module: nordavel-host opens the plug-in's
// window, presses LEARN with the pointer at the button's place, plays the
// programme with the transport running, finishes the learn, reads the trim
// the host received and checks the window's two status lines on the screen;
// then it plays the programme again through the learned trim.

#include "HostRun.h"
#include "WavFile.h"

#include <cmath>
#include <cstdlib>

namespace moduletest
{
namespace
{

class ModuleLearnTest : public ModuleTest
{
protected:
    HostRun learn (std::vector<std::string> options, const std::string& line1, const std::string& line2)
    {
        std::vector<std::string> args { "learn", bundlePath(), "--replay",
                                         "--expect", "learnStatusLine1=" + line1,
                                         "--expect", "learnStatusLine2=" + line2 };
        args.insert (args.end(), options.begin(), options.end());
        return runHost (args);
    }
};

struct LearnCase
{
    const char* name;
    std::vector<std::string> options;
    const char* trim;     // as the host reads TRIM afterwards
    const char* line1;
    const char* line2;
    double replayVu;      // the programme's level through the learned trim
};

class ModuleLearn : public ModuleLearnTest, public ::testing::WithParamInterface<LearnCase> {};

TEST_P (ModuleLearn, SetsTheTrimThroughTheHostAndShowsTheOutcome)
{
    const auto& c = GetParam();
    const auto run = learn (c.options, c.line1, c.line2);
    ASSERT_HOST_OK (run);

    EXPECT_EQ (run["learn.click.start"], "pointer");
    EXPECT_EQ (run["learn.trim"], c.trim);
    EXPECT_EQ (run["label.learnStatusLine1"], c.line1);
    EXPECT_EQ (run["label.learnStatusLine2"], c.line2);
    EXPECT_NEAR (run.number ("replay.level.output_vu"), c.replayVu, 0.02);
}

// Sines: the level in dBFS is the peak, and the sine reads level + 18 VU.
INSTANTIATE_TEST_SUITE_P (Programmes, ModuleLearn, ::testing::Values (
    LearnCase { "QuietSineLocksUp6dB", { "--level", "-24" }, "6.0", "LOCKED", "-6.0 VU", 0.0 },
    LearnCase { "LoudSineLocksDown6dBOnTransportStop", { "--level", "-12", "--finish", "stop" }, "-6.0", "LOCKED", "+6.0 VU", 0.0 },
    LearnCase { "MonoSineBeyondRangeStopsAt24dB", { "--level", "-50", "--channels", "1" }, "24.0", "OUT OF RANGE", "Stopped at +24.0 dB", -8.0 },
    LearnCase { "BelowTheGateLeavesTheTrim", { "--level", "-60", "--set", "trim=3" }, "3.0", "NO SIGNAL", "Trim unchanged", -39.0 },
    LearnCase { "TooShortForABlockLeavesTheTrim", { "--seconds", "0.05" }, "0.0", "NO SIGNAL", "Trim unchanged", 0.0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

class ModuleLearnFromFile : public ModuleLearnTest {};

TEST_F (ModuleLearnFromFile, WarnsWhenTheTrimWouldPushAPeakToFullScale)
{
    // A -30 dBFS sine (-12 VU) with one spike at -6 dBFS: the learn sets
    // +12 dB, which would lift the spike to +6 dBFS.
    Wav programme;
    programme.channels.assign (2, std::vector<float> (2 * 48000));

    for (size_t i = 0; i < programme.numSamples(); ++i)
        for (auto& channel : programme.channels)
            channel[i] = (float) (std::pow (10.0, -30.0 / 20.0) * std::sin (2.0 * M_PI * 1000.0 * (double) i / 48000.0));

    programme.channels[0][48000] = 0.5f;
    ASSERT_TRUE (writeWav (temp.file ("spike.wav"), programme));

    // The spike's peak after the trim: 12 + 20 log10 (0.5) = +5.98 dBFS.
    const auto run = learn ({ "--in", temp.file ("spike.wav") }, "PEAK WARNING", "+6.0 dBFS");
    ASSERT_HOST_OK (run);
    EXPECT_EQ (run["learn.trim"], "12.0");
    EXPECT_EQ (run["label.learnStatusLine1"], "PEAK WARNING");
    EXPECT_EQ (run["label.learnStatusLine2"], "+6.0 dBFS");
    EXPECT_NEAR (run.number ("replay.level.output_vu"), 0.0, 0.05);
    EXPECT_NEAR (run.number ("replay.peak.output_dbfs"), 20.0 * std::log10 (0.5) + 12.0, 0.01);
}

} // namespace
} // namespace moduletest
