#include "Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace loudness_test;

namespace
{
std::unique_ptr<LoudnessMeter> measure (const Programme& p)
{
    auto meter = std::make_unique<LoudnessMeter>();
    meter->prepare (p.sampleRate);
    feed (*meter, p);
    return meter;
}
} // namespace

TEST (ReferenceSignals, FullScaleSineOnOneChannel)
{
    LoudnessMeter meter;
    const auto tone = sineProgramme (48000.0, 1, 1000.0, 1.0, 1.0);

    feed (meter, tone, 0, 19199);
    EXPECT_TRUE (isMinusInf (meter.momentaryLufs)) << "400 ms have not passed";

    feed (meter, tone, 19199, 1);
    EXPECT_NEAR (meter.momentaryLufs, -3.00, 0.005);
    EXPECT_NEAR (meter.integratedLufs, -3.00, 0.005);

    feed (meter, tone, 19200, tone.numFrames() - 19200);
    EXPECT_NEAR (meter.momentaryLufs, -3.00, 0.005);
    EXPECT_NEAR (meter.integratedLufs, -3.00, 0.005);
    EXPECT_NEAR (meter.truePeakDbtp, 0.01, 0.005);
}

TEST (ReferenceSignals, FullScaleSineOnTwoChannels)
{
    const auto meter = measure (sineProgramme (48000.0, 2, 1000.0, 1.0, 1.0));
    EXPECT_NEAR (meter->momentaryLufs, 0.01, 0.005);
    EXPECT_NEAR (meter->integratedLufs, 0.01, 0.005);
    EXPECT_NEAR (meter->maxMomentaryLufs, 0.01, 0.005);
    EXPECT_NEAR (meter->truePeakDbtp, 0.01, 0.005);
}

// The tone starts at full level from silence, so the reading includes the
// interpolator's ringing at the onset; faded in, the tone alone reads +0.045.
TEST (ReferenceSignals, QuarterRateSineBetweenItsCrests)
{
    const auto tone = sineProgramme (48000.0, 1, 12000.0, 1.0, 0.5, 45.0);
    EXPECT_NEAR (tone.channels[0][0], 0.70710678f, 1e-6f);
    EXPECT_NEAR (measure (tone)->truePeakDbtp, 0.08, 0.005);

    const auto fadedIn = sineProgramme (48000.0, 1, 12000.0, 1.0, 0.5, 45.0, 0.02);
    EXPECT_NEAR (measure (fadedIn)->truePeakDbtp, 0.045, 0.005);
}

// EBU Tech 3341 (loudness and true peak) and Tech 3342 (loudness range), the
// cases that are made of tones. Levels are per-channel peaks of 1 kHz stereo
// tones unless a case says otherwise.
struct EbuCase
{
    const char* name;
    std::function<Programme()> programme;   // made when the case runs
    float momentary, shortTerm, integrated, range, truePeak;   // NAN: not part of the case
    float lowerTolerance, upperTolerance;
};

void PrintTo (const EbuCase& c, std::ostream* os)
{
    *os << c.name;
}

class EbuMinimumRequirements : public testing::TestWithParam<EbuCase>
{
};

TEST_P (EbuMinimumRequirements, ReadsTheExpectedFigures)
{
    const auto& c = GetParam();
    const auto meter = measure (c.programme());

    const auto check = [&] (const char* what, float measured, float expected) {
        if (std::isnan (expected))
            return;

        EXPECT_GE (measured, expected - c.lowerTolerance) << what;
        EXPECT_LE (measured, expected + c.upperTolerance) << what;
    };

    check ("momentary", meter->momentaryLufs, c.momentary);
    check ("short-term", meter->shortTermLufs, c.shortTerm);
    check ("integrated", meter->integratedLufs, c.integrated);
    check ("loudness range", meter->loudnessRangeLu, c.range);
    check ("true peak", meter->truePeakDbtp, c.truePeak);
}

namespace
{
constexpr float none = NAN;

EbuCase loudness (const char* name, std::vector<Step> steps, float m, float s, float i)
{
    return { name, [steps] { return toneSteps (steps); }, m, s, i, none, none, 0.1f, 0.1f };
}

EbuCase range (const char* name, std::vector<Step> steps, float lra)
{
    return { name, [steps] { return toneSteps (steps); }, none, none, none, lra, none, 1.0f, 1.0f };
}

EbuCase truePeak (const char* name, double frequency, double amplitude, double phaseDegrees, float dbtp)
{
    return { name, [=] { return sineProgramme (48000.0, 2, frequency, amplitude, 1.0, phaseDegrees, 0.02); },
             none, none, none, none, dbtp, 0.4f, 0.2f };
}

std::vector<EbuCase> ebuCases()
{
    return {
        loudness ("Tech3341_1", { { -23.0, 20.0 } }, -23.0f, -23.0f, -23.0f),
        loudness ("Tech3341_2", { { -33.0, 20.0 } }, -33.0f, -33.0f, -33.0f),
        loudness ("Tech3341_3", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, none, none, -23.0f),
        loudness ("Tech3341_4", { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } },
                  none, none, -23.0f),
        loudness ("Tech3341_5", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, none, none, -23.0f),
        truePeak ("Tech3341_15", 12000.0, 0.5, 0.0, -6.0f),
        truePeak ("Tech3341_16", 12000.0, 0.5, 45.0, -6.0f),
        truePeak ("Tech3341_17", 8000.0, 0.5, 60.0, -6.0f),
        truePeak ("Tech3341_18", 6000.0, 0.5, 67.5, -6.0f),
        truePeak ("Tech3341_19", 12000.0, 1.41, 45.0, 3.0f),
        range ("Tech3342_1", { { -20.0, 20.0 }, { -30.0, 20.0 } }, 10.0f),
        range ("Tech3342_2", { { -20.0, 20.0 }, { -15.0, 20.0 } }, 5.0f),
        range ("Tech3342_3", { { -40.0, 20.0 }, { -20.0, 20.0 } }, 20.0f),
        range ("Tech3342_4", { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } }, 15.0f),
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Ebu, EbuMinimumRequirements, testing::ValuesIn (ebuCases()),
                          [] (const testing::TestParamInfo<EbuCase>& caseInfo) { return std::string (caseInfo.param.name); });
