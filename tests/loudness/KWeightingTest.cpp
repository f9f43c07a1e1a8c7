#include "Signals.h"

#include <gtest/gtest.h>

#include <complex>

using namespace loudness_test;

namespace
{
double magnitudeDb (const LoudnessMeter::BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return 20.0 * std::log10 (std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
}

double kWeightingDb (double frequency, double sampleRate)
{
    return magnitudeDb (LoudnessMeter::shelfFor (sampleRate), frequency, sampleRate)
         + magnitudeDb (LoudnessMeter::highPassFor (sampleRate), frequency, sampleRate);
}

// The high-pass keeps its numerator 1, -2, 1 undivided, so its passband gain
// is its a0, which depends on the rate: +0.043 dB at 48 kHz, +0.047 dB at
// 44.1 kHz, +0.011 dB at 192 kHz.
double highPassPassbandDb (double sampleRate)
{
    const auto c = LoudnessMeter::highPassFor (sampleRate);
    return 20.0 * std::log10 (4.0 / (1.0 - c.a1 + c.a2));
}
} // namespace

TEST (KWeighting, CoefficientsAt48kHzAreTheTabulatedOnes)
{
    const LoudnessMeter meter;
    EXPECT_NEAR (meter.shelf.b0, 1.5351248596, 1e-9);
    EXPECT_NEAR (meter.shelf.b1, -2.6916961894, 1e-9);
    EXPECT_NEAR (meter.shelf.b2, 1.1983928109, 1e-9);
    EXPECT_NEAR (meter.shelf.a1, -1.6906592932, 1e-9);
    EXPECT_NEAR (meter.shelf.a2, 0.7324807742, 1e-9);
    EXPECT_EQ (meter.highPass.b0, 1.0);
    EXPECT_EQ (meter.highPass.b1, -2.0);
    EXPECT_EQ (meter.highPass.b2, 1.0);
    EXPECT_NEAR (meter.highPass.a1, -1.9900474548, 1e-9);
    EXPECT_NEAR (meter.highPass.a2, 0.9900722504, 1e-9);
}

class KWeightingAtRate : public testing::TestWithParam<double>
{
};

// The filters are designed per rate: up to 10 kHz their response has the
// shape of the 48 kHz curve, and a 1 kHz tone reads the same loudness at
// every rate but for the small difference of the filters' gain at 1 kHz.
TEST_P (KWeightingAtRate, FollowsThe48kHzCurve)
{
    const double fs = GetParam();
    LoudnessMeter meter;
    meter.prepare (fs);
    EXPECT_EQ (meter.subBlockLength, (int) std::lround (fs / 100.0));

    for (const double f : { 20.0, 38.0, 100.0, 1000.0, 1681.97, 4000.0, 10000.0 })
        EXPECT_NEAR (kWeightingDb (f, fs) - highPassPassbandDb (fs), kWeightingDb (f, 48000.0) - highPassPassbandDb (48000.0),
                     0.01)
            << f << " Hz";

    const auto tone = sineProgramme (fs, 2, 1000.0, 1.0, 1.0);
    feed (meter, tone);
    const double expected = 0.007 + kWeightingDb (1000.0, fs) - kWeightingDb (1000.0, 48000.0);
    EXPECT_NEAR (meter.integratedLufs, expected, 0.003);
    EXPECT_NEAR (meter.momentaryLufs, expected, 0.003);
}

INSTANTIATE_TEST_SUITE_P (Rates, KWeightingAtRate, testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 192000.0));
