#include "AllocationCounter.h"
#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using nordavel::test::AllocationWindow;
using nordavel::test::TestPlayHead;

// Every path through processBlock but the one post per learn.
TEST (Realtime, ProcessBlockAllocatesNothing)
{
    NordavelProcessor p;
    TestPlayHead head;
    head.mode = TestPlayHead::Mode::playing;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto* trim = p.parameters.getParameter ("trim");
    auto* phase = p.parameters.getParameter ("phase");

    auto run = [&] (int blocks)
    {
        AllocationWindow window;
        for (int n = 0; n < blocks; ++n)
        {
            nordavel::test::fillSine (buffer, 440.0, n % 50 == 0 ? 1.2 : 0.3, 48000.0, (int64_t) n * 512);
            p.processBlock (buffer, midi);
        }
        return window.count();
    };

    EXPECT_EQ (run (200), 0) << "idle";

    p.toggleLearn();
    EXPECT_EQ (run (2000), 0) << "learning, about 21 s";

    trim->setValueNotifyingHost (trim->convertTo0to1 (7.5f));
    EXPECT_EQ (run (10), 0) << "ramping";
    phase->setValueNotifyingHost (1.0f);
    p.snapTrimRequested = true;
    EXPECT_EQ (run (10), 0) << "snap and polarity";

    {
        const juce::SpinLock::ScopedLockType hold (p.learnLock);
        EXPECT_EQ (run (10), 0) << "lock busy";
    }

    head.mode = TestPlayHead::Mode::noPosition;
    EXPECT_EQ (run (10), 0) << "no position";
    p.setPlayHead (nullptr);
    EXPECT_EQ (run (10), 0) << "no play head";

    juce::AudioBuffer<float> empty (2, 0);
    AllocationWindow window;
    p.processBlock (empty, midi);
    EXPECT_EQ (window.count(), 0) << "empty block";
}

// The audio thread only ever tries the lock: with the lock held elsewhere
// for a long time, blocks keep being processed.
TEST (Realtime, AudioThreadNeverWaitsForTheLearnLock)
{
    NordavelProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.toggleLearn();

    std::atomic<int> processed { 0 };
    std::atomic<bool> stop { false };

    const juce::SpinLock::ScopedLockType hold (p.learnLock);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer m;
        while (! stop.load())
        {
            nordavel::test::fillSine (b, 1000.0, 0.5, 48000.0);
            p.processBlock (b, m);
            processed.fetch_add (1);
        }
    });

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (processed.load() < 1000 && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::yield();

    stop = true;
    audio.join();
    EXPECT_GE (processed.load(), 1000);
    EXPECT_EQ (p.learnEngine.learnSamples, 0);
}
} // namespace
