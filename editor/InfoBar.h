#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The help strip under the window's title: a small lime dot and the help text
// for the control under the mouse. It paints no background and takes no mouse
// events, so the window beneath sees the hover. Message thread.
class InfoBar final : public juce::Component
{
public:
    // Where the bar's texts come from; an empty function gives the empty text.
    struct TextSources
    {
        std::function<juce::String (const juce::String& key)> textForKey;
        std::function<juce::String()> defaultText;
        std::function<juce::String()> disabledText;
    };

    explicit InfoBar (TextSources textSources);
    ~InfoBar() override;

    // Exact comparison; an unchanged key does not repaint.
    void setKey (const juce::String& newKey);

    // Repaints even when the font is the same.
    void setFont (const juce::Font& newFont);

    // Asks the sources anew for the current key's text.
    void refreshText();

    const juce::String& getKey() const noexcept { return key; }
    const juce::String& getShownText() const noexcept { return shownText; }
    const juce::Font& getFont() const noexcept { return font; }

    void paint (juce::Graphics& g) override;

private:
    TextSources sources;
    juce::String key;
    juce::String shownText;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBar)
};
