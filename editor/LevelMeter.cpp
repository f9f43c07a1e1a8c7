#include "LevelMeter.h"

#include <algorithm>

namespace nordavel
{

namespace
{
    constexpr float ceilingVu = 3.0f;
    constexpr float floorVu = -20.0f;
    constexpr float spanVu = ceilingVu - floorVu;

    // 3 / 23: where 0 VU sits from the top, as the editor's scale draws it.
    constexpr float targetLineFraction = 0.13043478f;

    constexpr float barInset = 2.0f;
    constexpr float targetLineThickness = 2.0f;

    const juce::Colour backgroundColour { VexmoorTheme::palette::meterFill };
    const juce::Colour targetLineColour { VexmoorTheme::palette::lime };
    const juce::Colour outlineColour { VexmoorTheme::palette::controlOutline };
} // namespace

LevelMeter::LevelMeter() = default;

void LevelMeter::setLevel (float levelVu)
{
    level = levelVu;
    repaint();
}

void LevelMeter::setShowTargetLine (bool show)
{
    if (show == showTargetLine)
        return;

    showTargetLine = show;
    repaint();
}

void LevelMeter::setBarColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;

    colour = newColour;
    repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (backgroundColour);

    // A NaN level fails this test and draws no bar.
    if (level > floorVu)
    {
        const auto top = (ceilingVu - std::min (level, ceilingVu)) / spanVu * h;
        const auto bottom = h - barInset;

        if (top < bottom)
        {
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (barInset, top, w - 2.0f * barInset, bottom - top));
        }
    }

    if (showTargetLine)
    {
        const auto y = h * targetLineFraction;
        g.setColour (targetLineColour);
        g.drawLine (0.0f, y, w, y, targetLineThickness);
    }

    g.setColour (outlineColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
}

} // namespace nordavel
