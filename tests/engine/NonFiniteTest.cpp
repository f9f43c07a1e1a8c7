// NaN and infinite input samples: a learn leaves them out, and the loudness
// filters that take one directly start again from rest.

#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct LearnOutcome
{
    LearnResult result;
    float integratedLufs;
};

// One second of a -12 dBFS sine learned in 480-sample blocks; one sample of
// the third block, on the given channel, is replaced when bad is set.
LearnOutcome learnSine (int numChannels, bool withBad, float bad, int badChannel)
{
    NordavelProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.prepareToPlay (48000.0, 480);
    p.toggleLearn();

    juce::AudioBuffer<float> b (numChannels, 480);
    juce::MidiBuffer midi;

    for (int n = 0; n < 100; ++n)
    {
        nordavel::test::fillSine (b, 1000.0, nordavel::test::dbToGain (-12.0), 48000.0, n * 480);

        if (withBad && n == 2)
            b.setSample (badChannel, 123, bad);

        p.processBlock (b, midi);
    }

    const float integrated = p.learnEngine.loudness.integratedLufs;
    p.toggleLearn();
    return { p.getLearnResult(), integrated };
}
} // namespace

TEST (NonFiniteSamples, TakeNoPartInALearnsAveragePeakOrLoudness)
{
    for (const int channels : { 1, 2 })
    {
        const auto clean = learnSine (channels, false, 0.0f, 0);
        ASSERT_EQ (clean.result.state, Locked);
        ASSERT_EQ (clean.result.trimDb, -6.0f);

        for (const float bad : { notANumber, infinity, -infinity })
            for (int badChannel = 0; badChannel < channels; ++badChannel)
            {
                SCOPED_TRACE (testing::Message() << channels << " channel(s), " << bad << " on channel " << badChannel);
                const auto o = learnSine (channels, true, bad, badChannel);

                EXPECT_EQ (o.result.state, Locked);
                EXPECT_EQ (o.result.trimDb, clean.result.trimDb);
                EXPECT_NEAR (o.result.levelVu, clean.result.levelVu, 1e-3);
                EXPECT_DOUBLE_EQ (o.result.peakDbfs, clean.result.peakDbfs);
                ASSERT_TRUE (std::isfinite (o.integratedLufs));
                EXPECT_NEAR (o.integratedLufs, clean.integratedLufs, 1e-3f);
            }
    }
}

// A block whose every sample is bad is no signal, however loud.
TEST (NonFiniteSamples, OnlyBadSamplesGiveNoSignal)
{
    NordavelProcessor p;
    p.prepareToPlay (48000.0, 480);
    p.setTrimWithSnap (4.0f);
    p.toggleLearn();

    juce::AudioBuffer<float> b (2, 480);
    juce::MidiBuffer midi;

    for (int n = 0; n < 30; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                b.setSample (c, i, (i + c) % 3 == 0 ? notANumber : (i % 2 == 0 ? infinity : -infinity));

        p.processBlock (b, midi);
    }

    p.toggleLearn();
    const auto r = p.getLearnResult();
    EXPECT_EQ (r.state, NoSignal);
    EXPECT_EQ (r.peakDbfs, -100.0);
    EXPECT_EQ (p.trimValue->load(), 4.0f);
}

// Fed a NaN or an infinity directly, the K-weighting filters would stay NaN
// until the next prepare; after the block they start again from rest.
TEST (NonFiniteSamples, LoudnessFiltersRecoverAfterTheBlock)
{
    for (const float bad : { notANumber, infinity, -infinity })
        for (const int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << bad << ", " << channels << " channel(s)");
            LoudnessMeter m;
            m.prepare (48000.0);

            std::vector<float> left (480), right (480);
            const float* input[] = { left.data(), right.data() };
            int64_t t = 0;

            const auto feedSine = [&] (int blocks)
            {
                for (int n = 0; n < blocks; ++n, t += 480)
                {
                    for (int i = 0; i < 480; ++i)
                        left[(size_t) i] = right[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (t + i) / 48000.0);

                    m.process (input, channels, 480);
                }
            };

            feedSine (10);
            left[200] = bad;
            m.process (input, channels, 480);

            for (int k = 0; k < channels; ++k)
            {
                EXPECT_TRUE (std::isfinite (m.shelfState[(size_t) k].z1) && std::isfinite (m.shelfState[(size_t) k].z2));
                EXPECT_TRUE (std::isfinite (m.highPassState[(size_t) k].z1) && std::isfinite (m.highPassState[(size_t) k].z2));
            }

            // Three and a half seconds later every window is clean again.
            feedSine (350);
            const float expected = channels == 1 ? -3.01f : 0.01f;
            EXPECT_NEAR (m.momentaryLufs, expected, 0.02f);
            EXPECT_NEAR (m.shortTermLufs, expected, 0.02f);
            EXPECT_NEAR (m.integratedLufs, expected, 0.02f);
        }
}
