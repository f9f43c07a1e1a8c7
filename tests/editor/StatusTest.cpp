#include "EditorTestSupport.h"

using namespace nordavel::test;

TEST (EditorFormatters, ValueTexts)
{
    struct Case
    {
        juce::String text, expected;
    };

    const Case cases[] = {
        { formatVu (-100.0f), "-- VU" },
        { formatVu (-60.0f), "-- VU" },
        { formatVu (-59.96f), "-60.0 VU" },
        { formatVu (-18.25f), "-18.2 VU" },
        { formatVu (0.0f), "0.0 VU" },
        { formatVu (0.04f), "+0.0 VU" },
        { formatVu (-0.04f), "-0.0 VU" },
        { formatVu (6.0f), "+6.0 VU" },
        { formatDb (0.0f), "+0.0 dB" },
        { formatDb (-0.04f), "-0.0 dB" },
        { formatDb (24.0f), "+24.0 dB" },
        { formatDb (-24.0f), "-24.0 dB" },
        { formatDbfs (0.0), "+0.0 dBFS" },
        { formatDbfs (-0.2), "-0.2 dBFS" },
        { formatDbfs (1.0), "+1.0 dBFS" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST (EditorStatus, EveryLearnStateHasItsTexts)
{
    struct Case
    {
        int state;
        LearnResult result;
        const char* line1;
        juce::uint32 colour;
        const char* line2;
    };

    const Case cases[] = {
        { Idle, {}, "PLAY, THEN LEARN", 0xff8a8890, "" },
        { Learning, {}, "LEARNING", 0xffc5f636, "0.0 s" },
        { Locked, { Locked, -18.0f, 18.04, 0.0, 0.3 }, "LOCKED", 0xff36d6e7, "+0.3 VU" },
        { Locked, { Locked, 0.0f, -0.04, -3.0, -0.04 }, "LOCKED", 0xff36d6e7, "-0.0 VU" },
        { OutOfRange, { OutOfRange, 24.0f, -30.0, -20.0, -30.0 }, "OUT OF RANGE", 0xffff7a45, "Stopped at +24.0 dB" },
        { OutOfRange, { OutOfRange, -24.0f, 30.0, 0.0, 30.0 }, "OUT OF RANGE", 0xffff7a45, "Stopped at -24.0 dB" },
        { NoSignal, { NoSignal, 3.0f, -100.0, -100.0, -100.0 }, "NO SIGNAL", 0xffe84b3d, "Trim unchanged" },
        { PeakWarning, { PeakWarning, 6.0f, -6.0, -5.0, -6.0 }, "PEAK WARNING", 0xffffd23f, "+1.0 dBFS" },
    };

    OpenEditor open;
    auto& e = *open.editor;

    for (const auto& c : cases)
    {
        // The lines follow the engine's state, not the result record's.
        auto result = c.result;
        result.state = Idle;
        setLearn (open.processor, c.state, result);
        e.timerCallback();

        EXPECT_EQ (statusLine (e, 1).getText(), c.line1);
        EXPECT_EQ (hex (statusLine (e, 1).findColour (juce::Label::textColourId)), hex (juce::Colour (c.colour)))
            << c.line1;
        EXPECT_EQ (statusLine (e, 2).getText(), c.line2) << c.line1;
        EXPECT_EQ (hex (statusLine (e, 2).findColour (juce::Label::textColourId)), "0xffe8e8e8") << c.line1;
        EXPECT_EQ (learnButton (e).isLit(), c.state == Learning) << c.line1;

        // Line 2 is mono in every state, the empty one included.
        const auto mono = VexmoorTheme::monoFont (11.0f);
        EXPECT_EQ (statusLine (e, 2).getFont().getTypefaceName(), mono.getTypefaceName()) << c.line1;
        EXPECT_EQ (statusLine (e, 2).getFont().getHeight(), 11.0f) << c.line1;

        // Back to idle, so the next learning row starts its own count.
        setLearn (open.processor, Idle);
        e.timerCallback();
    }
}

TEST (EditorStatus, NewWindowShowsIdleAtOnce)
{
    OpenEditor open;
    auto& e = *open.editor;

    EXPECT_EQ (statusLine (e, 1).getText(), "PLAY, THEN LEARN");
    EXPECT_EQ (hex (statusLine (e, 1).findColour (juce::Label::textColourId)), "0xff8a8890");
    EXPECT_EQ (statusLine (e, 2).getText(), "");
    EXPECT_FALSE (learnButton (e).isLit());
    EXPECT_EQ (hex (child<nordavel::LevelMeter> (e, "meterOut").getBarColour()), "0xffa78bfa");
    EXPECT_EQ (hex (child<nordavel::LevelMeter> (e, "meterIn").getBarColour()), "0xff378add");
    EXPECT_TRUE (child<nordavel::LevelMeter> (e, "meterIn").getShowTargetLine());
    EXPECT_TRUE (child<nordavel::LevelMeter> (e, "meterOut").getShowTargetLine());
}

TEST (EditorStatus, ElapsedTimeCountsFromWhenThisWindowSawTheStart)
{
    NordavelProcessor processor;
    setLearn (processor, Learning);

    {
        // Opened during a learn: counts from its own opening.
        NordavelEditor e (processor);
        EXPECT_EQ (statusLine (e, 1).getText(), "LEARNING");
        EXPECT_EQ (statusLine (e, 2).getText(), "0.0 s");
        EXPECT_TRUE (learnButton (e).isLit());

        NordavelEditorTestAccess::learnStartMs (e) = juce::Time::getMillisecondCounterHiRes() - 75000.0;
        e.timerCallback();
        EXPECT_EQ (statusLine (e, 2).getText(), "75.0 s");

        // Seconds only, never minutes.
        NordavelEditorTestAccess::learnStartMs (e) = juce::Time::getMillisecondCounterHiRes() - 3725000.0;
        e.timerCallback();
        EXPECT_EQ (statusLine (e, 2).getText(), "3725.0 s");
    }

    // Reopened: the count starts again.
    NordavelEditor e (processor);
    EXPECT_EQ (statusLine (e, 2).getText(), "0.0 s");
}

TEST (EditorStatus, LevelsAndClipFlagsAreCopiedEveryTick)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& in = child<nordavel::LevelMeter> (e, "meterIn");
    auto& out = child<nordavel::LevelMeter> (e, "meterOut");

    setLevels (open.processor, -3.5f, 1.25f);
    e.timerCallback();
    EXPECT_EQ (in.getLevel(), -3.5f);
    EXPECT_EQ (out.getLevel(), 1.25f);

    setLevels (open.processor, -100.0f, -100.0f);
    e.timerCallback();
    EXPECT_EQ (in.getLevel(), -100.0f);
    EXPECT_EQ (out.getLevel(), -100.0f);
}

TEST (EditorStatus, LearnClickShowsTheOutcomeWithinTheClick)
{
    EditorOnDesktop w;
    auto& e = *w.editor;
    auto& p = w.processor;
    const juce::Point<int> learnCentre { 424, 312 };

    // Half a second of a sine peaking at -12 dBFS reads +6 VU.
    constexpr double sampleRate = 48000.0;
    p.prepareToPlay (sampleRate, 480);

    // The message loop does not run between a click and the checks, so no
    // timer tick can have drawn what they see.
    w.click (learnCentre);
    EXPECT_EQ (p.getLearnState(), Learning);
    EXPECT_TRUE (learnButton (e).isLit());
    EXPECT_EQ (statusLine (e, 1).getText(), "LEARNING");
    EXPECT_EQ (statusLine (e, 2).getText(), "0.0 s");

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        fillSine (buffer, 1000.0, dbToGain (-12.0), sampleRate, (juce::int64) block * 480);
        p.processBlock (buffer, midi);
    }

    w.click (learnCentre);
    EXPECT_EQ (p.getLearnState(), Locked);
    EXPECT_FALSE (learnButton (e).isLit());
    EXPECT_EQ (statusLine (e, 1).getText(), "LOCKED");
    EXPECT_EQ (statusLine (e, 2).getText(), "+6.0 VU");
    EXPECT_EQ (hex (statusLine (e, 1).findColour (juce::Label::textColourId)), "0xff36d6e7");

    // The learned trim reaches the knob through its attachment.
    EXPECT_NEAR (child<VexmoorKnob> (e, "knobTrim").getValue(), -6.0, 1e-4);
}

TEST (EditorStatus, EveryTickRepaintsTheLevelPanel)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& repaints = RepaintRecorder::attachTo (e);
    const juce::Rectangle<int> levelPanel { 12, 88, 300, 380 };

    // Nothing changed: the panel (with the meters inside it) and nothing else.
    for (int i = 0; i < 3; ++i)
    {
        e.timerCallback();
        EXPECT_EQ (repaints.take().getBounds(), levelPanel) << i;
    }

    // A learn start lights the button and rewrites the lines: they repaint too.
    setLearn (open.processor, Learning);
    e.timerCallback();
    const auto painted = repaints.take();
    EXPECT_TRUE (painted.containsRectangle (levelPanel));
    EXPECT_TRUE (painted.containsRectangle (learnButton (e).getBounds()));
    EXPECT_TRUE (painted.containsRectangle (statusLine (e, 1).getBounds()));
    EXPECT_FALSE (painted.containsPoint ({ 600, 200 })) << "the TARGET panel never changes";
}

