/*
 * Drives the learn feature. A learn started by toggleLearn passes the input through the
 * processor's LearnEngine, which sums mean squares in 100 ms blocks, drops blocks below -40 VU and
 * tracks the peak. A second toggle finishes it, or the transport stopping after it has played
 * posts an asynchronous finish. The finish turns the gated average into a trim of minus that
 * level, snapped to 0.1 dB and limited to ±24 dB, plus a state. The tests cover the engine
 * arithmetic directly, the transport and message-thread paths through CountingProcessor, the host
 * gesture, reset on prepare, lifetime, and the learn lock.
 */
#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using nordavel::test::RecordingListener;
using nordavel::test::TestPlayHead;

constexpr double rate = 48000.0;
// At 48 kHz a 480-sample block is 10 ms, so ten blocks make one 100 ms learn block.
constexpr int blockSize = 480;

// Counts the finishes that arrive through the posted update.
struct CountingProcessor final : NordavelProcessor
{
    // The counter may be null, in which case deliveries are not counted.
    explicit CountingProcessor (int* counter = nullptr) : deliveries (counter) {}

    void handleAsyncUpdate() override
    {
        if (deliveries != nullptr)
            ++*deliveries;
        // Counts first and then runs the normal handling, so a delivery that finds nothing to
        // finish still counts.
        NordavelProcessor::handleAsyncUpdate();
    }

    int* deliveries;
};

class Learn : public ::testing::Test
{
protected:
    int deliveries = 0;
    CountingProcessor p { &deliveries };
    TestPlayHead head;
    juce::MidiBuffer midi;
    // Running sample index, so successive play calls continue one sine without a phase jump.
    int64_t position = 0;

    void SetUp() override
    {
        p.setPlayHead (&head);
        p.prepareToPlay (rate, blockSize);
        nordavel::test::pumpMessages (1);
    }

    // head is declared after p and is destroyed first, so the processor is detached from it here.
    void TearDown() override { p.setPlayHead (nullptr); }

    float trimDb() const { return p.trimValue->load(); }

    void setTrim (float db)
    {
        auto* t = p.parameters.getParameter ("trim");
        // Converts dB to the 0..1 range the parameter stores and notifies the host, as a user
        // change would.
        t->setValueNotifyingHost (t->convertTo0to1 (db));
    }

    // Feeds `seconds` of a 1 kHz sine of the given peak amplitude.
    void play (double seconds, double amplitude, int channels = 2, bool onlyFirstChannel = false)
    {
        juce::AudioBuffer<float> b (channels, blockSize);
        // Rounds to whole blocks: 0.15 s makes 15 blocks and 0.05 s makes 5.
        const int blocks = (int) std::lround (seconds * rate / blockSize);
        for (int n = 0; n < blocks; ++n)
        {
            nordavel::test::fillSine (b, 1000.0, amplitude, rate, position, 0, onlyFirstChannel ? 0 : channels - 1);
            position += blockSize;
            p.processBlock (b, midi);
        }
    }

    void silence (int blocks = 1)
    {
        juce::AudioBuffer<float> b (2, blockSize);
        for (int n = 0; n < blocks; ++n)
        {
            b.clear();
            p.processBlock (b, midi);
        }
    }
};

// The mean square whose VU reading lies on the chosen side of `level`.
double meanSquareFor (double level, bool atOrAbove)
{
    // Inverts the scale formula 10*log10(m) + 3.0103 + 18 as a first guess; rounding can leave
    // this guess a few doubles off the boundary. For example, a level of -40 starts from
    // 10^-6.10103.
    double m = std::pow (10.0, (level - 18.0 - 3.0103) / 10.0);
    if (atOrAbove)
    {
        // Steps up until the reading reaches level, then steps down while the next lower double
        // still reaches it. The loop ends on the smallest mean square that reads at or above
        // level.
        while (nordavel::vuFromMeanSquare (m) < level)
            m = std::nextafter (m, HUGE_VAL);
        while (nordavel::vuFromMeanSquare (std::nextafter (m, 0.0)) >= level)
            m = std::nextafter (m, 0.0);
    }
    else
    {
        // The mirror image: it ends on the largest mean square that reads at or below level.
        while (nordavel::vuFromMeanSquare (m) > level)
            m = std::nextafter (m, 0.0);
        while (nordavel::vuFromMeanSquare (std::nextafter (m, HUGE_VAL)) <= level)
            m = std::nextafter (m, HUGE_VAL);
    }
    return m;
}
} // namespace

