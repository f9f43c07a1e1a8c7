#include "InfoBar.h"

#include "FontAdapter.h"
#include "VexmoorTheme.h"

namespace
{
    constexpr float initialFontHeight = 11.5f;

    constexpr float sideMargin = 14.0f;
    constexpr float verticalMargin = 4.0f;
    constexpr float dotDiameter = 6.0f;
    constexpr float dotLeft = 11.0f;      // centred on the margin's edge, x 14
    constexpr float textIndent = 18.0f;   // room for the dot
    constexpr int maximumTextLines = 4;

    juce::String call (const std::function<juce::String()>& source)
    {
        return source ? source() : juce::String();
    }
} // namespace

InfoBar::InfoBar (TextSources textSources)
    : sources (std::move (textSources)),
      font (VexmoorTheme::detail::makeFont (juce::String(), initialFontHeight, juce::Font::plain))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

InfoBar::~InfoBar() = default;

void InfoBar::setKey (const juce::String& newKey)
{
    if (newKey == key)
        return;

    key = newKey;
    refreshText();
    repaint();
}

void InfoBar::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void InfoBar::refreshText()
{
    if (key.isNotEmpty())
    {
        auto text = sources.textForKey ? sources.textForKey (key) : juce::String();

        if (text.isNotEmpty())
        {
            shownText = std::move (text);
            return;
        }
    }

    shownText = call (sources.defaultText);
}

void InfoBar::paint (juce::Graphics& g)
{
    // The first paint shows the default text before any hover.
    if (shownText.isEmpty())
        refreshText();

    const auto area = getLocalBounds().toFloat().reduced (sideMargin, verticalMargin);

    g.setColour (VexmoorTheme::accentColour);
    g.fillEllipse (dotLeft, (float) getHeight() * 0.5f - dotDiameter * 0.5f, dotDiameter, dotDiameter);

    g.setColour (VexmoorTheme::mutedTextColour);
    g.setFont (font);
    g.drawFittedText (shownText, area.withTrimmedLeft (textIndent).toNearestInt(), juce::Justification::centredLeft,
                      maximumTextLines, 0.0f);
}
