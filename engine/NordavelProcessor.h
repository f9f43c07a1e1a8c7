#pragma once

#include "LearnEngine.h"
#include "LevelDetectors.h"
#include "TrimRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// One plug-in instance: the parameter tree, the trim stage, the meters and
// the LEARN engine. The editor reads the published fields without a lock.
class NordavelProcessor : public juce::AudioProcessor,
                                public juce::AsyncUpdater
{
public:
    NordavelProcessor();
    ~NordavelProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void handleAsyncUpdate() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Learn operations: message thread, except requestAutoFinish (audio thread).
    void toggleLearn();
    void finishLearn();
    void requestAutoFinish();
    void setTrimWithSnap (float trimDb);
    bool isAudioIdle() const;
    int getLearnState() const;
    LearnResult getLearnResult() const;

    static constexpr double audioIdleMs = 200.0;

    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float>* trimValue = nullptr;
    std::atomic<float>* phaseValue = nullptr;
    VuLevelDetector inputVu;
    VuLevelDetector outputVu;
    PeakHoldDetector inputPeakHold;
    PeakHoldDetector outputPeakHold;
    TrimRamp trimRamp;
    LearnEngine learnEngine;
    mutable juce::SpinLock learnLock;
    LearnResult learnResult;

    // Written only by the audio thread, read by the message thread without a
    // lock; relaxed atomics so each read sees a whole value.
    std::atomic<float> inputLevelVu { -100.0f };
    std::atomic<float> outputLevelVu { -100.0f };
    std::atomic<bool> inputClip { false };
    std::atomic<bool> outputClip { false };

    bool wasPlaying = false;   // under learnLock
    std::atomic<bool> autoFinishRequested { false };
    std::atomic<bool> snapTrimRequested { false };
    std::atomic<bool> transportRunning { true };
    std::atomic<double> lastProcessTimeMs { 0.0 };

protected:
    // For a host or a test that builds the processor with another layout; the
    // plug-in itself always has "trim" and "phase".
    explicit NordavelProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);

private:
    template <int fixedChannels>
    void meterAndTrim (float* const* channels, int numChannels, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NordavelProcessor)
};