TEST_F (Learn, SignalOutcomes)
{
    struct Case
    {
        const char* name;
        int channels;
        bool onlyFirstChannel;
        double amplitude;
        double seconds;
        int state;
        float trim;
        double levelVu;
        double peakDbfs;
    };

    // Each trim is minus the level: +18 VU gives -18, +6 VU gives -6 and -12 VU gives +12. A
    // full-scale sine on one channel of two halves the mean square to 14.99 VU, whose trim rounds
    // to -15.
    const Case cases[] = {
        { "full-scale sine, mono", 1, false, 1.0, 2.0, Locked, -18.0f, 18.0, 0.0 },
        { "full-scale sine on one of two channels", 2, true, 1.0, 2.0, Locked, -15.0f, 14.99, 0.0 },
        { "-12 dBFS sine, stereo", 2, false, nordavel::test::dbToGain (-12.0), 2.0, Locked, -6.0f, 6.0, -12.0 },
        { "150 ms make one gated block", 2, false, nordavel::test::dbToGain (-30.0), 0.15, Locked, 12.0f, -12.0, -30.0 },
    };

    for (const auto& c : cases)
    {
        // No play head is set, so only the toggles start and finish this learn.
        CountingProcessor q;
        // Sets the channel count before prepare, so the buffers match each case.
        q.setPlayConfigDetails (c.channels, c.channels, rate, blockSize);
        q.prepareToPlay (rate, blockSize);
        q.toggleLearn();
        ASSERT_EQ (q.getLearnState(), Learning);

        juce::AudioBuffer<float> b (c.channels, blockSize);
        const int blocks = (int) std::lround (c.seconds * rate / blockSize);
        for (int n = 0; n < blocks; ++n)
        {
            nordavel::test::fillSine (b, 1000.0, c.amplitude, rate, (int64_t) n * blockSize, 0,
                                      c.onlyFirstChannel ? 0 : c.channels - 1);
            q.processBlock (b, midi);
        }

        q.toggleLearn();
        const auto r = q.getLearnResult();
        EXPECT_EQ (r.state, c.state) << c.name;
        EXPECT_EQ (r.trimDb, c.trim) << c.name;
        EXPECT_NEAR (r.levelVu, c.levelVu, 0.01) << c.name;
        EXPECT_NEAR (r.peakDbfs, c.peakDbfs, 0.01) << c.name;
        // In every case the displayed level equals the measured level.
        EXPECT_EQ (r.displayLevel, r.levelVu) << c.name;
        EXPECT_EQ (q.trimValue->load(), c.trim) << c.name;
        EXPECT_EQ (q.getLearnState(), c.state) << c.name;
    }
}

