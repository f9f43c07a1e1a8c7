#include "Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>

using namespace loudness_test;

namespace
{
uint64_t gatingBlocks (const LoudnessMeter& m)
{
    return std::accumulate (m.momentaryHistogram.begin(), m.momentaryHistogram.end(), uint64_t { 0 });
}

uint64_t shortTermValues (const LoudnessMeter& m)
{
    return std::accumulate (m.shortTermHistogram.begin(), m.shortTermHistogram.end(), uint64_t { 0 });
}

// -23 dBFS tones read 0.007 LU above their level.
constexpr double toneOffsetLu = 0.007;
} // namespace

TEST (LoudnessEdges, DigitalSilenceReadsNothing)
{
    LoudnessMeter meter;
    feed (meter, Programme { 48000.0, std::vector<std::vector<float>> (2, std::vector<float> (480000, 0.0f)) });

    for (const float figure : { meter.momentaryLufs, meter.shortTermLufs, meter.integratedLufs, meter.loudnessRangeLu,
                                meter.maxMomentaryLufs, meter.maxShortTermLufs, meter.truePeakDbtp })
        EXPECT_TRUE (isMinusInf (figure)) << figure;

    EXPECT_EQ (gatingBlocks (meter), 0u);
    EXPECT_EQ (shortTermValues (meter), 0u);
    EXPECT_EQ (meter.maxTruePeak, 0.0);
    EXPECT_EQ (meter.measuredSeconds, 10.0);
}

// After a loud learn, a reset and a quiet one: the figures of the new learn
// appear only once it has lasted 400 ms (integrated) and 3 s (range), and
// never include the loud one; momentary and short-term run on through it.
struct AfterReset
{
    double seconds;
    bool integrated, range;
};

void PrintTo (const AfterReset& c, std::ostream* os)
{
    *os << c.seconds << " s";
}

class LoudnessAfterReset : public testing::TestWithParam<AfterReset>
{
};

TEST_P (LoudnessAfterReset, FiguresWaitForTheirWindow)
{
    const auto c = GetParam();
    LoudnessMeter meter;
    feed (meter, toneSteps ({ { -10.0, 5.0 } }));
    meter.resetRequested.store (true);
    feed (meter, toneSteps ({ { -30.0, c.seconds } }));

    EXPECT_DOUBLE_EQ (meter.measuredSeconds, c.seconds);
    EXPECT_FALSE (isMinusInf (meter.momentaryLufs));
    EXPECT_FALSE (isMinusInf (meter.shortTermLufs));
    EXPECT_NEAR (meter.truePeakDbtp, -30.0, 0.1);

    if (c.integrated)
    {
        EXPECT_NEAR (meter.integratedLufs, -30.0 + toneOffsetLu, 0.01);
        EXPECT_NEAR (meter.maxMomentaryLufs, -30.0 + toneOffsetLu, 0.01);
    }
    else
    {
        EXPECT_TRUE (isMinusInf (meter.integratedLufs));
        EXPECT_TRUE (isMinusInf (meter.maxMomentaryLufs));
    }

    if (c.range)
    {
        EXPECT_EQ (meter.loudnessRangeLu, 0.0f) << "one 3 s value";
        EXPECT_NEAR (meter.maxShortTermLufs, -30.0 + toneOffsetLu, 0.01);
    }
    else
    {
        EXPECT_TRUE (isMinusInf (meter.loudnessRangeLu));
        EXPECT_TRUE (isMinusInf (meter.maxShortTermLufs));
    }
}

INSTANTIATE_TEST_SUITE_P (Lengths, LoudnessAfterReset,
                          testing::Values (AfterReset { 0.39, false, false }, AfterReset { 0.4, true, false },
                                           AfterReset { 2.99, true, false }, AfterReset { 3.0, true, true }));

