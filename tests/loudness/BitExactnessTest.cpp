#include "Signals.h"

#include <gtest/gtest.h>

#include <random>

using namespace loudness_test;

namespace
{
// The per-sample steps in their plain order: one channel at a time, each
// phase's taps from the newest sample back, one sample at a time. The meter
// works on blocks and several lanes at once and must come to the same bits.
struct PlainMeter
{
    LoudnessMeter::BiquadCoefficients shelf, highPass;
    LoudnessMeter::BiquadState shelfState[2] {}, highPassState[2] {};
    double history[2][12] {};
    int write[2] {};
    double maxTruePeak = 0.0;
    std::vector<double> closedSubBlocks;
    double open = 0.0;
    int count = 0;
    int subBlockLength = 0;

    explicit PlainMeter (double fs)
        : shelf (LoudnessMeter::shelfFor (fs)), highPass (LoudnessMeter::highPassFor (fs)),
          subBlockLength ((int) std::lround (fs / 100.0))
    {
    }

    static double stage (const LoudnessMeter::BiquadCoefficients& c, LoudnessMeter::BiquadState& s, double x)
    {
        const double y = c.b0 * x + s.z1;
        s.z1 = (c.b1 * x - c.a1 * y) + s.z2;
        s.z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void sample (const std::vector<double>& xs)
    {
        double e = 0.0;

        for (size_t k = 0; k < xs.size(); ++k)
        {
            const double x = xs[k];
            const int w = write[k];
            history[k][w] = x;

            for (const auto& phase : LoudnessMeter::truePeakFilter)
            {
                double y = 0.0;

                for (int i = 0; i < 12; ++i)
                    y += phase[i] * history[k][(w - i + 12) % 12];

                maxTruePeak = std::max (maxTruePeak, std::abs (y));
            }

            write[k] = (w + 1) % 12;
            const double y2 = stage (highPass, highPassState[k], stage (shelf, shelfState[k], x));
            e += y2 * y2;
        }

        open += e;

        if (++count >= subBlockLength)
        {
            closedSubBlocks.push_back (open);
            open = 0.0;
            count = 0;
        }
    }
};

std::vector<double> ringInOrder (const LoudnessMeter& m)
{
    std::vector<double> v;

    for (int i = m.ringFill; i > 0; --i)
        v.push_back (m.ring[(size_t) ((m.ringWrite - i + LoudnessMeter::ringSize) % LoudnessMeter::ringSize)]);

    return v;
}
} // namespace

class BitExactness : public testing::TestWithParam<int>
{
};

TEST_P (BitExactness, BlocksGiveTheBitsOfThePlainOrder)
{
    const int numChannels = GetParam();
    const double fs = 44100.0;
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.3f);

    Programme p { fs, std::vector<std::vector<float>> ((size_t) numChannels) };

    for (auto& channel : p.channels)
        for (int n = 0; n < 150000; ++n)
            channel.push_back (noise (rng));

    LoudnessMeter meter;
    meter.prepare (fs);
    PlainMeter plain (fs);

    // Block lengths that cut the chunks, the sub-blocks and the 12-sample history anywhere.
    int from = 0;

    for (int i = 0; from < p.numFrames(); ++i)
    {
        const int n = std::min (p.numFrames() - from, std::vector<int> { 1, 7, 11, 12, 300, 513, 1000, 4097 }[(size_t) i % 8]);
        feed (meter, p, from, n, n);

        for (int j = from; j < from + n; ++j)
        {
            std::vector<double> xs;

            for (const auto& channel : p.channels)
                xs.push_back ((double) channel[(size_t) j]);

            plain.sample (xs);
        }

        from += n;
        ASSERT_EQ (meter.maxTruePeak, plain.maxTruePeak) << "after " << from << " samples";
    }

    const auto closed = ringInOrder (meter);
    ASSERT_EQ (closed.size(), (size_t) LoudnessMeter::ringSize);
    EXPECT_TRUE (std::equal (closed.begin(), closed.end(), plain.closedSubBlocks.end() - (long) closed.size()));
    EXPECT_EQ (meter.subBlockSum, plain.open);
    EXPECT_EQ (meter.subBlockCount, plain.count);
    EXPECT_EQ (meter.truePeakDbtp, (float) (20.0 * std::log10 (plain.maxTruePeak)));

    for (int k = 0; k < numChannels; ++k)
    {
        EXPECT_EQ (meter.shelfState[(size_t) k].z1, plain.shelfState[k].z1);
        EXPECT_EQ (meter.shelfState[(size_t) k].z2, plain.shelfState[k].z2);
        EXPECT_EQ (meter.highPassState[(size_t) k].z1, plain.highPassState[k].z1);
        EXPECT_EQ (meter.highPassState[(size_t) k].z2, plain.highPassState[k].z2);
        EXPECT_EQ (meter.truePeakWrite[(size_t) k], plain.write[k]);

        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ (meter.truePeakHistory[(size_t) k][i], plain.history[k][i]);
    }
}

INSTANTIATE_TEST_SUITE_P (Channels, BitExactness, testing::Values (1, 2));
