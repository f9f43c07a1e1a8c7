// Audio through the built module: TRIM, PHASE and the wrapper's Bypass,
// checked sample by sample against the programme that went in.

#include "HostRun.h"
#include "WavFile.h"

#include <cmath>
#include <fstream>

namespace moduletest
{
namespace
{

constexpr int blockSize = 512;

float decibelsToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// Every sample after the first block is gain * input (float arithmetic, so a
// hair of tolerance); reports the first sample that is not.
void expectScaledCopy (const Wav& in, const Wav& out, float gain)
{
    ASSERT_EQ (out.channels.size(), in.channels.size());
    ASSERT_EQ (out.numSamples(), in.numSamples());

    for (size_t c = 0; c < in.channels.size(); ++c)
    {
        for (size_t i = blockSize; i < in.numSamples(); ++i)
        {
            const auto expected = gain * in.channels[c][i];

            if (std::abs (out.channels[c][i] - expected) > 1.0e-6f)
            {
                ADD_FAILURE() << "channel " << c << " sample " << i << ": got " << out.channels[c][i]
                              << ", expected " << expected << " (gain " << gain << ")";
                return;
            }
        }
    }
}

struct ToneCase
{
    const char* name;
    std::vector<std::string> settings;
    int channels;
    float gain;
};

class ModuleRenderTone : public ModuleTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P (ModuleRenderTone, OutputIsTheInputScaledByTrimAndPolarity)
{
    const auto& c = GetParam();
    std::vector<std::string> args { "render", bundlePath(), "--channels", std::to_string (c.channels),
                                    "--block", std::to_string (blockSize),
                                    "--input-out", temp.file ("in.wav"), "--out", temp.file ("out.wav") };

    for (auto& s : c.settings)
    {
        args.push_back ("--set");
        args.push_back (s);
    }

    const auto run = runHost (args);
    ASSERT_HOST_OK (run);

    // The default tone is a 1 kHz sine at -18 dBFS: 0 VU.
    EXPECT_NEAR (run.number ("level.input_vu"), 0.0, 0.01);
    EXPECT_NEAR (run.number ("level.gain_db"), 20.0 * std::log10 (std::abs (c.gain)), 0.01);

    Wav in, out;
    std::string error;
    ASSERT_TRUE (readWav (temp.file ("in.wav"), in, error)) << error;
    ASSERT_TRUE (readWav (temp.file ("out.wav"), out, error)) << error;
    ASSERT_EQ (in.channels.size(), (size_t) c.channels);
    EXPECT_EQ (out.sampleRate, 48000.0);

    expectScaledCopy (in, out, c.gain);
}

INSTANTIATE_TEST_SUITE_P (Settings, ModuleRenderTone, ::testing::Values (
    ToneCase { "Neutral", {}, 2, 1.0f },
    ToneCase { "TrimUp6dB", { "trim=6" }, 2, decibelsToGain (6.0f) },
    ToneCase { "TrimUp6dBAndPhase", { "trim=6", "phase=1" }, 2, -decibelsToGain (6.0f) },
    ToneCase { "PhaseOnly", { "phase=1" }, 2, -1.0f },
    ToneCase { "MonoTrimDown12dB", { "trim=-12" }, 1, decibelsToGain (-12.0f) },
    ToneCase { "MonoPhase", { "phase=1" }, 1, -1.0f },
    // With the host's bypass on, the wrapper passes the audio through and the
    // processor's trim and polarity are not applied.
    ToneCase { "BypassIgnoresTrimAndPhase", { "trim=6", "phase=1", "bypass=1" }, 2, 1.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

class ModuleRender : public ModuleTest {};

TEST_F (ModuleRender, TreatsEachChannelOfAWavFileAlike)
{
    // Different signals left and right, at 44.1 kHz, so a swapped, shared or
    // resampled channel shows.
    Wav in;
    in.sampleRate = 44100.0;
    in.channels.assign (2, std::vector<float> (44100));

    for (size_t i = 0; i < in.numSamples(); ++i)
    {
        const auto t = (double) i / in.sampleRate;
        in.channels[0][i] = (float) (0.1 * std::sin (2.0 * M_PI * 440.0 * t));
        in.channels[1][i] = (float) (0.25 * std::sin (2.0 * M_PI * 3000.0 * t + 1.0));
    }

    ASSERT_TRUE (writeWav (temp.file ("in.wav"), in));

    const auto run = runHost ({ "render", bundlePath(), "--in", temp.file ("in.wav"), "--out", temp.file ("out.wav"),
                                "--block", std::to_string (blockSize), "--set", "trim=-6", "--set", "phase=1" });
    ASSERT_HOST_OK (run);
    EXPECT_EQ (run["render.sample_rate"], "44100");

    Wav out;
    std::string error;
    ASSERT_TRUE (readWav (temp.file ("out.wav"), out, error)) << error;
    EXPECT_EQ (out.sampleRate, 44100.0);
    expectScaledCopy (in, out, -decibelsToGain (-6.0f));
}

TEST_F (ModuleRender, TrimIsSetInSteps)
{
    // -12.04 dB is not on the 0.1 dB grid: the module takes -12.0.
    const auto run = runHost ({ "render", bundlePath(), "--seconds", "0.5", "--set", "trim=-12.04" });
    ASSERT_HOST_OK (run);
    EXPECT_EQ (run["set.TRIM"], "-12.0");
    EXPECT_NEAR (run.number ("level.gain_db"), -12.0, 0.01);
}

TEST_F (ModuleRender, RefusesWhatItCannotPlay)
{
    std::ofstream (temp.file ("not-a-wav.wav")) << "text, not audio";

    const struct
    {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        { { "render", bundlePath(), "--in", temp.file ("missing.wav") }, 2 },
        { { "render", bundlePath(), "--in", temp.file ("not-a-wav.wav") }, 2 },
        { { "render", bundlePath(), "--set", "volume=3" }, 2 },
        { { "render", bundlePath(), "--channels", "3" }, 1 },
        { { "render", bundlePath(), "--frobnicate", "1" }, 1 },
        { { "render" }, 1 },
    };

    for (auto& c : cases)
    {
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_FALSE (run.has ("level.output_vu")) << run.output;
    }
}

} // namespace
} // namespace moduletest
