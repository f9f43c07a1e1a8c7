#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nordavelhost
{

// The plug-in's window inside the host's view of it, used as a user uses it:
// the pointer goes to a control's place in the window's fixed layout, and a
// text is read off the screen by comparing its pixels with the host's own
// drawing of that text in the same font. Nothing reaches into the module, so
// this works on stripped modules and on every platform.
// Message thread.
class PluginWindow
{
public:
    ~PluginWindow();

    // Opens the editor in a top-level window of the host and waits until the
    // plug-in has painted it.
    bool open (juce::AudioPluginInstance& instance, juce::String& error);
    void close();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // A control or text of the layout: "btnLearn", "btnPhase", "knobTrim",
    // "meterIn", "meterOut", "learnStatusLine1", "learnStatusLine2", "infoBar".
    static bool isKnownPlace (const juce::String& id);

    bool click (const juce::String& id, juce::String& error);
    bool hover (const juce::String& id, juce::String& error);

    // Whether the window shows the text at the place; mismatchedPixels counts
    // the pixels that differ from the host's drawing of it.
    bool shows (const juce::String& id, const juce::String& text, int& mismatchedPixels, juce::String& error);

private:
    bool toPhysical (juce::Point<int> logical, juce::Point<int>& physical, juce::String& error) const;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace nordavelhost
