#include "PluginHost.h"

#include "ModuleFactory.h"

#include <iostream>

namespace nordavelhost
{

void report (const juce::String& key, const juce::String& value)
{
    const auto oneLine = value.replaceCharacters ("\r\n", "  ");
    std::cout << key << ": " << oneLine << std::endl;
}

bool PluginHost::load (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return false;
    }

    // JUCE 7's VST3 host opens a bundle's module itself on Linux only; on
    // Windows it takes the module inside the bundle.
   #if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
    const auto path = findModuleBinary (bundle).getFullPathName();
   #else
    const auto path = bundle.getFullPathName();
   #endif

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    if (found.isEmpty())
    {
        error = "no VST3 plug-in class found in " + bundle.getFullPathName();
        return false;
    }

    description = *found.getFirst();
    bundlePath = bundle.getFullPathName();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize, juce::String& error)
{
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName (256).equalsIgnoreCase (name))
            return p;

    return nullptr;
}

juce::String parameterText (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getText (parameter.getValue(), 256);
}

bool applySettings (juce::AudioProcessor& processor, const std::vector<Setting>& settings,
                    const juce::String& prefix, juce::String& error)
{
    for (auto& s : settings)
    {
        auto* p = findParameter (processor, s.name);

        if (p == nullptr)
        {
            error = "the plug-in has no parameter '" + s.name + "'";
            return false;
        }

        p->beginChangeGesture();
        p->setValueNotifyingHost (p->getValueForText (s.value));
        p->endChangeGesture();

        report (prefix + "." + p->getName (256), parameterText (*p));
    }

    return true;
}

void reportParameterValues (juce::AudioProcessor& processor, const juce::String& prefix)
{
    for (auto* p : processor.getParameters())
    {
        const auto key = prefix + "." + p->getName (256);
        report (key, parameterText (*p));
        report (key + ".normalised", juce::String (p->getValue(), 6));
    }
}

juce::String layoutName (const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return "disabled";

    if (set == juce::AudioChannelSet::mono())
        return "mono";

    if (set == juce::AudioChannelSet::stereo())
        return "stereo";

    // "L R C" -> "lrc": keys stay one word.
    return set.getSpeakerArrangementAsString().removeCharacters (" ").toLowerCase();
}

bool setMainLayout (juce::AudioProcessor& processor, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (playing);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature {});
    return info;
}

void TransportPlayHead::advance (int numSamples) noexcept
{
    if (playing)
        position += numSamples;
}

} // namespace nordavelhost