TEST (LoudnessEdges, ResetWithAnOpenSubBlockDropsIt)
{
    LoudnessMeter meter;
    const auto loud = toneSteps ({ { -10.0, 5.1 } });
    feed (meter, loud, 0, 240250);
    ASSERT_EQ (meter.subBlockCount, 250);

    meter.resetRequested.store (true);
    const auto quiet = toneSteps ({ { -30.0, 2.0 } });
    const int firstGatingBlockEnds = 230 + 40 * 480;   // the open sub-block, then 40 whole ones

    feed (meter, quiet, 0, firstGatingBlockEnds - 1);
    EXPECT_EQ (meter.subBlocksSinceReset, 39);
    EXPECT_EQ (gatingBlocks (meter), 0u);
    EXPECT_TRUE (isMinusInf (meter.integratedLufs));

    feed (meter, quiet, firstGatingBlockEnds - 1, 1);
    EXPECT_EQ (gatingBlocks (meter), 1u);
    EXPECT_NEAR (meter.integratedLufs, -30.0 + toneOffsetLu, 0.01) << "nothing of the loud learn";
}

// A reset clears the learn's statistics, the filters and the true-peak history,
// and keeps the ring, the open sub-block and the momentary and short-term
// readings. One sample after it shows each: no sub-block closes on it.
TEST (LoudnessEdges, ResetClearsTheLearnAndKeepsTheWindows)
{
    LoudnessMeter meter;
    feed (meter, toneSteps ({ { -10.0, 4.0 } }), 0, 350 * 480 + 100);

    const auto ring = meter.ring;
    const int ringWrite = meter.ringWrite, ringFill = meter.ringFill;
    const float momentary = meter.momentaryLufs, shortTerm = meter.shortTermLufs;
    const double openSum = meter.subBlockSum;
    ASSERT_EQ (meter.subBlockCount, 100);
    ASSERT_GT (gatingBlocks (meter), 0u);
    ASSERT_GT (shortTermValues (meter), 0u);

    meter.resetRequested.store (true);
    const float left = 0.5f, right = -0.25f;
    const float* frame[] = { &left, &right };
    meter.process (frame, 2, 1);

    EXPECT_FALSE (meter.resetRequested.load());
    EXPECT_EQ (meter.ring, ring);
    EXPECT_EQ (meter.ringWrite, ringWrite);
    EXPECT_EQ (meter.ringFill, ringFill);
    EXPECT_EQ (meter.momentaryLufs, momentary);
    EXPECT_EQ (meter.shortTermLufs, shortTerm);
    EXPECT_EQ (meter.subBlockCount, 101);
    EXPECT_EQ (meter.subBlocksSinceReset, -1);

    // Filters from rest: the sample passes the shelf's b0 and the high-pass's 1.
    const double yl = meter.shelf.b0 * left, yr = meter.shelf.b0 * right;
    EXPECT_EQ (meter.subBlockSum, openSum + (yl * yl + yr * yr));

    // History from rest: the largest phase output is the largest first tap times the sample.
    EXPECT_EQ (meter.maxTruePeak, 0.0291748046875 * 0.5);
    EXPECT_EQ (meter.truePeakDbtp, (float) (20.0 * std::log10 (0.0291748046875 * 0.5)));

    EXPECT_EQ (gatingBlocks (meter), 0u);
    EXPECT_EQ (shortTermValues (meter), 0u);
    EXPECT_EQ (meter.measuredSamples, 1);
    EXPECT_EQ (meter.measuredSeconds, 1.0 / 48000.0);

    for (const float figure : { meter.integratedLufs, meter.loudnessRangeLu, meter.maxMomentaryLufs, meter.maxShortTermLufs })
        EXPECT_TRUE (isMinusInf (figure)) << figure;
}

// A gating block lands in the bin of its loudness; +10 LUFS and above all go
// to the last bin, which still keeps their energy.
struct GatingBlock
{
    double lufs;
    int bin;   // -1: below the absolute gate
};

void PrintTo (const GatingBlock& c, std::ostream* os)
{
    *os << c.lufs << " LUFS";
}

class LoudnessBins : public testing::TestWithParam<GatingBlock>
{
};

