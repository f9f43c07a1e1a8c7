#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <set>

namespace kittest
{
    // The code points a TrueType file maps, read from its cmap (Windows
    // Unicode subtable, format 12 or 4). Framework-independent: JUCE's glyph
    // lookup quietly falls back to other fonts for missing characters.
    std::set<uint32_t> mappedCodePoints (const void* fontData, size_t size);

    // Runs the message loop for a while, so posted messages are delivered.
    void pumpMessages (int milliseconds = 50);

    // Sends a press and release of the left button to a component on the desktop.
    void clickAt (juce::Component& onDesktop, juce::Point<int> positionInIt);
}
