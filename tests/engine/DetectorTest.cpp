/*
 * Checks the VU scale function and the two level detectors. It covers exact scale figures and the
 * -100 floor for tiny, zero and NaN mean squares, and the smoothing coefficient per sample rate.
 * It also covers settling on sines, falling on silence, recovery from a non-finite sample both in
 * the detector and through the processor, and the peak-hold threshold and two-second hold. Each
 * test fills juce buffers, hands their read pointers to a detector's process call and then reads
 * the detector's public state directly.
 */
#include "LevelDetectors.h"
#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Owns a cleared buffer, so any channel or sample a test does not write reads as silence; read()
// gives the channel pointer array that the detectors' process calls take.
struct Channels
{
    explicit Channels (int numChannels, int numSamples) : buffer (numChannels, numSamples) { buffer.clear(); }
    juce::AudioBuffer<float> buffer;
    const float* const* read() const { return buffer.getArrayOfReadPointers(); }
};

// Feeds three seconds of a 997 Hz sine at 48 kHz to a fresh detector and returns its VU reading.
// With bothChannels false only channel 0 gets the sine and channel 1 stays silent, so the mean
// over both channels halves.
float settledLevel (double amplitude, bool bothChannels)
{
    VuLevelDetector d;
    d.prepare (48000.0);
    Channels ch (2, 48000);
    nordavel::test::fillSine (ch.buffer, 997.0, amplitude, 48000.0, 0, 0, bothChannels ? 1 : 0);
    for (int n = 0; n < 3; ++n)
        d.process (ch.read(), 2, 48000);
    return d.getLevelVu();
}
} // namespace

TEST (VuLevelDetector, ScaleFigures)
{
    // Worked: 10*log10(0.5) is about -3.01029996, adding 3.0103 leaves 0.00000004, and adding 18
    // gives 18.00000004.
    EXPECT_NEAR (nordavel::vuFromMeanSquare (0.5), 18.00000004, 1e-8);
    // Scaling 0.5 by 10^-1.8 takes 18 dB off the first figure, so the reading is 0 VU within
    // rounding.
    EXPECT_NEAR (nordavel::vuFromMeanSquare (0.5 * std::pow (10.0, -1.8)), 0.0, 1e-7);
    // 10*log10(1e-19) is -190, and -190 + 3.0103 + 18 = -168.9897.
    EXPECT_NEAR (nordavel::vuFromMeanSquare (1e-19), -168.99, 0.005);

    VuLevelDetector d;
    // 1e-20, zero and NaN all read the -100 floor, while a value just above 1e-20 is measured
    // normally: -200 + 21.0103 is about -178.99.
    d.meanSquare = 1e-20;
    EXPECT_EQ (d.getLevelVu(), -100.0f);
    d.meanSquare = 0.0;
    EXPECT_EQ (d.getLevelVu(), -100.0f);
    d.meanSquare = 1.0000001e-20;
    EXPECT_NEAR (d.getLevelVu(), -179.0f, 0.02f);
    d.meanSquare = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (d.getLevelVu(), -100.0f);
}

