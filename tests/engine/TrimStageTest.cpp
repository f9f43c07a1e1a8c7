#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace
{
using nordavel::test::TestPlayHead;

// Processes blocks of constant 1.0 so every output sample is the gain applied.
class TrimStage : public ::testing::Test
{
protected:
    NordavelProcessor p;
    juce::MidiBuffer midi;

    void SetUp() override { p.prepareToPlay (48000.0, 512); }

    void setTrim (float db) { p.parameters.getParameter ("trim")->setValueNotifyingHost (p.parameters.getParameter ("trim")->convertTo0to1 (db)); }
    void setPhase (bool on) { p.parameters.getParameter ("phase")->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    std::vector<float> gains (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, numSamples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, numSamples);
        p.processBlock (b, midi);
        for (int c = 1; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                EXPECT_EQ (b.getSample (c, i), b.getSample (0, i)) << "channels disagree at " << i;
        return { b.getReadPointer (0), b.getReadPointer (0) + numSamples };
    }
};
} // namespace

TEST_F (TrimStage, RampsToSixDecibelsInNineHundredSixtyEqualSteps)
{
    gains (16);   // takes the first block's jump
    setTrim (6.0f);

    const float target = std::pow (10.0f, 0.3f);
    const float step = (target - 1.0f) / 960.0f;

    std::vector<float> out;
    for (int block = 0; block < 3; ++block)   // 3 x 400 samples: the ramp spans blocks
    {
        auto g = gains (400);
        out.insert (out.end(), g.begin(), g.end());
    }

    float expected = 1.0f;
    for (int i = 0; i < 959; ++i)
    {
        expected = expected + step;
        ASSERT_EQ (out[(size_t) i], expected) << "sample " << i;
    }

    EXPECT_EQ (out[959], target);
    for (size_t i = 960; i < out.size(); ++i)
        ASSERT_EQ (out[i], target);
}

TEST_F (TrimStage, SameValueAgainDoesNothingAndAChangeMidRampStartsAFreshRamp)
{
    gains (16);
    setTrim (6.0f);
    auto first = gains (480);
    const float reached = first.back();

    setTrim (-6.0f);
    auto second = gains (960);
    const float target = std::pow (10.0f, -6.0f / 20.0f);
    const float step = (target - reached) / 960.0f;
    EXPECT_EQ (second[0], reached + step);
    EXPECT_EQ (second[959], target);
    EXPECT_EQ (p.trimRamp.rampRemaining, 0);

    setTrim (-6.0f);   // unchanged value
    auto third = gains (64);
    for (float g : third)
        EXPECT_EQ (g, target);
}

TEST_F (TrimStage, SnapJumpsEvenWithoutAChangeAndEndsARunningRamp)
{
    gains (16);
    setTrim (12.0f);
    gains (100);
    ASSERT_GT (p.trimRamp.rampRemaining, 0);

    p.snapTrimRequested = true;
    auto g = gains (32);
    const float target = std::pow (10.0f, 12.0f / 20.0f);
    for (float v : g)
        EXPECT_EQ (v, target);
    EXPECT_FALSE (p.snapTrimRequested.load());
    EXPECT_EQ (p.trimRamp.rampRemaining, 0);
}

TEST_F (TrimStage, FirstBlockAfterPrepareJumpsToAChangedTrim)
{
    gains (16);
    setTrim (-12.0f);
    p.prepareToPlay (48000.0, 512);   // e.g. a restored state before activation

    auto g = gains (8);
    const float target = std::pow (10.0f, -12.0f / 20.0f);
    EXPECT_EQ (g[0], target);
    EXPECT_EQ (g[7], target);
}

TEST_F (TrimStage, WithoutARampLengthEveryChangeJumps)
{
    NordavelProcessor unprepared;
    juce::AudioBuffer<float> b (2, 4);
    b.clear();
    unprepared.processBlock (b, midi);   // disarms the first-block jump

    auto* trim = unprepared.parameters.getParameter ("trim");
    trim->setValueNotifyingHost (trim->convertTo0to1 (6.0f));
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 4);
    unprepared.processBlock (b, midi);
    EXPECT_EQ (b.getSample (0, 0), std::pow (10.0f, 0.3f));
}

TEST_F (TrimStage, PolarityInvertsFromTheFirstSampleWithoutARamp)
{
    gains (16);
    setPhase (true);
    auto inv = gains (64);
    for (float g : inv)
        EXPECT_EQ (g, -1.0f);

    setPhase (false);
    auto back = gains (64);
    for (float g : back)
        EXPECT_EQ (g, 1.0f);
}

