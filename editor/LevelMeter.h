#pragma once

#include "VexmoorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nordavel
{

// Vertical VU bar of the IN and OUT meters: +3 VU at the top edge, -20 VU at
// the bottom edge, linear in between, with a lime line at 0 VU. It only shows
// what it is given; the editor's timer feeds it. Message thread.
class LevelMeter final : public juce::Component
{
public:
    LevelMeter();

    // Stores and repaints on every call, so a steady level still redraws.
    void setLevel (float levelVu);

    // Repaint only when the value changes.
    void setShowTargetLine (bool show);
    void setBarColour (juce::Colour colour);

    float getLevel() const noexcept { return level; }
    bool getShowTargetLine() const noexcept { return showTargetLine; }
    juce::Colour getBarColour() const noexcept { return colour; }

    void paint (juce::Graphics& g) override;

private:
    float level = -100.0f;
    bool showTargetLine = true;
    juce::Colour colour { VexmoorTheme::palette::blue };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace nordavel