TEST (LearnEngineFinish, ArithmeticOutcomes)
{
    struct Case
    {
        const char* name;
        double meanSquare;
        float peak;
        int state;
        float trim;
    };

    const float peakMinus5 = (float) nordavel::test::dbToGain (-5.0);
    const float peakMinus6p5 = (float) nordavel::test::dbToGain (-6.5);
    const float quiet = (float) nordavel::test::dbToGain (-60.0);

    // For the peak warning, -5 dBFS with a +6 dB trim warns and -6.5 dBFS does not. Exactly ±24 VU
    // locks, anything beyond is OutOfRange with the trim held at the limit, and OutOfRange wins
    // over a loud peak. ±24.04 is still out because the limit is checked before rounding to 24.0.
    // A wanted 1.25 in either direction becomes 1.3.
    const Case cases[] = {
        { "-6 VU, peak -5 dBFS", meanSquareFor (-6.0, true), peakMinus5, PeakWarning, 6.0f },
        { "-6 VU, peak -6.5 dBFS", meanSquareFor (-6.0, true), peakMinus6p5, Locked, 6.0f },
        { "exactly -24 VU", meanSquareFor (-24.0, true), quiet, Locked, 24.0f },
        { "exactly -24 VU, loud peak", meanSquareFor (-24.0, true), 0.9f, PeakWarning, 24.0f },
        { "-24.1 VU", meanSquareFor (-24.1, false), 1.0f, OutOfRange, 24.0f },
        { "-24.04 VU: limited before rounding", meanSquareFor (-24.04, false), quiet, OutOfRange, 24.0f },
        { "+24.04 VU: limited before rounding", meanSquareFor (24.04, true), quiet, OutOfRange, -24.0f },
        { "+30 VU", meanSquareFor (30.0, true), 1.0f, OutOfRange, -24.0f },
        { "exactly +24 VU", meanSquareFor (24.0, false), quiet, Locked, -24.0f },
        { "wanted +1.25", meanSquareFor (-1.25, false), quiet, Locked, 1.3f },
        { "wanted -1.25", meanSquareFor (1.25, true), quiet, Locked, -1.3f },
    };

    for (const auto& c : cases)
    {
        LearnEngine e;
        e.prepare (48000.0);
        e.start();
        // Ten gated blocks summing to ten times the target, so the gated average is exactly
        // c.meanSquare.
        e.gatedSum = c.meanSquare * 10.0;
        e.gatedCount = 10;
        e.peak = c.peak;
        // These are leftovers of an unfinished block, which the finish must discard, as checked
        // below.
        e.blockSum = 123.0;
        e.blockCount = 17;

        const auto r = e.finish (3.0f);
        EXPECT_EQ (r.state, c.state) << c.name;
        EXPECT_EQ (e.state, c.state) << c.name;
        EXPECT_EQ (r.trimDb, c.trim) << c.name;
        EXPECT_EQ (r.displayLevel, r.levelVu) << c.name;
        EXPECT_EQ (e.blockSum, 0.0) << c.name;
        EXPECT_EQ (e.blockCount, 0) << c.name;
    }
}

