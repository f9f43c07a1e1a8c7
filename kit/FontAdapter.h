#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place that knows how a font is built on each framework version:
// JUCE 8 builds fonts from FontOptions, JUCE 7 from the Font constructors.
namespace VexmoorTheme::detail
{
    // A font of the typeface's own family and style at the given height.
    inline juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (typeface).withHeight (height));
       #else
        juce::Font font (typeface);
        font.setHeight (height);
        return font;
       #endif
    }

    // A font of the named family; an empty name gives the framework's default font.
    inline juce::Font makeFont (const juce::String& family, float height, int styleFlags)
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (family, height, styleFlags));
       #else
        // JUCE 7 looks a font up by its name and has no empty one.
        if (family.isEmpty())
            return juce::Font (height, styleFlags);

        return juce::Font (family, height, styleFlags);
       #endif
    }
}
