#include "Signals.h"

#include <gtest/gtest.h>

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
    const auto loud = toneSteps ({ { -10.0, 5.0 } });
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
// relative gate, with halves rounded up.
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
