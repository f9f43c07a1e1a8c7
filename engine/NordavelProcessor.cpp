#include "NordavelProcessor.h"

#include "NordavelEditor.h"
#include "StateText.h"

#include <cmath>

namespace
{
constexpr float trimMinDb = -24.0f;
constexpr float trimMaxDb = 24.0f;
constexpr float trimStepDb = 0.1f;
constexpr int parameterVersion = 1;

// The tree's element and attribute names, as the parameter tree writes them.
const juce::Identifier paramElementType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// Damaged or crafted text is refused before it reaches the framework's XML
// parser. A chunk whose header the framework refuses is refused here too.
bool hasAcceptableText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356 || textLength <= 0)
        return false;

    return nordavel::isAcceptableStateText (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, textLength));
}

juce::AudioChannelSet inputSetOf (const juce::AudioProcessor::BusesLayout& layout)
{
    return layout.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layout.getChannelSet (true, 0);
}

juce::AudioChannelSet outputSetOf (const juce::AudioProcessor::BusesLayout& layout)
{
    return layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layout.getChannelSet (false, 0);
}
} // namespace

NordavelProcessor::NordavelProcessor() : NordavelProcessor (createParameterLayout()) {}

NordavelProcessor::NordavelProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("NORDAVEL"), std::move (layout))
{
    trimValue = parameters.getRawParameterValue ("trim");
    phaseValue = parameters.getRawParameterValue ("phase");
}

NordavelProcessor::~NordavelProcessor()
{
    // A finish posted by the audio thread must never run on a dying processor.
    cancelPendingUpdate();
}

juce::AudioProcessorValueTreeState::ParameterLayout NordavelProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "trim", parameterVersion },
        "TRIM",
        juce::NormalisableRange<float> (trimMinDb, trimMaxDb, trimStepDb),
        0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB")));

    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { "phase", parameterVersion },
        "PHASE",
        false));

    return layout;
}

const juce::String NordavelProcessor::getName() const { return "NORDAVEL"; }
void NordavelProcessor::releaseResources() {}
double NordavelProcessor::getTailLengthSeconds() const { return 0.0; }
bool NordavelProcessor::acceptsMidi() const { return false; }
bool NordavelProcessor::producesMidi() const { return false; }
bool NordavelProcessor::hasEditor() const { return true; }
int NordavelProcessor::getNumPrograms() { return 1; }
int NordavelProcessor::getCurrentProgram() { return 0; }
void NordavelProcessor::setCurrentProgram (int) {}
const juce::String NordavelProcessor::getProgramName (int) { return {}; }
void NordavelProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* NordavelProcessor::createEditor()
{
    return new NordavelEditor (*this);
}

bool NordavelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = inputSetOf (layouts);
    const auto out = outputSetOf (layouts);

    if (in != out)
        return false;

    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

// Host's calling thread, never while a block is processed.
void NordavelProcessor::prepareToPlay (double sampleRate, int)
{
    inputVu.prepare (sampleRate);
    outputVu.prepare (sampleRate);
    inputPeakHold.prepare (sampleRate);
    outputPeakHold.prepare (sampleRate);
    trimRamp.prepare (sampleRate);

    const juce::SpinLock::ScopedLockType lock (learnLock);
    learnEngine.prepare (sampleRate);
}

// Audio thread. The input detectors, the trim and polarity stage and the
// output detectors in one pass over the samples: each keeps its own
// per-sample arithmetic, and the input and output meters' smoothing chains
// overlap instead of running one after the other. fixedChannels 0 means
// numChannels is taken as given.
template <int fixedChannels>
void NordavelProcessor::meterAndTrim (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int n = fixedChannels > 0 ? fixedChannels : numChannels;
    const double r = 1.0 / n;
    const float polarity = trimRamp.beginBlock();

    for (int i = 0; i < numSamples; ++i)
    {
        double inSum = 0.0;
        bool inHit = false;

        for (int c = 0; c < n; ++c)
        {
            const float x = channels[c][i];
            inSum = inSum + (double) x * (double) x;
            inHit = inHit || PeakHoldDetector::isHit (x);
        }

        inputVu.push (inSum * r);
        inputPeakHold.push (inHit);

        const float g = trimRamp.nextGain (polarity);
        double outSum = 0.0;
        bool outHit = false;

        for (int c = 0; c < n; ++c)
        {
            const float y = g * channels[c][i];
            channels[c][i] = y;
            outSum = outSum + (double) y * (double) y;
            outHit = outHit || PeakHoldDetector::isHit (y);
        }

        outputVu.push (outSum * r);
        outputPeakHold.push (outHit);
    }
}

