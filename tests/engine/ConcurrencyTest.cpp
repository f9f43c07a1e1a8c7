#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
// A transport the audio thread reads while the test flips it.
struct FlippingPlayHead final : juce::AudioPlayHead
{
    std::atomic<bool> playing { true };

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        return info;
    }
};

// A result is whole when its fields agree with each other.
void expectWhole (const LearnResult& r)
{
    ASSERT_TRUE (r.state == Idle || (r.state >= Locked && r.state <= PeakWarning)) << r.state;
    if (r.state == Idle)
        return;

    EXPECT_EQ (r.displayLevel, r.levelVu);

    if (r.state == NoSignal)
    {
        EXPECT_EQ (r.levelVu, -100.0);
    }
    else if (r.state == OutOfRange)
    {
        EXPECT_EQ (std::abs (r.trimDb), 24.0f);
    }
    else
    {
        EXPECT_EQ (r.trimDb, (float) ((double) std::llround (-r.levelVu * 10.0) / 10.0));
    }
}
} // namespace

// The audio thread processes blocks while the message thread starts and
// finishes learns, reads state and result, and saves and loads state.
TEST (ConcurrencyStress, AudioAndMessageThreadsShareTheProcessor)
{
    NordavelProcessor p;
    FlippingPlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer m;
        int64_t pos = 0;
        while (! stop.load())
        {
            const double amplitude = 0.05 + 0.9 * (double) ((pos / 48000) % 7) / 7.0;
            nordavel::test::fillSine (b, 997.0, amplitude, 48000.0, pos);
            pos += 256;
            p.processBlock (b, m);
            blocks.fetch_add (1);
        }
    });

    juce::MemoryBlock state;
    p.getStateInformation (state);
    int finishes = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 3000.0;

    for (int i = 0; juce::Time::getMillisecondCounterHiRes() < end; ++i)
    {
        switch (i % 6)
        {
            case 0: p.toggleLearn(); break;
            case 1: expectWhole (p.getLearnResult()); break;
            case 2: p.getStateInformation (state); break;
            case 3: p.setStateInformation (state.getData(), (int) state.getSize()); break;
            case 4: if (p.getLearnState() != Learning) ++finishes; break;
            case 5: head.playing = (i % 30) != 5; break;
        }

        nordavel::test::pumpMessages (1);
    }

    stop = true;
    audio.join();
    p.setPlayHead (nullptr);

    expectWhole (p.getLearnResult());
    EXPECT_GT (blocks.load(), 1000);
    EXPECT_GT (finishes, 0);
}