// A finished 100 ms block passes the gate at -40 VU exactly, not below.
TEST (LearnEngineGate, BlocksAtMinusFortyVuPass)
{
    // The smallest mean square that reads -40 VU; the assert makes sure the reading is exactly
    // -40.
    const double atGate = meanSquareFor (-40.0, true);
    ASSERT_EQ (nordavel::vuFromMeanSquare (atGate), -40.0);

    const struct
    {
        double meanSquare;
        int gated;
    } cases[] = {
        { atGate, 1 },
        { std::nextafter (atGate, 0.0), 0 },
        { 1e-20, 0 },
        { 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        LearnEngine e;
        e.prepare (48000.0);
        e.start();

        // One sample short of a block whose mean square is exactly c.meanSquare;
        // the last sample is silent.
        e.blockSum = c.meanSquare * e.blockLength;
        e.blockCount = e.blockLength - 1;
        const float zero = 0.0f;
        const float* channel = &zero;
        // The zero sample adds nothing to the sum but completes the block, which triggers the gate
        // check.
        e.process (&channel, 1, 1);

        EXPECT_EQ (e.blockCount, 0) << c.meanSquare;
        // Only the block at the gate passes; the next lower double, 1e-20 and zero are all
        // dropped.
        EXPECT_EQ (e.gatedCount, c.gated) << c.meanSquare;
        // A passing block adds its mean square to gatedSum, not its raw sum.
        EXPECT_EQ (e.gatedSum, c.gated == 1 ? c.meanSquare : 0.0) << c.meanSquare;
    }
}

TEST_F (Learn, SilenceGivesNoSignalAndNoGesture)
{
    // Sets the trim first, so a NoSignal finish visibly leaves it alone.
    setTrim (4.5f);
    RecordingListener listener;
    p.addListener (&listener);

    p.toggleLearn();
    // One hundred silent blocks make one second, ten learn blocks, all below the gate.
    silence (100);
    p.toggleLearn();
    p.removeListener (&listener);

    const auto r = p.getLearnResult();
    EXPECT_EQ (r.state, NoSignal);
    EXPECT_EQ (r.trimDb, 4.5f);
    EXPECT_EQ (r.levelVu, -100.0);
    EXPECT_EQ (r.peakDbfs, -100.0);
    EXPECT_EQ (r.displayLevel, -100.0);
    EXPECT_EQ (trimDb(), 4.5f);
    // The host saw no begin, value or end, so there was no gesture.
    EXPECT_TRUE (listener.events.empty());
}

TEST_F (Learn, QuietBlocksAreGatedButCountTowardThePeak)
{
    p.toggleLearn();
    play (1.0, nordavel::test::dbToGain (-60.0));   // -42 VU: below the gate
    play (1.0, nordavel::test::dbToGain (-18.0));   // 0 VU
    p.toggleLearn();
    const auto r = p.getLearnResult();
    // Only the 0 VU second passes the gate, so the trim is 0.
    EXPECT_EQ (r.state, Locked);
    EXPECT_EQ (r.trimDb, 0.0f);
    EXPECT_NEAR (r.peakDbfs, -18.0, 0.01);
}

// 150 ms: one 100 ms block at 0 VU, then 50 ms at +12 VU that never make a
// block. The finish drops them, except for their peak.
TEST_F (Learn, TheUnfinishedLastBlockCountsOnlyTowardThePeak)
{
    p.toggleLearn();
    play (0.1, nordavel::test::dbToGain (-18.0));
    play (0.05, nordavel::test::dbToGain (-6.0));
    // 0.15 s at 48 kHz is 7200 samples: one full 4800-sample block with 2400 left over.
    ASSERT_EQ (p.learnEngine.blockCount, 2400);
    p.toggleLearn();

    const auto r = p.getLearnResult();
    EXPECT_EQ (p.learnEngine.gatedCount, 1);
    EXPECT_EQ (r.state, Locked);
    EXPECT_NEAR (r.levelVu, 0.0, 0.01);
    // Had the louder remainder counted, the level would be above 0 VU and the trim below 0.
    EXPECT_EQ (r.trimDb, 0.0f);
    EXPECT_NEAR (r.peakDbfs, -6.0, 0.01);
}

TEST_F (Learn, HostSeesOneCompleteGestureSnappedToTheStep)
{
    RecordingListener listener;
    p.addListener (&listener);
    // 3.14 snaps to the 0.1 dB step, giving 3.1.
    p.setTrimWithSnap (3.14f);
    p.removeListener (&listener);

    ASSERT_EQ (listener.events.size(), 3u);
    EXPECT_EQ (listener.events[0].kind, RecordingListener::Event::begin);
    EXPECT_EQ (listener.events[1].kind, RecordingListener::Event::value);
    EXPECT_EQ (listener.events[2].kind, RecordingListener::Event::end);
    for (const auto& e : listener.events)
        EXPECT_EQ (e.index, 0);
    EXPECT_FLOAT_EQ (trimDb(), 3.1f);
}

TEST_F (Learn, TransportStopFinishesExactlyOnce)
{
    head.mode = TestPlayHead::Mode::stopped;
    // Started on a stopped transport, the learn does not finish until playback has been seen.
    p.toggleLearn();
    silence (5);
    head.mode = TestPlayHead::Mode::playing;
    play (1.0, nordavel::test::dbToGain (-18.0));
    head.mode = TestPlayHead::Mode::stopped;
    // Twenty stopped blocks after playing post the finish once, not once per block.
    silence (20);
    nordavel::test::pumpMessages();

    EXPECT_EQ (deliveries, 1);
    EXPECT_EQ (p.getLearnState(), Locked);
    // The post's flag is cleared when it is delivered.
    EXPECT_FALSE (p.autoFinishRequested.load());

    // Play and stop again: the learn is over, nothing more is posted.
    head.mode = TestPlayHead::Mode::playing;
    play (0.2, 0.5);
    head.mode = TestPlayHead::Mode::stopped;
    silence (5);
    nordavel::test::pumpMessages();
    EXPECT_EQ (deliveries, 1);
}

TEST_F (Learn, TransportRoads)
{
    // Each mode lasts ten blocks, 100 ms, and messages are pumped between modes, so a posted
    // finish can arrive partway along a road.
    struct Road
    {
        const char* name;
        std::vector<TestPlayHead::Mode> modes;   // one per 100 ms of signal
        bool pressAgainAtEnd;
        int expectedDeliveries;
        int expectedState;
    };

    using M = TestPlayHead::Mode;
    // A stop finishes the learn only after playback and only once. With no position the transport
    // never finishes it, and a second press finishes it by hand with no delivery.
    const Road roads[] = {
        { "stopped throughout", { M::stopped, M::stopped, M::stopped }, false, 0, Learning },
        { "play, stop, play, stop", { M::stopped, M::playing, M::stopped, M::playing, M::stopped }, false, 1, Locked },
        { "no play head", { M::noPosition, M::noPosition, M::noPosition }, false, 0, Learning },
        { "no play head, LEARN again", { M::noPosition, M::noPosition }, true, 0, Locked },
    };

    for (const auto& road : roads)
    {
        int count = 0;
        CountingProcessor q (&count);
        TestPlayHead h;
        q.setPlayHead (&h);
        q.prepareToPlay (rate, blockSize);
        q.toggleLearn();

        juce::AudioBuffer<float> b (2, blockSize);
        int64_t pos = 0;
        for (auto mode : road.modes)
        {
            h.mode = mode;
            for (int n = 0; n < 10; ++n, pos += blockSize)
            {
                nordavel::test::fillSine (b, 1000.0, 0.1, rate, pos);
                q.processBlock (b, midi);
            }
            nordavel::test::pumpMessages (5);
        }

        if (road.pressAgainAtEnd)
            q.toggleLearn();

        nordavel::test::pumpMessages();
        EXPECT_EQ (count, road.expectedDeliveries) << road.name;
        EXPECT_EQ (q.getLearnState(), road.expectedState) << road.name;
        // h is declared after q and is destroyed first, so q is detached from it here.
        q.setPlayHead (nullptr);
    }
}

TEST_F (Learn, PressWhilePlayingFinishesAtOnceAndTheLaterStopDoesNothing)
{
    head.mode = TestPlayHead::Mode::playing;
    p.toggleLearn();
    play (1.0, nordavel::test::dbToGain (-18.0));
    // A hand finish while playing completes at once, with no post involved.
    p.toggleLearn();
    EXPECT_EQ (p.getLearnState(), Locked);
    const auto first = p.getLearnResult();

    head.mode = TestPlayHead::Mode::stopped;
    silence (5);
    nordavel::test::pumpMessages();
    // The later stop finds the learn already over and posts nothing.
    EXPECT_EQ (deliveries, 0);
    EXPECT_EQ (p.getLearnResult().levelVu, first.levelVu);
}

TEST_F (Learn, NewStartWithdrawsAnUndeliveredFinish)
{
    head.mode = TestPlayHead::Mode::playing;
    p.toggleLearn();
    play (0.5, 0.1);
    head.mode = TestPlayHead::Mode::stopped;
    silence (1);   // posts the finish
    ASSERT_TRUE (p.isUpdatePending());

    p.toggleLearn();   // finishes by hand
    p.toggleLearn();   // a new learn: the old post must not end it
    nordavel::test::pumpMessages();
    // Zero deliveries: the new start withdrew the pending update, so handleAsyncUpdate never ran.
    EXPECT_EQ (deliveries, 0);
    EXPECT_EQ (p.getLearnState(), Learning);
}

// A learn started after one that ended carries nothing of it over: not its
// peak, not its "has played" mark, not its posted-finish flag.
TEST_F (Learn, ANewLearnStartsFromNothingOfTheLastOne)
{
    // A loud learn that played, finished by hand.
    head.mode = TestPlayHead::Mode::playing;
    p.toggleLearn();
    play (1.0, 0.9);
    p.toggleLearn();
    ASSERT_TRUE (p.wasPlaying);

    // A quiet learn on a stopped transport: it must keep running, and report its own peak.
    head.mode = TestPlayHead::Mode::stopped;
    p.toggleLearn();
    EXPECT_FALSE (p.wasPlaying) << "a new learn kept the last learn's has-played mark";
    play (1.0, nordavel::test::dbToGain (-18.0));
    nordavel::test::pumpMessages();
    EXPECT_EQ (deliveries, 0) << "a new learn kept the last learn's has-played mark: a stopped transport finished it";
    ASSERT_EQ (p.getLearnState(), Learning) << "a new learn kept the last learn's has-played mark: a stopped transport finished it";
    p.toggleLearn();
    EXPECT_NEAR (p.getLearnResult().peakDbfs, -18.0, 0.01) << "a new learn kept the last learn's peak";

    // A learn whose finish was posted, then withdrawn by a new start before it arrived...
    head.mode = TestPlayHead::Mode::playing;
    p.toggleLearn();
    play (0.5, 0.1);
    head.mode = TestPlayHead::Mode::stopped;
    silence (1);
    // Playing and then one stopped block posts the finish and raises the flag.
    ASSERT_TRUE (p.autoFinishRequested.load());
    p.toggleLearn();
    // A hand finish, then a new start while the post is still undelivered.
    p.toggleLearn();
    EXPECT_FALSE (p.autoFinishRequested.load()) << "a new learn kept the last learn's posted-finish flag";

    // ...still finishes on its own transport stop.
    head.mode = TestPlayHead::Mode::playing;
    play (0.5, 0.1);
    head.mode = TestPlayHead::Mode::stopped;
    silence (1);
    nordavel::test::pumpMessages();
    EXPECT_EQ (deliveries, 1) << "a new learn kept the last learn's posted-finish flag: its own transport stop posted nothing";
    EXPECT_NE (p.getLearnState(), Learning) << "a new learn kept the last learn's posted-finish flag: its own transport stop did not finish it";
}

TEST_F (Learn, FinishSnapsWhenTheTransportIsStoppedAndRampsWhilePlaying)
{
    // Stopped: the next block jumps.
    head.mode = TestPlayHead::Mode::stopped;
    p.toggleLearn();
    play (1.0, nordavel::test::dbToGain (-12.0));
    p.toggleLearn();
    ASSERT_EQ (trimDb(), -6.0f);
    // On a stopped transport the finish asks for a snap rather than a ramp.
    EXPECT_TRUE (p.snapTrimRequested.load());
    silence (1);
    // After a single block the gain is already exactly the -6 dB gain.
    EXPECT_EQ (p.trimRamp.currentGain, std::pow (10.0f, -6.0f / 20.0f));

    // Playing with blocks arriving: a 20 ms ramp.
    head.mode = TestPlayHead::Mode::playing;
    p.toggleLearn();
    play (1.0, nordavel::test::dbToGain (-24.0));
    p.toggleLearn();
    ASSERT_EQ (trimDb(), 6.0f);
    EXPECT_FALSE (p.snapTrimRequested.load());
    silence (1);
    // 960 samples is 20 ms at 48 kHz, and one 480-sample block has used half of it.
    EXPECT_EQ (p.trimRamp.rampRemaining, 960 - blockSize);

    // Playing but no block for 200 ms: jump again.
    p.toggleLearn();
    play (1.0, nordavel::test::dbToGain (-18.0));
    // Back-dates the last block by 250 ms, so the processor treats the audio as idle even though
    // the transport is playing.
    p.lastProcessTimeMs = juce::Time::getMillisecondCounterHiRes() - 250.0;
    EXPECT_TRUE (p.isAudioIdle());
    p.toggleLearn();
    EXPECT_TRUE (p.snapTrimRequested.load());
}

TEST_F (Learn, PrepareDuringALearnReturnsToIdleAndKeepsTheLastResult)
{
    p.toggleLearn();
    play (1.0, nordavel::test::dbToGain (-12.0));
    p.toggleLearn();
    const auto last = p.getLearnResult();
    ASSERT_EQ (last.state, Locked);

    head.mode = TestPlayHead::Mode::playing;
    p.toggleLearn();
    play (0.5, 0.1);
    head.mode = TestPlayHead::Mode::stopped;
    silence (1);   // a finish is posted...
    ASSERT_TRUE (p.autoFinishRequested.load());

    RecordingListener listener;
    p.addListener (&listener);
    const float trimBefore = trimDb();
    p.prepareToPlay (rate, blockSize);   // ...and the learn ends before it arrives
    EXPECT_EQ (p.getLearnState(), Idle);
    // Prepare also clears the engine's counters.
    EXPECT_EQ (p.learnEngine.learnSamples, 0);
    EXPECT_EQ (p.learnEngine.gatedCount, 0);

    nordavel::test::pumpMessages();
    p.removeListener (&listener);
    EXPECT_EQ (deliveries, 1);   // delivered, but found nothing to finish
    EXPECT_EQ (p.getLearnState(), Idle);
    EXPECT_EQ (p.getLearnResult().levelVu, last.levelVu);
    EXPECT_EQ (p.getLearnResult().state, last.state);
    EXPECT_EQ (trimDb(), trimBefore);
    // The trim and the last result are untouched, and the host saw no gesture.
    EXPECT_TRUE (listener.events.empty());
}

TEST (LearnLifetime, DeletingTheProcessorRightAfterAPostDeliversNothing)
{
    int count = 0;
    {
        // The processor is destroyed while its update is still pending, and the pump afterwards
        // must deliver nothing to it.
        CountingProcessor q (&count);
        TestPlayHead h;
        q.setPlayHead (&h);
        q.prepareToPlay (rate, blockSize);
        q.toggleLearn();
        juce::AudioBuffer<float> b (2, blockSize);
        juce::MidiBuffer m;
        h.mode = TestPlayHead::Mode::playing;
        nordavel::test::fillSine (b, 1000.0, 0.5, rate);
        q.processBlock (b, m);
        h.mode = TestPlayHead::Mode::stopped;
        q.processBlock (b, m);
        ASSERT_TRUE (q.isUpdatePending());
        // h is declared after q and goes first, so q is detached from it here.
        q.setPlayHead (nullptr);
    }
    nordavel::test::pumpMessages();
    EXPECT_EQ (count, 0);
}

TEST_F (Learn, HeldLockSkipsOnlyTheLearnWork)
{
    p.toggleLearn();
    const auto samplesBefore = p.learnEngine.learnSamples;
    const double stampBefore = p.lastProcessTimeMs.load();
    setTrim (6.0f);
    head.mode = TestPlayHead::Mode::playing;

    {
        // Holding learnLock from the test makes processBlock find it taken for the whole 0.1 s.
        const juce::SpinLock::ScopedLockType hold (p.learnLock);
        // Puts the time stamps of the blocks clearly after stampBefore.
        juce::Thread::sleep (2);
        play (0.1, 0.5);
    }

    // While the lock is held the learn sees nothing: no samples, no peak, no transport edge, and
    // the loudness reset is still waiting.
    EXPECT_EQ (p.learnEngine.learnSamples, samplesBefore);
    EXPECT_EQ (p.learnEngine.peak, 0.0f);
    EXPECT_FALSE (p.wasPlaying);                                  // no transport edge either
    EXPECT_TRUE (p.learnEngine.loudness.resetRequested.load());   // still pending
    // The time stamp, the input meter and the trim ramp still run under the held lock.
    EXPECT_GT (p.lastProcessTimeMs.load(), stampBefore);
    EXPECT_GT (p.inputLevelVu.load(), -100.0f);
    EXPECT_EQ (p.trimRamp.lastTrimDb, 6.0f);

    play (0.1, 0.5);
    // With the lock released, 0.1 s is 4800 samples, all counted, the peak is 0.5 and the reset is
    // taken.
    EXPECT_EQ (p.learnEngine.learnSamples, (int64_t) (0.1 * rate));
    EXPECT_EQ (p.learnEngine.peak, 0.5f);
    EXPECT_TRUE (p.wasPlaying);
    EXPECT_FALSE (p.learnEngine.loudness.resetRequested.load());
}

TEST (LearnBeforePrepare, MeasuresNothing)
{
    // Never prepared, so toggleLearn and processBlock run but the engine measures nothing, and the
    // finish reports NoSignal.
    NordavelProcessor q;
    q.toggleLearn();
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer m;
    nordavel::test::fillSine (b, 1000.0, 0.5, rate);
    q.processBlock (b, m);
    EXPECT_EQ (q.learnEngine.learnSamples, 0);
    EXPECT_EQ (q.learnEngine.peak, 0.0f);
    q.toggleLearn();
    EXPECT_EQ (q.getLearnResult().state, NoSignal);
}
