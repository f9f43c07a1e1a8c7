#include "Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

using namespace loudness_test;

namespace
{
// The same bits, or NaN on both sides: a NaN sample leaves NaNs in the ring.
bool same (double a, double b)
{
    return std::equal_to<> {} (a, b) || (std::isnan (a) && std::isnan (b));
}

// The per-sample steps in their plain order: one channel at a time, each
// phase's taps from the newest sample back, one sample at a time. The meter
// works on blocks and several lanes at once, and skips the interpolation where
// it cannot raise the peak; it must come to the same bits.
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

                // A NaN never raises the peak.
                if (std::abs (y) > maxTruePeak)
                    maxTruePeak = std::abs (y);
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

    // After each block, as the meter does: filters and an open sub-block left
    // NaN or infinite start again from rest.
    void endBlock (int numChannels)
    {
        for (int k = 0; k < numChannels; ++k)
            if (! (std::isfinite (shelfState[k].z1) && std::isfinite (shelfState[k].z2)
                   && std::isfinite (highPassState[k].z1) && std::isfinite (highPassState[k].z2)))
                shelfState[k] = highPassState[k] = {};

        if (! std::isfinite (open))
            open = 0.0;
    }

    // The mean energy of the newest n closed sub-blocks, summed from the newest back.
    double meanOfNewest (size_t n) const
    {
        double sum = 0.0;

        for (size_t i = 0; i < n; ++i)
            sum += closedSubBlocks[closedSubBlocks.size() - 1 - i];

        return sum / ((double) n * (double) subBlockLength);
    }

    static float loudnessOf (double m)
    {
        return m > 0.0 ? (float) (10.0 * std::log10 (m) - 0.691) : -std::numeric_limits<float>::infinity();
    }
};

std::vector<double> ringInOrder (const LoudnessMeter& m)
{
    std::vector<double> v;

    for (int i = m.ringFill; i > 0; --i)
        v.push_back (m.ring[(size_t) ((m.ringWrite - i + LoudnessMeter::ringSize) % LoudnessMeter::ringSize)]);

    return v;
}

constexpr int frames = 150000;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

std::vector<float> noise (std::mt19937& rng, float sigma)
{
    std::normal_distribution<float> gauss (0.0f, sigma);
    std::vector<float> v ((size_t) frames);

    for (auto& x : v)
        x = gauss (rng);

    return v;
}

// Noise at a level that steps every 0.25 s, loud passages between quiet ones
// that the meter skips, then quiet noise with a spike every 331 samples, each
// one higher than the last: the peak rises right after skipped stretches,
// and spikes fall in the last samples before skipped stretches.
std::vector<float> steppedWithSpikes (std::mt19937& rng)
{
    const float gains[] = { 1.0f, 0.15f, 0.3f, 0.1f, 1.3f, 0.2f, 0.05f, 1.6f, 0.25f };
    auto v = noise (rng, 0.3f);

    for (int n = 0; n < frames; ++n)
        v[(size_t) n] *= n < frames / 2 ? gains[(n / 11025) % 9] : 0.05f;

    float spike = 2.0f;

    for (int n = frames / 2; n < frames; n += 331, spike += 0.002f)
        v[(size_t) n] = (n / 331) % 2 == 0 ? spike : -spike;

    return v;
}

// Stepped noise with NaNs in loud and in quiet passages, some a few samples
// after a spike that raised the peak, then an infinity of each sign near the end.
std::vector<float> withNansAndInfinities (std::mt19937& rng)
{
    auto v = steppedWithSpikes (rng);

    for (const int n : { 5000, 14000, 30000, 60000, 90000, 90001, 120000 })
        v[(size_t) n] = notANumber;

    for (int n = frames / 2 + 331 * 40 + 20; n < frames / 2 + 331 * 60; n += 331)
        v[(size_t) n] = notANumber;

    v[140000] = infinity;
    v[145000] = -infinity;
    return v;
}

// A slow fade-up where each sample is either loud or a millionth of a
// millionth of that: the 12-tap sums are rounded, so their order shows in the
// bits of the peak, which rises all the time.
std::vector<float> wideRangeFadeUp (std::mt19937& rng)
{
    std::uniform_real_distribution<float> magnitude (0.5f, 1.0f);
    std::bernoulli_distribution loud (0.5), positive (0.5);
    std::vector<float> v ((size_t) frames);

    for (int n = 0; n < frames; ++n)
    {
        const float level = (0.05f + 1.9f * (float) n / (float) frames) * (loud (rng) ? 1.0f : 1e-12f);
        v[(size_t) n] = (positive (rng) ? level : -level) * magnitude (rng);
    }

    return v;
}

