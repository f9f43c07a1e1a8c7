#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
// Three channels take the pass that is not specialised for one or two.
struct AnyLayoutProcessor final : NordavelProcessor
{
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

// processBlock meters and trims in one pass; the detectors and the trim
// stage run one after the other must give the same bits.
TEST (OnePass, MatchesTheDetectorsAndTrimStageRunInTurn)
{
    for (const int channels : { 1, 2, 3 })
    {
        AnyLayoutProcessor p;
        p.setPlayConfigDetails (channels, channels, 48000.0, 300);
        ASSERT_EQ (p.getTotalNumInputChannels(), channels);
        p.prepareToPlay (48000.0, 300);

        VuLevelDetector inVu, outVu;
        PeakHoldDetector inPeak, outPeak;
        TrimRamp ramp;
        inVu.prepare (48000.0);
        outVu.prepare (48000.0);
        inPeak.prepare (48000.0);
        outPeak.prepare (48000.0);
        ramp.prepare (48000.0);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> b (channels, 300), reference (channels, 300);
        auto* trim = p.parameters.getParameter ("trim");
        const float trims[] = { 0.0f, 9.7f, 9.7f, -23.9f, -23.9f, 24.0f, 24.0f, 24.0f };

        for (int n = 0; n < 8; ++n)
        {
            trim->setValueNotifyingHost (trim->convertTo0to1 (trims[n]));
            p.parameters.getParameter ("phase")->setValueNotifyingHost (n >= 4 ? 1.0f : 0.0f);
            nordavel::test::fillSine (b, 1234.5, 0.2 + 0.15 * n, 48000.0, n * 300);
            reference.makeCopyOf (b);

            p.processBlock (b, midi);

            inVu.process (reference.getArrayOfReadPointers(), channels, 300);
            inPeak.process (reference.getArrayOfReadPointers(), channels, 300);
            ramp.setTrimDb (p.trimValue->load());
            ramp.setPhaseInvert (n >= 4);
            ramp.process (reference.getArrayOfWritePointers(), channels, 300);
            outVu.process (reference.getArrayOfReadPointers(), channels, 300);
            outPeak.process (reference.getArrayOfReadPointers(), channels, 300);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 300; ++i)
                    ASSERT_EQ (b.getSample (c, i), reference.getSample (c, i)) << channels << " " << n << " " << i;

            EXPECT_EQ (p.inputVu.meanSquare, inVu.meanSquare);
            EXPECT_EQ (p.outputVu.meanSquare, outVu.meanSquare);
            EXPECT_EQ (p.inputPeakHold.counter, inPeak.counter);
            EXPECT_EQ (p.outputPeakHold.counter, outPeak.counter);
            EXPECT_EQ (p.trimRamp.currentGain, ramp.currentGain);
            EXPECT_EQ (p.inputLevelVu.load(), inVu.getLevelVu());
            EXPECT_EQ (p.outputClip.load(), outPeak.isLit());
        }
    }
}