TEST_P (LoudnessBins, GatingBlockLandsInItsBin)
{
    const auto c = GetParam();
    LoudnessMeter meter;

    // 40 sub-blocks of the energy that reads c.lufs.
    const double subBlockEnergy = std::pow (10.0, (c.lufs + 0.691) / 10.0) * meter.subBlockLength;
    std::fill (meter.ring.begin(), meter.ring.begin() + 39, subBlockEnergy);
    meter.ringWrite = meter.ringFill = meter.subBlocksSinceReset = 39;
    meter.subBlockSum = subBlockEnergy;
    meter.closeSubBlock();

    if (c.bin < 0)
    {
        EXPECT_EQ (gatingBlocks (meter), 0u);
        EXPECT_TRUE (isMinusInf (meter.integratedLufs));
        return;
    }

    EXPECT_EQ (meter.momentaryHistogram[(size_t) c.bin], 1u);
    EXPECT_EQ (gatingBlocks (meter), 1u);
    EXPECT_NEAR (meter.integratedLufs, c.lufs, 1e-4);
}

INSTANTIATE_TEST_SUITE_P (Edges, LoudnessBins,
                          testing::Values (GatingBlock { -70.001, -1 }, GatingBlock { -69.995, 0 },
                                           GatingBlock { -23.004, 4699 }, GatingBlock { 9.995, 7999 },
                                           GatingBlock { 10.0005, 8000 }, GatingBlock { 35.0, 8000 }));

// At exactly -70 LUFS the absolute gate leaves a gating block out and keeps a
// 3 s value, in bin 0.
struct AtTheAbsoluteGate
{
    const char* name;
    int subBlocks;   // since the reset, when the block or value is taken
    uint64_t gatingBlocks, shortTermValues;
};

void PrintTo (const AtTheAbsoluteGate& c, std::ostream* os)
{
    *os << c.name;
}

class LoudnessAbsoluteGate : public testing::TestWithParam<AtTheAbsoluteGate>
{
};

TEST_P (LoudnessAbsoluteGate, ExactlyMinus70)
{
    const auto c = GetParam();
    LoudnessMeter meter;
    const double length = c.subBlocks * (double) meter.subBlockLength;

    // A mean energy that reads exactly -70 LUFS, held by the newest sub-block
    // alone so that the ring's sum over c.subBlocks entries is exact.
    const auto fits = [length] (double e) { return std::equal_to<> {} (10.0 * std::log10 (e) - 0.691, -70.0) && std::equal_to<> {} ((e * length) / length, e); };
    double m = std::pow (10.0, (-70.0 + 0.691) / 10.0);

    for (int i = 0; i < 200; ++i)
        m = std::nextafter (m, 0.0);

    for (int i = 0; i < 400 && ! fits (m); ++i)
        m = std::nextafter (m, 1.0);

    ASSERT_TRUE (fits (m));

    meter.ringWrite = meter.ringFill = meter.subBlocksSinceReset = c.subBlocks - 1;
    meter.subBlockSum = m * length;
    meter.closeSubBlock();

    EXPECT_EQ (gatingBlocks (meter), c.gatingBlocks);
    EXPECT_EQ (shortTermValues (meter), c.shortTermValues);
    EXPECT_EQ (meter.shortTermHistogram[0], (uint32_t) c.shortTermValues);
}

INSTANTIATE_TEST_SUITE_P (
    Gates, LoudnessAbsoluteGate,
    testing::Values (AtTheAbsoluteGate { "GatingBlockLeftOut", 40, 0, 0 },
                     // The gating block of the same sub-blocks reads 8.75 dB higher and counts.
                     AtTheAbsoluteGate { "ShortTermValueKept", 300, 1, 1 }),
    [] (const testing::TestParamInfo<AtTheAbsoluteGate>& caseInfo) { return std::string (caseInfo.param.name); });

TEST (LoudnessEdges, TonesBeyondFullScaleKeepTheirLoudness)
{
    LoudnessMeter meter;
    feed (meter, toneSteps ({ { 20.0, 2.0 } }));
    EXPECT_EQ (gatingBlocks (meter), meter.momentaryHistogram.back());
    EXPECT_EQ (gatingBlocks (meter), 17u);
    EXPECT_NEAR (meter.integratedLufs, 20.0 + toneOffsetLu, 0.01);
    EXPECT_NEAR (meter.truePeakDbtp, 20.0, 0.02);
}

