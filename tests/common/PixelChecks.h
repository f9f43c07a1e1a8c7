#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <initializer_list>

namespace nordavel::test
{
// "0xaarrggbb", so that a failure names the colours.
inline juce::String hex (juce::Colour c)
{
    return "0x" + c.toDisplayString (true).toLowerCase();
}

struct PixelCase
{
    int x, y;
    juce::uint32 colour;
    const char* what;
};

// Exact colours at chosen pixels, where the drawing is exact.
inline void expectPixels (const juce::Image& image, std::initializer_list<PixelCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (hex (image.getPixelAt (c.x, c.y)), hex (juce::Colour (c.colour)))
            << c.what << " at (" << c.x << ", " << c.y << ")";
}
} // namespace nordavel::test