// Quiet noise, a spike, then the twelve samples that drive one phase to its
// largest output (each sample the sign of its tap), repeated a little louder
// each time: every pattern raises the peak by 0.1 % and reaches the bound the
// meter skips by, with no rounding.
std::vector<float> worstCasePatterns (std::mt19937& rng)
{
    auto v = noise (rng, 0.01f);
    v[1000] = 1.95f;
    float amplitude = 0.95f;

    for (int end = 3000, p = 1; end < frames; end += 997, p = 3 - p, amplitude *= 1.001f)
        for (int i = 0; i < 12; ++i)
            v[(size_t) (end - i)] = LoudnessMeter::truePeakFilter[p][i] < 0.0 ? -amplitude : amplitude;

    return v;
}

struct PlainOrderCase
{
    const char* name;
    std::vector<float> (*channel) (std::mt19937&);
    int numChannels;
};

void PrintTo (const PlainOrderCase& c, std::ostream* os)
{
    *os << c.name << ", " << c.numChannels << " channel(s)";
}
} // namespace

class BitExactness : public testing::TestWithParam<PlainOrderCase>
{
};

TEST_P (BitExactness, BlocksGiveTheBitsOfThePlainOrder)
{
    const auto& c = GetParam();
    const double fs = 44100.0;
    std::mt19937 rng (7);

    Programme p { fs, {} };

    for (int k = 0; k < c.numChannels; ++k)
        p.channels.push_back (c.channel (rng));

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

        plain.endBlock (c.numChannels);

        from += n;

        // The history too, after every block: a block that leaves the
        // interpolation out must still leave its last samples behind.
        ASSERT_EQ (meter.maxTruePeak, plain.maxTruePeak) << "after " << from << " samples";

        for (int k = 0; k < c.numChannels; ++k)
        {
            ASSERT_EQ (meter.truePeakWrite[(size_t) k], plain.write[k]) << "after " << from << " samples";

            for (size_t h = 0; h < 12; ++h)
                ASSERT_TRUE (same (meter.truePeakHistory[(size_t) k][h], plain.history[k][h]))
                    << "channel " << k << ", slot " << h << ", after " << from << " samples";
        }
    }

    const auto closed = ringInOrder (meter);
    ASSERT_EQ (closed.size(), (size_t) LoudnessMeter::ringSize);
    EXPECT_TRUE (std::equal (closed.begin(), closed.end(), plain.closedSubBlocks.end() - (long) closed.size(), same));
    EXPECT_TRUE (same (meter.subBlockSum, plain.open));
    EXPECT_EQ (meter.subBlockCount, plain.count);
    EXPECT_EQ (meter.truePeakDbtp, (float) (20.0 * std::log10 (plain.maxTruePeak)));
    EXPECT_TRUE (same (meter.ringMean (40), plain.meanOfNewest (40)));
    EXPECT_TRUE (same (meter.ringMean (300), plain.meanOfNewest (300)));
    EXPECT_EQ (meter.momentaryLufs, PlainMeter::loudnessOf (plain.meanOfNewest (40)));
    EXPECT_EQ (meter.shortTermLufs, PlainMeter::loudnessOf (plain.meanOfNewest (300)));

    for (int k = 0; k < c.numChannels; ++k)
    {
        EXPECT_TRUE (same (meter.shelfState[(size_t) k].z1, plain.shelfState[k].z1));
        EXPECT_TRUE (same (meter.shelfState[(size_t) k].z2, plain.shelfState[k].z2));
        EXPECT_TRUE (same (meter.highPassState[(size_t) k].z1, plain.highPassState[k].z1));
        EXPECT_TRUE (same (meter.highPassState[(size_t) k].z2, plain.highPassState[k].z2));
    }
}

INSTANTIATE_TEST_SUITE_P (
    Programmes, BitExactness,
    testing::Values (PlainOrderCase { "Noise", [] (std::mt19937& rng) { return noise (rng, 0.3f); }, 1 },
                     PlainOrderCase { "Noise", [] (std::mt19937& rng) { return noise (rng, 0.3f); }, 2 },
                     PlainOrderCase { "SteppedWithSpikes", steppedWithSpikes, 1 },
                     PlainOrderCase { "SteppedWithSpikes", steppedWithSpikes, 2 },
                     PlainOrderCase { "NansAndInfinities", withNansAndInfinities, 1 },
                     PlainOrderCase { "NansAndInfinities", withNansAndInfinities, 2 },
                     PlainOrderCase { "WideRangeFadeUp", wideRangeFadeUp, 1 },
                     PlainOrderCase { "WideRangeFadeUp", wideRangeFadeUp, 2 },
                     PlainOrderCase { "WorstCasePatterns", worstCasePatterns, 1 },
                     PlainOrderCase { "WorstCasePatterns", worstCasePatterns, 2 }),
    [] (const testing::TestParamInfo<PlainOrderCase>& caseInfo) {
        return std::string (caseInfo.param.name) + "_" + std::to_string (caseInfo.param.numChannels) + "ch";
    });
