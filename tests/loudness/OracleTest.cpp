#include "Signals.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <random>
#include <stdexcept>
#include <vector>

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
struct OracleFigures
{
    double integrated = 0.0, range = 0.0;
};

OracleFigures measureWithLibebur128 (const Programme& p)
{
    std::vector<float> interleaved;

    for (int n = 0; n < p.numFrames(); ++n)
        for (const auto& channel : p.channels)
            interleaved.push_back (channel[(size_t) n]);

    OracleFigures figures;
    auto* oracle = ebur128_init ((unsigned) p.channels.size(), (unsigned long) p.sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA);

    if (oracle == nullptr)
        throw std::runtime_error ("libebur128 refused the programme");

    ebur128_add_frames_float (oracle, interleaved.data(), (size_t) p.numFrames());
    ebur128_loudness_global (oracle, &figures.integrated);
    ebur128_loudness_range (oracle, &figures.range);
    ebur128_destroy (&oracle);
    return figures;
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

    const auto oracle = measureWithLibebur128 (p);

    EXPECT_NEAR (meter.integratedLufs, oracle.integrated, 0.05);
    // libebur128 takes a short-term value once a second, this meter every
    // 100 ms, so the values across a step weigh differently: 1 LU here, and
    // the gate's own test below.
    EXPECT_NEAR (meter.loudnessRangeLu, oracle.range, 1.0) << "loudness range";
}

// Programmes whose quiet passage lies just under or just over the range's
// relative gate (20 LU under the mean of the short-term values, about -43
// LUFS here), closer to it than the 0.691 dB of the K-weighting's
// calibration: a gate shifted by that much takes the passage in or leaves it
// out, and the range moves by some 20 LU. The passages are long enough that
// the values across the steps stay under the 10 % of the low percentile,
// whatever pace a meter takes its short-term values at.
TEST_P (IndependentMeter, RangeAgreesWhereTheRelativeGateDecides)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "quiet passage 0.3 LU under the gate", { { -20.0, 60.0 }, { -43.3, 60.0 } } },
        { "quiet passage 0.3 LU over the gate", { { -20.0, 60.0 }, { -42.7, 60.0 } } },
        { "quiet passage between loud ones, 0.5 LU under the gate", { { -20.0, 30.0 }, { -43.5, 60.0 }, { -20.0, 30.0 } } },
    };

    for (const auto& c : cases)
    {
        const auto p = toneSteps (c.steps, GetParam());
        LoudnessMeter meter;
        meter.prepare (p.sampleRate);
        feed (meter, p, 1000);
        const auto oracle = measureWithLibebur128 (p);

        EXPECT_NEAR (meter.loudnessRangeLu, oracle.range, 0.1)
            << "loudness range against libebur128, " << c.name << ": is the range's relative gate where it belongs?";
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, IndependentMeter, testing::Values (44100.0, 48000.0, 96000.0));
