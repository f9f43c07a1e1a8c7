#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;

TEST (ProcessorFixedAnswers, AnswersTheHostAsDeclared)
{
    NordavelProcessor p;
    EXPECT_EQ (p.getName(), "NORDAVEL");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_TRUE (p.getProgramName (7).isEmpty());
    p.setCurrentProgram (3);
    p.changeProgramName (0, "x");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
}

TEST (ProcessorBuses, DeclaresStereoInputAndOutput)
{
    NordavelProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
}

TEST (ProcessorBuses, LayoutTable)
{
    struct Case
    {
        const char* name;
        AudioChannelSet in, out;
        bool accepted;
    };

    const Case cases[] = {
        { "mono to mono", AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { "stereo to stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { "mono to stereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        { "stereo to mono", AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { "disabled input", AudioChannelSet::disabled(), AudioChannelSet::stereo(), false },
        { "both disabled", AudioChannelSet::disabled(), AudioChannelSet::disabled(), false },
        { "two discrete", AudioChannelSet::discreteChannels (2), AudioChannelSet::discreteChannels (2), false },
        { "LCR", AudioChannelSet::createLCR(), AudioChannelSet::createLCR(), false },
        { "quadraphonic", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), false },
        { "5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { "7.1", AudioChannelSet::create7point1(), AudioChannelSet::create7point1(), false },
    };

    NordavelProcessor p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    juce::AudioProcessor::BusesLayout missingInput;
    missingInput.outputBuses.add (AudioChannelSet::stereo());
    EXPECT_FALSE (p.isBusesLayoutSupported (missingInput));
}

TEST (ProcessorConstruction, StartsIdleWithUnityGain)
{
    NordavelProcessor p;
    EXPECT_EQ (p.getLearnState(), Idle);

    const auto r = p.getLearnResult();
    EXPECT_EQ (r.state, Idle);
    EXPECT_EQ (r.trimDb, 0.0f);
    EXPECT_EQ (r.levelVu, -100.0);
    EXPECT_EQ (r.peakDbfs, -100.0);
    EXPECT_EQ (r.displayLevel, -100.0);

    EXPECT_EQ (p.inputLevelVu.load(), -100.0f);
    EXPECT_EQ (p.outputLevelVu.load(), -100.0f);
    EXPECT_FALSE (p.inputClip.load());
    EXPECT_FALSE (p.outputClip.load());
    EXPECT_TRUE (p.transportRunning.load());
    EXPECT_EQ (p.trimRamp.currentGain, 1.0f);
    EXPECT_EQ (p.trimRamp.targetGain, 1.0f);
    EXPECT_TRUE (p.trimRamp.firstBlock);
    EXPECT_EQ (p.trimRamp.rampLength, 0);
    EXPECT_EQ (p.learnEngine.blockLength, 0);
    EXPECT_EQ (p.inputVu.coeff, 1.0);
    EXPECT_EQ (p.inputPeakHold.holdSamples, 96000);
    ASSERT_NE (p.trimValue, nullptr);
    ASSERT_NE (p.phaseValue, nullptr);
}

TEST (ProcessorParameters, TrimAndPhaseInOrder)
{
    NordavelProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 2);

    auto* trim = dynamic_cast<juce::AudioParameterFloat*> (params[0]);
    ASSERT_NE (trim, nullptr);
    EXPECT_EQ (trim->getParameterID(), "trim");
    EXPECT_EQ (trim->getVersionHint(), 1);
    EXPECT_EQ (trim->getName (100), "TRIM");
    EXPECT_EQ (trim->getLabel(), "dB");
    EXPECT_EQ (trim->range.start, -24.0f);
    EXPECT_EQ (trim->range.end, 24.0f);
    EXPECT_EQ (trim->range.interval, 0.1f);
    EXPECT_EQ (trim->range.skew, 1.0f);
    EXPECT_EQ (trim->get(), 0.0f);
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (trim)->getDefaultValue(), 0.5f);
    EXPECT_TRUE (trim->isAutomatable());
    EXPECT_FALSE (trim->isMetaParameter());

    auto* phase = dynamic_cast<juce::AudioParameterBool*> (params[1]);
    ASSERT_NE (phase, nullptr);
    EXPECT_EQ (phase->getParameterID(), "phase");
    EXPECT_EQ (phase->getVersionHint(), 1);
    EXPECT_EQ (phase->getName (100), "PHASE");
    EXPECT_TRUE (phase->getLabel().isEmpty());
    EXPECT_FALSE (phase->get());

    EXPECT_EQ (p.trimValue, p.parameters.getRawParameterValue ("trim"));
    EXPECT_EQ (p.phaseValue, p.parameters.getRawParameterValue ("phase"));
}

TEST (ProcessorPrepare, LengthsFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int ramp, learnBlock, hold;
        double loudnessRate;
    };

    const Case cases[] = {
        { 44100.0, 882, 4410, 88200, 44100.0 },
        { 48000.0, 960, 4800, 96000, 48000.0 },
        { 96000.0, 1920, 9600, 192000, 96000.0 },
        { 11025.0, 221, 1103, 22050, 11025.0 },       // 220.5 and 1102.5: halves go up
        { 44100.25, 882, 4410, 88201, 44100.25 },     // 88200.5
        { 0.0, 0, 1, 0, 48000.0 },
        { -44100.0, 0, 1, -88200, 48000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0, 1, 0, 48000.0 },
    };

    for (const auto& c : cases)
    {
        for (const int blockSize : { 1, 512, 4096 })
        {
            NordavelProcessor p;
            p.prepareToPlay (c.rate, blockSize);
            EXPECT_EQ (p.trimRamp.rampLength, c.ramp) << c.rate;
            EXPECT_EQ (p.learnEngine.blockLength, c.learnBlock) << c.rate;
            if (! std::isnan (c.rate))
            {
                EXPECT_EQ (p.inputPeakHold.holdSamples, c.hold) << c.rate;
                EXPECT_EQ (p.outputPeakHold.holdSamples, c.hold) << c.rate;
            }
            EXPECT_EQ (p.learnEngine.state, Idle);
            EXPECT_EQ (p.learnEngine.loudness.sampleRate, c.loudnessRate) << c.rate;
        }
    }
}

