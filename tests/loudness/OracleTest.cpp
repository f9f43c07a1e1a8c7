#include "Signals.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <random>

using namespace loudness_test;

namespace
{
// Three minutes of stereo noise stepping through levels every 4 s: loud
// passages, quiet ones under the relative gates, and near-silence under the
// absolute gate.
Programme steppedNoise (double sampleRate)
{
    const double levels[] = { -18.0, -24.0, -30.0, -45.0, -14.0, -60.0, -21.0, -36.0, -90.0, -27.0 };
    const int frames = framesOf (180.0, sampleRate);
    const int stepFrames = framesOf (4.0, sampleRate);

    Programme p { sampleRate, std::vector<std::vector<float>> (2, std::vector<float> ((size_t) frames)) };
    std::mt19937 rng (1770);
    std::normal_distribution<float> noise (0.0f, 1.0f);

    for (int n = 0; n < frames; ++n)
    {
        const auto gain = (float) gainOf (levels[(n / stepFrames) % 10]);

        for (auto& channel : p.channels)
            channel[(size_t) n] = gain * noise (rng);
    }

    return p;
}
} // namespace

class IndependentMeter : public testing::TestWithParam<double>
{
};

TEST_P (IndependentMeter, AgreesWithLibebur128)
{
    const auto p = steppedNoise (GetParam());

    LoudnessMeter meter;
    meter.prepare (p.sampleRate);
    feed (meter, p, 1000);

    std::vector<float> interleaved;

    for (int n = 0; n < p.numFrames(); ++n)
        for (const auto& channel : p.channels)
            interleaved.push_back (channel[(size_t) n]);

    auto* oracle = ebur128_init (2, (unsigned long) p.sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA);
    ASSERT_NE (oracle, nullptr);
    ASSERT_EQ (ebur128_add_frames_float (oracle, interleaved.data(), (size_t) p.numFrames()), EBUR128_SUCCESS);

    double integrated = 0.0, range = 0.0;
    ebur128_loudness_global (oracle, &integrated);
    ebur128_loudness_range (oracle, &range);
    ebur128_destroy (&oracle);

    EXPECT_NEAR (meter.integratedLufs, integrated, 0.05);
    EXPECT_NEAR (meter.loudnessRangeLu, range, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, IndependentMeter, testing::Values (44100.0, 48000.0, 96000.0));