// The raw "phase" value is compared as a float with 0.5: exactly 0.5 inverts,
// anything below it or unordered does not.
TEST_F (TrimStage, PolarityThreshold)
{
    const struct
    {
        float raw;
        float gain;
    } cases[] = {
        { 0.0f, 1.0f },
        { std::nextafter (0.5f, 0.0f), 1.0f },
        { 0.5f, -1.0f },
        { 1.0f, -1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    gains (16);

    for (const auto& c : cases)
    {
        p.phaseValue->store (c.raw);
        EXPECT_EQ (gains (4)[0], c.gain) << c.raw;
    }
}

TEST_F (TrimStage, EmptyBlocksChangeNothing)
{
    TestPlayHead head;
    head.mode = TestPlayHead::Mode::stopped;
    p.setPlayHead (&head);

    gains (16);
    setTrim (6.0f);
    gains (100);   // ramp running
    const auto ramp = p.trimRamp.rampRemaining;
    const auto gain = p.trimRamp.currentGain;
    const auto level = p.inputLevelVu.load();
    const auto stamp = p.lastProcessTimeMs.load();
    const auto meanSquare = p.inputVu.meanSquare;
    p.snapTrimRequested = true;
    head.mode = TestPlayHead::Mode::playing;

    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);

    EXPECT_EQ (p.trimRamp.rampRemaining, ramp);
    EXPECT_EQ (p.trimRamp.currentGain, gain);
    EXPECT_TRUE (p.snapTrimRequested.load());
    EXPECT_EQ (p.inputLevelVu.load(), level);
    EXPECT_EQ (p.inputVu.meanSquare, meanSquare);
    EXPECT_EQ (p.lastProcessTimeMs.load(), stamp);
    EXPECT_FALSE (p.transportRunning.load());
    p.setPlayHead (nullptr);
}

namespace
{
// Lets a host force a disabled input past the layout test.
struct AnyLayoutProcessor final : NordavelProcessor
{
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

TEST (TrimStageLayouts, NoInputChannelsClearsTheOutputsAndDoesNothingElse)
{
    AnyLayoutProcessor p;
    p.setPlayConfigDetails (0, 2, 48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    ASSERT_EQ (p.getTotalNumInputChannels(), 0);

    juce::AudioBuffer<float> b (2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 64);
    p.snapTrimRequested = true;
    juce::MidiBuffer midi;
    p.processBlock (b, midi);

    EXPECT_EQ (b.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (p.snapTrimRequested.load());
    EXPECT_EQ (p.lastProcessTimeMs.load(), 0.0);
    EXPECT_EQ (p.inputLevelVu.load(), -100.0f);
    EXPECT_TRUE (p.trimRamp.firstBlock);
}

TEST (TrimStageMetering, InputMetersSeeTheSignalBeforeTheTrimAndOutputMetersAfter)
{
    const double rate = 48000.0;

    auto run = [rate] (float trimDb, bool phase)
    {
        NordavelProcessor p;
        p.prepareToPlay (rate, 512);
        auto* trim = p.parameters.getParameter ("trim");
        trim->setValueNotifyingHost (trim->convertTo0to1 (trimDb));
        p.parameters.getParameter ("phase")->setValueNotifyingHost (phase ? 1.0f : 0.0f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> b (2, 512);
        for (int n = 0; n < 400; ++n)   // over 4 s: the smoothing has settled
        {
            nordavel::test::fillSine (b, 1000.0, nordavel::test::dbToGain (-18.0), rate, (int64_t) n * 512);
            p.processBlock (b, midi);
        }
        return std::pair<float, float> { p.inputLevelVu.load(), p.outputLevelVu.load() };
    };

    const auto flat = run (0.0f, false);
    const auto up = run (12.0f, false);
    const auto inverted = run (12.0f, true);

    EXPECT_NEAR (flat.first, 0.0f, 0.01f);
    EXPECT_NEAR (flat.second, 0.0f, 0.01f);
    EXPECT_EQ (up.first, flat.first);
    EXPECT_NEAR (up.second, 12.0f, 0.01f);
    EXPECT_EQ (inverted.second, up.second);   // polarity alone changes no level
}

// Each clip light takes its own side of the trim: the input's before it, the
// output's after it.
TEST (TrimStageMetering, ClipLightsTakeTheSignalOnTheirOwnSideOfTheTrim)
{
    struct Case
    {
        const char* name;
        double inputDbfs;
        float trimDb;
        bool inputLit, outputLit;
    };

    const Case cases[] = {
        { "hot input, trimmed down", -0.1, -12.0f, true, false },
        { "quiet input, trimmed up", -6.0, 12.0f, false, true },
        { "hot input, unity", -0.1, 0.0f, true, true },
        { "quiet input, unity", -6.0, 0.0f, false, false },
    };

    for (const auto& c : cases)
    {
        NordavelProcessor p;
        p.prepareToPlay (48000.0, 512);
        auto* trim = p.parameters.getParameter ("trim");
        trim->setValueNotifyingHost (trim->convertTo0to1 (c.trimDb));
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> b (2, 512);

        for (int n = 0; n < 4; ++n)
        {
            nordavel::test::fillSine (b, 1000.0, nordavel::test::dbToGain (c.inputDbfs), 48000.0, (int64_t) n * 512);
            p.processBlock (b, midi);
        }

        EXPECT_EQ (p.inputClip.load(), c.inputLit) << c.name << ": the input clip light must follow the input, before the trim";
        EXPECT_EQ (p.outputClip.load(), c.outputLit) << c.name << ": the output clip light must follow the output, after the trim";
    }
}

#if defined(__SSE__) || defined(_M_X64)
// Denormals are flushed while a block runs, and only then: a denormal input
// comes out as zero, and the caller's floating-point mode is left as it was.
TEST_F (TrimStage, DenormalsAreFlushedForTheDurationOfTheBlock)
{
    const float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    ASSERT_NE (std::fpclassify (tiny), FP_NORMAL);

    gains (16);   // takes the first block's jump to unity

    const auto modeBefore = _mm_getcsr();
    juce::AudioBuffer<float> b (2, 64);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), tiny, 64);

    p.processBlock (b, midi);

    EXPECT_EQ (_mm_getcsr(), modeBefore) << "the block's denormal guard must end with the block";

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (b.getSample (c, i), 0.0f) << "the audio callback ran without its denormal guard: a denormal sample came out at " << c << ", " << i;
}
#endif