// One sample that is not a finite number must not leave the meter dead until
// the next prepareToPlay: the block that held it reads -100, the next ones read
// the signal again. Checked on the detector and through processBlock.
TEST (VuLevelDetector, RecoversFromANonFiniteSample)
{
    // Each non-finite kind is tried on its own: NaN and both infinities.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (const float sample : bad)
    {
        VuLevelDetector d;
        d.prepare (48000.0);
        Channels ch (2, 4800);
        nordavel::test::fillSine (ch.buffer, 1000.0, 0.5, 48000.0);
        ch.buffer.setSample (1, 100, sample);
        d.process (ch.read(), 2, 4800);
        // The block holding the bad sample leaves the mean square at zero instead of carrying the
        // bad value into later blocks.
        EXPECT_EQ (d.meanSquare, 0.0) << sample;
        EXPECT_EQ (d.getLevelVu(), -100.0f) << sample;

        // A clean refill of the same buffer, so the next block must read above the floor again.
        nordavel::test::fillSine (ch.buffer, 1000.0, 0.5, 48000.0);
        d.process (ch.read(), 2, 4800);
        EXPECT_GT (d.getLevelVu(), -100.0f) << sample;

        NordavelProcessor p;
        p.prepareToPlay (48000.0, 480);
        juce::AudioBuffer<float> b (2, 480);
        juce::MidiBuffer midi;
        nordavel::test::fillSine (b, 1000.0, 0.5, 48000.0);
        b.setSample (0, 7, sample);
        p.processBlock (b, midi);
        // Through processBlock, both the input meter and the output meter show the floor for the
        // bad block.
        EXPECT_EQ (p.inputLevelVu.load(), -100.0f) << sample;
        EXPECT_EQ (p.outputLevelVu.load(), -100.0f) << sample;

        // Starts the sine at sample 480, so the second block continues the first one without a
        // phase jump.
        nordavel::test::fillSine (b, 1000.0, 0.5, 48000.0, 480);
        p.processBlock (b, midi);
        EXPECT_GT (p.inputLevelVu.load(), -100.0f) << sample;
        EXPECT_GT (p.outputLevelVu.load(), -100.0f) << sample;
    }
}

// The two additions are made one after the other, never folded into one
// constant: the learn's gate and its +-24 dB limits sit on exact values.
TEST (VuLevelDetector, ScaleAddsLeftToRight)
{
    // Counts the exponents where the folded sum gives a different double, which shows the check
    // can tell the two forms apart.
    int differ = 0;

    for (int k = -200; k <= 10; ++k)
    {
        // Covers mean squares from about 10^-28.6 up to 10^1.43 in steps of a seventh of a decade.
        const double m = std::pow (10.0, k / 7.0);
        const double leftToRight = ((10.0 * std::log10 (m)) + 3.0103) + 18.0;
        EXPECT_EQ (nordavel::vuFromMeanSquare (m), leftToRight) << m;
        differ += std::not_equal_to<> {} ((10.0 * std::log10 (m)) + 21.0103, leftToRight) ? 1 : 0;
    }

    EXPECT_GT (differ, 0);   // the folded form would have been caught
}

TEST (VuLevelDetector, CoefficientsForTheSampleRate)
{
    VuLevelDetector d;
    d.prepare (48000.0);
    // The coefficient is smaller at the higher rate, which keeps the per-second fall the same
    // across rates, as the silence test below checks.
    EXPECT_DOUBLE_EQ (d.coeff, 0.00027197689646518697);
    d.prepare (44100.0);
    EXPECT_DOUBLE_EQ (d.coeff, 0.0002960257146658041);
    d.meanSquare = 0.3;
    // A rate of zero turns smoothing off (coefficient 1) and clears the held mean square.
    d.prepare (0.0);
    EXPECT_EQ (d.coeff, 1.0);
    EXPECT_EQ (d.meanSquare, 0.0);
}

TEST (VuLevelDetector, SettledSineLevels)
{
    // Amplitude 1 on both channels gives a mean square of 0.5, which is +18 VU. The sine 18 dB
    // lower reads 0 VU, and on one channel only the mean square halves to -3.01 VU.
    EXPECT_NEAR (settledLevel (1.0, true), 18.0f, 0.01f);
    EXPECT_NEAR (settledLevel (nordavel::test::dbToGain (-18.0), true), 0.0f, 0.01f);
    EXPECT_NEAR (settledLevel (nordavel::test::dbToGain (-18.0), false), -3.01f, 0.01f);
}