// Audio thread.
void NordavelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int samples = buffer.getNumSamples();

    for (int ch = inputs; ch < outputs; ++ch)
        buffer.clear (ch, 0, samples);

    if (inputs == 0 || samples == 0)
        return;

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* host = getPlayHead())
        position = host->getPosition();

    transportRunning.store (position.hasValue() ? position->getIsPlaying() : true, std::memory_order_relaxed);

    // The learn measures the input before the trim.
    if (learnLock.tryEnter())
    {
        if (learnEngine.state == Learning)
        {
            learnEngine.process (buffer.getArrayOfReadPointers(), inputs, samples);

            if (position.hasValue())
            {
                if (position->getIsPlaying())
                    wasPlaying = true;
                else if (wasPlaying)
                    requestAutoFinish();
            }
        }

        learnLock.exit();
    }

    // The exchange comes before the load, so a snap sees the value stored before it was raised.
    const bool snap = snapTrimRequested.exchange (false);
    const float trimDb = trimValue != nullptr ? trimValue->load() : 0.0f;

    if (snap)
        trimRamp.snapToTrimDb (trimDb);
    else
        trimRamp.setTrimDb (trimDb);

    trimRamp.setPhaseInvert (phaseValue != nullptr && phaseValue->load() >= 0.5f);

    auto* const* channels = buffer.getArrayOfWritePointers();

    if (inputs == 1)
        meterAndTrim<1> (channels, inputs, samples);
    else if (inputs == 2)
        meterAndTrim<2> (channels, inputs, samples);
    else
        meterAndTrim<0> (channels, inputs, samples);

    inputVu.endBlock();
    outputVu.endBlock();

    inputClip.store (inputPeakHold.isLit(), std::memory_order_relaxed);
    outputClip.store (outputPeakHold.isLit(), std::memory_order_relaxed);
    inputLevelVu.store (inputVu.getLevelVu(), std::memory_order_relaxed);
    outputLevelVu.store (outputVu.getLevelVu(), std::memory_order_relaxed);

    lastProcessTimeMs.store (juce::Time::getMillisecondCounterHiRes(), std::memory_order_relaxed);
}

// Audio thread, with learnLock held. Posts at most one finish per learn.
void NordavelProcessor::requestAutoFinish()
{
    if (! autoFinishRequested.exchange (true))
        triggerAsyncUpdate();
}

// Message thread. The flag is cleared only after the finish: a stopped block
// in between finds it still set and posts no second finish.
void NordavelProcessor::handleAsyncUpdate()
{
    finishLearn();
    autoFinishRequested.exchange (false);
}

// Message thread.
void NordavelProcessor::toggleLearn()
{
    {
        const juce::SpinLock::ScopedLockType lock (learnLock);

        if (learnEngine.state != Learning)
        {
            wasPlaying = false;
            cancelPendingUpdate();   // a finish posted for an earlier learn must not end this one
            autoFinishRequested.exchange (false);
            learnEngine.start();
            return;
        }
    }

    finishLearn();
}

// Message thread.
void NordavelProcessor::finishLearn()
{
    LearnResult result;

    {
        const juce::SpinLock::ScopedLockType lock (learnLock);

        if (learnEngine.state != Learning)
            return;

        learnResult = learnEngine.finish (trimValue != nullptr ? trimValue->load() : 0.0f);
        result = learnResult;
    }

    // The host is called only after the lock is released.
    if (result.state != NoSignal)
        setTrimWithSnap (result.trimDb);
}

// Message thread. One complete gesture, so the host records one edit.
void NordavelProcessor::setTrimWithSnap (float trimDb)
{
    auto* p = parameters.getParameter ("trim");

    if (p == nullptr)
        return;

    p->beginChangeGesture();
    const auto& range = p->getNormalisableRange();
    p->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (trimDb)));
    p->endChangeGesture();

    if (isAudioIdle())
        snapTrimRequested.exchange (true);
}

bool NordavelProcessor::isAudioIdle() const
{
    if (! transportRunning.load (std::memory_order_relaxed))
        return true;

    return juce::Time::getMillisecondCounterHiRes() - lastProcessTimeMs.load (std::memory_order_relaxed) >= audioIdleMs;
}

int NordavelProcessor::getLearnState() const
{
    const juce::SpinLock::ScopedLockType lock (learnLock);
    return learnEngine.state;
}

LearnResult NordavelProcessor::getLearnResult() const
{
    const juce::SpinLock::ScopedLockType lock (learnLock);
    return learnResult;
}

void NordavelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void NordavelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! hasAcceptableText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto loaded = juce::ValueTree::fromXml (*xml);

    // A value the framework reads as NaN or infinite would reach the gain.
    for (const auto& child : loaded)
        if (parameters.getParameter (child.getProperty (idProperty).toString()) != nullptr
            && child.hasProperty (valueProperty)
            && ! std::isfinite ((float) child.getProperty (valueProperty)))
            return;

    // A parameter the chunk does not name keeps its value, and the next save
    // writes that value, so saving such a state again loses nothing.
    for (auto* param : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);

        if (ranged == nullptr || loaded.getChildWithProperty (idProperty, ranged->paramID).isValid())
            continue;

        juce::ValueTree element (paramElementType);
        element.setProperty (idProperty, ranged->paramID, nullptr);
        element.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        loaded.appendChild (element, nullptr);
    }

    parameters.replaceState (loaded);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NordavelProcessor();
}
