#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The control kit's look: the typefaces loaded from the embedded fonts, the
// font getters with their fallbacks, and the kit's colours.
// Message thread, all of it.
namespace VexmoorTheme
{
    // Process-wide typeface slots. Each may be empty at any time.
    juce::Typeface::Ptr& regularTypeface();
    juce::Typeface::Ptr& boldTypeface();
    juce::Typeface::Ptr& monoTypeface();

    // Fill the bold and the mono slot anew from the embedded fonts.
    void loadBoldTypeface();
    void loadMonoTypeface();

    // Loads all three typefaces on construction, replacing those of any
    // earlier loader. Destruction leaves them loaded.
    class TypefaceLoader
    {
    public:
        TypefaceLoader();
    };

    namespace detail
    {
        // Empties the slots when the framework deletes its deleted-at-shutdown
        // objects. At most one exists; the framework deletes it.
        class TypefaceReleaser final : public juce::DeletedAtShutdown
        {
        public:
            TypefaceReleaser() = default;
            ~TypefaceReleaser() override;

            static TypefaceReleaser* instance;

            JUCE_DECLARE_NON_COPYABLE (TypefaceReleaser)
        };
    }

    // Fonts built anew on every call; heights below 10 (and NaN) become 10.
    juce::Font regularFont (float height);
    juce::Font boldFont (float height);
    juce::Font monoFont (float height);

    // The mono font when its typeface is loaded, otherwise the framework's
    // default font at the unchanged height.
    juce::Font monoFontOrDefault (float height);

    extern const juce::Colour accentColour;    // 0xffc5f536
    extern const juce::Colour mutedTextColour; // 0xff8a8888
}