// prepareToPlay resets the detectors, the ramp and the learn measurement, and
// nothing else: the published fields, the hand-off flags, the last result and
// the learn's peak stay as the audio and message threads left them.
TEST (ProcessorPrepare, ChangesNothingElse)
{
    NordavelProcessor p;
    nordavel::test::TestPlayHead head;
    head.mode = nordavel::test::TestPlayHead::Mode::playing;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 480);
    p.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> b (2, 480);
    juce::MidiBuffer midi;
    auto play = [&] (int blocks)
    {
        for (int n = 0; n < blocks; ++n)
        {
            nordavel::test::fillSine (b, 1000.0, 1.0, 48000.0, (int64_t) n * 480);
            p.processBlock (b, midi);
        }
    };

    p.toggleLearn();
    play (20);
    p.toggleLearn();                        // a result with the trim at -18 dB
    p.toggleLearn();                        // and a new learn that has played
    play (15);
    head.mode = nordavel::test::TestPlayHead::Mode::stopped;
    play (1);                               // posts its finish
    p.snapTrimRequested = true;

    const auto result = p.getLearnResult();
    const auto inLevel = p.inputLevelVu.load();
    const auto outLevel = p.outputLevelVu.load();
    const auto stamp = p.lastProcessTimeMs.load();
    const auto trimDb = p.trimRamp.lastTrimDb;
    const auto target = p.trimRamp.targetGain;
    ASSERT_EQ (result.state, Locked);
    ASSERT_TRUE (p.inputClip.load());
    ASSERT_TRUE (p.wasPlaying);
    ASSERT_TRUE (p.autoFinishRequested.load());
    ASSERT_FALSE (p.transportRunning.load());
    ASSERT_GT (p.learnEngine.blockCount, 0);

    p.prepareToPlay (44100.0, 512);

    EXPECT_EQ (p.getLearnState(), Idle);
    EXPECT_EQ (p.learnEngine.blockSum, 0.0);
    EXPECT_EQ (p.learnEngine.blockCount, 0);
    EXPECT_EQ (p.learnEngine.gatedSum, 0.0);
    EXPECT_EQ (p.learnEngine.gatedCount, 0);
    EXPECT_EQ (p.learnEngine.learnSamples, 0);
    EXPECT_EQ (p.learnEngine.peak, 1.0f);
    EXPECT_EQ (p.inputVu.meanSquare, 0.0);
    EXPECT_EQ (p.outputVu.meanSquare, 0.0);
    EXPECT_EQ (p.inputPeakHold.counter, 0);
    EXPECT_EQ (p.outputPeakHold.counter, 0);
    EXPECT_EQ (p.trimRamp.lastTrimDb, trimDb);
    EXPECT_EQ (p.trimRamp.targetGain, target);
    EXPECT_TRUE (p.trimRamp.phaseInvert);

    const auto after = p.getLearnResult();
    EXPECT_EQ (after.state, result.state);
    EXPECT_EQ (after.trimDb, result.trimDb);
    EXPECT_EQ (after.levelVu, result.levelVu);
    EXPECT_EQ (after.peakDbfs, result.peakDbfs);
    EXPECT_EQ (p.inputLevelVu.load(), inLevel);
    EXPECT_EQ (p.outputLevelVu.load(), outLevel);
    EXPECT_TRUE (p.inputClip.load());
    EXPECT_TRUE (p.outputClip.load());
    EXPECT_TRUE (p.wasPlaying);
    EXPECT_TRUE (p.autoFinishRequested.load());
    EXPECT_TRUE (p.snapTrimRequested.load());
    EXPECT_FALSE (p.transportRunning.load());
    EXPECT_EQ (p.lastProcessTimeMs.load(), stamp);

    p.setPlayHead (nullptr);
}

TEST (ProcessorPrepare, EndsARunningRampOnItsTarget)
{
    NordavelProcessor p;
    p.trimRamp.rampLength = 960;
    p.trimRamp.firstBlock = false;
    p.trimRamp.setTrimDb (6.0f);
    ASSERT_GT (p.trimRamp.rampRemaining, 0);

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.trimRamp.currentGain, p.trimRamp.targetGain);
    EXPECT_EQ (p.trimRamp.rampRemaining, 0);
    EXPECT_EQ (p.trimRamp.step, 0.0f);
    EXPECT_TRUE (p.trimRamp.firstBlock);
    EXPECT_EQ (p.trimRamp.lastTrimDb, 6.0f);
}
