#include "NordavelProcessor.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

using namespace loudness_test;

namespace
{
struct Storage
{
    const void* ring;
    const void* momentary;
    const void* energy;
    const void* shortTerm;
    const void* bins;

    explicit Storage (const LoudnessMeter& m)
        : ring (m.ring.data()), momentary (m.momentaryHistogram.data()), energy (m.momentaryEnergy.data()),
          shortTerm (m.shortTermHistogram.data()), bins (m.binEnergy.data())
    {
    }

    bool operator== (const Storage& o) const
    {
        return ring == o.ring && momentary == o.momentary && energy == o.energy && shortTerm == o.shortTerm
            && bins == o.bins;
    }
};
} // namespace

// A long learn with resets and odd block sizes, then a new prepare at another
// rate: nothing is allocated after construction and the storage stays put.
TEST (LoudnessMemory, NothingIsAllocatedAfterConstruction)
{
    const auto programme = toneSteps ({ { -20.0, 30.0 }, { -40.0, 30.0 }, { -10.0, 30.0 } });
    auto meter = std::make_unique<LoudnessMeter>();
    const Storage storage (*meter);
    nordavel::test::AllocationWindow allocations;

    for (int pass = 0; pass < 3; ++pass)
    {
        meter->resetRequested.store (true);
        feed (*meter, programme, 0, programme.numFrames(), 733 + 250 * pass);
    }

    meter->prepare (96000.0);
    feed (*meter, programme);

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_TRUE (Storage (*meter) == storage);
    EXPECT_EQ (meter->ring.size(), (size_t) LoudnessMeter::ringSize);
    EXPECT_EQ (meter->momentaryHistogram.size(), (size_t) LoudnessMeter::numBins);
    EXPECT_FALSE (isMinusInf (meter->integratedLufs));
}

// The audio callback while a learn runs, with the meter fed through it.
TEST (LoudnessMemory, LearningProcessorAllocatesNothing)
{
    NordavelProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.toggleLearn();

    const auto tone = toneSteps ({ { 0.0, 5.0 } });
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int from = 0;
    nordavel::test::AllocationWindow allocations;

    for (; from + 512 <= tone.numFrames(); from += 512)
    {
        buffer.copyFrom (0, 0, tone.channels[0].data() + from, 512);
        buffer.copyFrom (1, 0, tone.channels[1].data() + from, 512);
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocations.count(), 0);

    const juce::SpinLock::ScopedLockType lock (processor.learnLock);
    EXPECT_NEAR (processor.learnEngine.loudness.integratedLufs, 0.01, 0.005);
    EXPECT_EQ (processor.learnEngine.loudness.measuredSamples, from);
}
