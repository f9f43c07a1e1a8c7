#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nordavelhost
{

// One "key: value" line on stdout; the tests parse these.
void report (const juce::String& key, const juce::String& value);

// Loads the bundle through its VST3 factory and creates one instance.
// Message thread.
class PluginHost
{
public:
    bool load (const juce::File& bundle, juce::String& error);

    const juce::PluginDescription& getDescription() const noexcept { return description; }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    juce::String bundlePath;
};

// The parameter whose name (as the host sees it) matches, ignoring case.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

// The parameter's current value as the plug-in writes it.
juce::String parameterText (const juce::AudioProcessorParameter& parameter);

// Sets each parameter from a text in its own units, as one gesture each, and
// reports "<prefix>.<NAME>: <text>" for the value the plug-in took.
bool applySettings (juce::AudioProcessor& processor, const std::vector<Setting>& settings,
                    const juce::String& prefix, juce::String& error);

// "<prefix>.<NAME>: <text>" and "<prefix>.<NAME>.normalised: <value>" for every parameter.
void reportParameterValues (juce::AudioProcessor& processor, const juce::String& prefix);

// "mono", "stereo", "disabled" or the set's speaker arrangement.
juce::String layoutName (const juce::AudioChannelSet& set);

// Puts the main buses in mono or stereo; false when the plug-in refuses.
bool setMainLayout (juce::AudioProcessor& processor, int numChannels);

// A transport that reports playing or stopped and counts samples while playing.
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TransportPlayHead (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override;

    void setPlaying (bool shouldPlay) noexcept { playing = shouldPlay; }
    void advance (int numSamples) noexcept;

private:
    double sampleRate;
    bool playing = false;
    juce::int64 position = 0;
};

} // namespace nordavelhost