// Ranks of the 10th and 95th percentiles among the 3 s values above the
// relative gate, with halves away from zero.
struct RangeCase
{
    const char* name;
    std::vector<int> bins;   // one 3 s value per entry
    int lowBin, highBin;
};

void PrintTo (const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoudnessRangeRanks : public testing::TestWithParam<RangeCase>
{
};

TEST_P (LoudnessRangeRanks, PicksThePercentileBins)
{
    const auto& c = GetParam();
    LoudnessMeter meter;

    for (const int bin : c.bins)
        meter.shortTermHistogram[(size_t) bin] += 1;

    meter.updateIntegratedAndRange();
    EXPECT_EQ (meter.loudnessRangeLu,
               (float) LoudnessMeter::binCentre (c.highBin) - (float) LoudnessMeter::binCentre (c.lowBin));
}

namespace
{
std::vector<int> elevenValues (std::vector<int> more = {})
{
    for (int r = 0; r <= 10; ++r)
        more.push_back (5000 + 50 * r);

    return more;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Histograms, LoudnessRangeRanks,
    testing::Values (RangeCase { "OneValue", { 5000 }, 5000, 5000 },
                     RangeCase { "ElevenValues", elevenValues(), 5050, 5500 },
                     // (6 - 1) x 0.1 = 0.5 goes to 1, not to the even 0.
                     RangeCase { "SixValues", { 5000, 5100, 5200, 5300, 5400, 5500 }, 5100, 5500 },
                     RangeCase { "QuietValueBelowTheGate", elevenValues ({ 100 }), 5050, 5500 },
                     RangeCase { "TwentyOneValues", { 4000, 4000, 4001, 4001, 4002, 4002, 4003, 4003, 4004, 4004, 4005,
                                                      4005, 4006, 4006, 4007, 4007, 4008, 4008, 4009, 4009, 4100 },
                                 4001, 4009 }),
    [] (const testing::TestParamInfo<RangeCase>& caseInfo) { return std::string (caseInfo.param.name); });

TEST (LoudnessEdges, MeasuresOnlyTheFirstTwoChannels)
{
    auto stereo = toneSteps ({ { -20.0, 4.0 } });
    auto three = stereo;
    three.channels.push_back (std::vector<float> (three.channels[0].size(), 0.9f));
    three.channels[2][1000] = -1.0f;

    LoudnessMeter a, b;
    feed (a, stereo);
    feed (b, three);

    EXPECT_EQ (a.integratedLufs, b.integratedLufs);
    EXPECT_EQ (a.shortTermLufs, b.shortTermLufs);
    EXPECT_EQ (a.maxMomentaryLufs, b.maxMomentaryLufs);
    EXPECT_EQ (a.loudnessRangeLu, b.loudnessRangeLu);
    EXPECT_EQ (a.truePeakDbtp, b.truePeakDbtp);
}

TEST (LoudnessEdges, OneChannelLeavesTheSecondChannelsStateAlone)
{
    LoudnessMeter meter;
    meter.shelfState[1] = { 1.5, -2.5 };
    meter.highPassState[1] = { 3.5, -4.5 };
    meter.truePeakHistory[1].fill (0.25);
    meter.truePeakWrite[1] = 5;

    feed (meter, sineProgramme (48000.0, 1, 1000.0, 0.5, 1.0));

    EXPECT_EQ (meter.shelfState[1].z1, 1.5);
    EXPECT_EQ (meter.shelfState[1].z2, -2.5);
    EXPECT_EQ (meter.highPassState[1].z1, 3.5);
    EXPECT_EQ (meter.highPassState[1].z2, -4.5);
    EXPECT_EQ (meter.truePeakHistory[1], (std::array<double, 12> { 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25 }));
    EXPECT_EQ (meter.truePeakWrite[1], 5);
    EXPECT_NEAR (meter.integratedLufs, -9.03, 0.01);
}