TEST (EditorStatus, LearnRestartedBetweenTicksCountsFromTheClick)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& p = open.processor;

    learnButton (e).onClick();
    NordavelEditorTestAccess::learnStartMs (e) = juce::Time::getMillisecondCounterHiRes() - 75000.0;
    e.timerCallback();
    ASSERT_EQ (statusLine (e, 2).getText(), "75.0 s");

    // The transport stop finishes the learn after that tick; the user starts
    // the next one before another tick has seen the finish.
    p.finishLearn();
    ASSERT_EQ (NordavelEditorTestAccess::lastLearnState (e), Learning);
    learnButton (e).onClick();

    EXPECT_EQ (p.getLearnState(), Learning);
    EXPECT_EQ (statusLine (e, 2).getText(), "0.0 s");
}

TEST (EditorStatus, TheNextTickFollowsTheProcessorsOwnRoads)
{
    // A learn that the transport stop finishes, and one that a new
    // preparation cancels, with no click in the window.
    for (const bool stopTransport : { true, false })
    {
        SCOPED_TRACE (stopTransport ? "transport stop" : "prepareToPlay");
        OpenEditor open;
        auto& e = *open.editor;
        auto& p = open.processor;
        TestPlayHead head;
        head.mode = TestPlayHead::Mode::playing;
        p.setPlayHead (&head);

        constexpr double sampleRate = 48000.0;
        p.prepareToPlay (sampleRate, 480);
        learnButton (e).onClick();

        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        for (int block = 0; block < 50; ++block)
        {
            fillSine (buffer, 1000.0, dbToGain (-12.0), sampleRate, (juce::int64) block * 480);
            p.processBlock (buffer, midi);
        }

        e.timerCallback();
        ASSERT_EQ (statusLine (e, 1).getText(), "LEARNING");

        if (stopTransport)
        {
            head.mode = TestPlayHead::Mode::stopped;
            p.processBlock (buffer, midi);
            pumpMessages (30);   // the posted finish
        }
        else
        {
            p.prepareToPlay (sampleRate, 480);
        }

        e.timerCallback();
        EXPECT_EQ (statusLine (e, 1).getText(), stopTransport ? "LOCKED" : "PLAY, THEN LEARN");
        EXPECT_EQ (statusLine (e, 2).getText(), stopTransport ? "+6.0 VU" : "");
        EXPECT_FALSE (learnButton (e).isLit());

        p.setPlayHead (nullptr);
    }
}
