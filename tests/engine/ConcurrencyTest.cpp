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

// Counts the posted finishes that reach the message thread.
struct CountingProcessor final : NordavelProcessor
{
    std::atomic<int> deliveries { 0 };

    void handleAsyncUpdate() override
    {
        deliveries.fetch_add (1);
        NordavelProcessor::handleAsyncUpdate();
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
    CountingProcessor p;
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
            case 0:
                // A learn ends with at most one posted finish, however the transport toggles.
                if (p.getLearnState() != Learning)
                {
                    EXPECT_LE (p.deliveries.exchange (0), 1);
                }

                p.toggleLearn();
                break;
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
    EXPECT_LE (p.deliveries.load(), 1);
}

// The audio thread may get the lock after the posted finish has begun and
// before it has finished the learn: a stopped block then must find the
// request still raised, and post nothing more.
TEST (LearnFinishPost, AStoppedBlockWhileTheFinishWaitsForTheLockPostsNoSecond)
{
    NordavelProcessor p;
    nordavel::test::TestPlayHead head;
    head.mode = nordavel::test::TestPlayHead::Mode::playing;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 256);
    p.toggleLearn();

    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    b.clear();
    p.processBlock (b, midi);
    head.mode = nordavel::test::TestPlayHead::Mode::stopped;
    p.processBlock (b, midi);
    ASSERT_TRUE (p.isUpdatePending());

    // The framework takes the pending mark off as it delivers the finish.
    p.cancelPendingUpdate();

    // The audio thread holds the lock while the finish waits for it, and then
    // does what the block step does on a stopped block.
    std::atomic<bool> locked { false };
    bool postedAgain = false;
    std::thread audio ([&]
    {
        p.learnLock.enter();
        locked = true;
        juce::Thread::sleep (50);
        p.requestAutoFinish();
        postedAgain = p.isUpdatePending();
        p.learnLock.exit();
    });

    while (! locked)
        std::this_thread::yield();

    p.handleAsyncUpdate();
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_FALSE (postedAgain) << "a second finish was posted";
    EXPECT_EQ (p.getLearnState(), NoSignal);
    EXPECT_FALSE (p.autoFinishRequested.load());
    EXPECT_FALSE (p.isUpdatePending());
}