TEST (VuLevelDetector, FallsAtFiftySixPointSevenDecibelsPerSecondOnSilence)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        VuLevelDetector d;
        d.prepare (rate);
        d.meanSquare = 0.5;   // +18 VU
        // A tenth of a second of cleared samples, processed ten times, makes one second of
        // silence.
        Channels silence (2, (int) rate / 10);
        const float before = d.getLevelVu();
        for (int n = 0; n < 10; ++n)
            d.process (silence.read(), 2, (int) rate / 10);
        // Over that second the reading drops the same 56.7 dB at every rate, within 0.05.
        EXPECT_NEAR (before - d.getLevelVu(), 56.7f, 0.05f) << rate;
    }
}

TEST (VuLevelDetector, WithoutSmoothingFollowsTheLastSample)
{
    VuLevelDetector d;
    // With coefficient 1 each sample replaces the mean square, so only sample 2 of each channel
    // counts.
    d.prepare (0.0);
    Channels ch (2, 3);
    ch.buffer.setSample (0, 2, 0.5f);
    ch.buffer.setSample (1, 2, 0.25f);
    d.process (ch.read(), 2, 3);
    // (0.5² + 0.25²) / 2 = 0.15625, the squares averaged over the two channels.
    EXPECT_DOUBLE_EQ (d.meanSquare, (0.25 + 0.0625) / 2.0);
}

TEST (PeakHoldDetector, ThresholdIsExact)
{
    struct Case
    {
        float sample;
        bool lit;
    };

    // The threshold lights by magnitude and at equality. The values just below it stay dark, and
    // NaN never lights.
    const Case cases[] = {
        { 0.9772372f, true },
        { -0.9772372f, true },
        { 0.97723716f, false },
        { std::nextafter (0.9772372f, 0.0f), false },
        { 1.5f, true },
        { std::numeric_limits<float>::quiet_NaN(), false },
    };

    for (const auto& c : cases)
    {
        PeakHoldDetector d;
        d.prepare (48000.0);
        Channels ch (2, 8);
        // The sample is put on channel 1, so it only lights the detector if the second channel is
        // scanned too.
        ch.buffer.setSample (1, 3, c.sample);
        d.process (ch.read(), 2, 8);
        EXPECT_EQ (d.isLit(), c.lit) << c.sample;
    }
}

TEST (PeakHoldDetector, HoldEndsExactlyTwoSecondsAfterTheHit)
{
    PeakHoldDetector d;
    d.prepare (48000.0);
    Channels hit (1, 1);
    hit.buffer.setSample (0, 0, 1.0f);
    // Only the first samples of this cleared buffer are used, so every slice passed to process is
    // silence.
    Channels quiet (1, 95999);

    d.process (hit.read(), 1, 1);             // the hit is sample 0
    d.process (quiet.read(), 1, 95998);       // block ends 95998 samples after it
    EXPECT_TRUE (d.isLit());
    d.process (quiet.read(), 1, 1);           // 95999 after
    EXPECT_TRUE (d.isLit());
    d.process (quiet.read(), 1, 1);           // 96000 after
    // At 48 kHz the hold is 96000 samples, so the block ending 96000 samples after the hit is the
    // first dark one.
    EXPECT_FALSE (d.isLit());
}

TEST (PeakHoldDetector, NewHitRestartsTheHoldAndRateZeroNeverLights)
{
    PeakHoldDetector d;
    d.prepare (48000.0);
    Channels hit (1, 1);
    hit.buffer.setSample (0, 0, 1.0f);
    Channels quiet (1, 50000);
    d.process (hit.read(), 1, 1);
    d.process (quiet.read(), 1, 50000);
    // The second hit comes 50001 samples after the first. At 100002 samples after the first hit
    // the light must still be on, which only a restarted hold explains, since the first hold ends
    // at 96000.
    d.process (hit.read(), 1, 1);
    d.process (quiet.read(), 1, 50000);
    EXPECT_TRUE (d.isLit());

    PeakHoldDetector zero;
    zero.prepare (0.0);
    // A rate of zero gives a hold of zero samples, so even a full-scale hit leaves the detector
    // dark.
    EXPECT_EQ (zero.holdSamples, 0);
    zero.process (hit.read(), 1, 1);
    EXPECT_FALSE (zero.isLit());
}
