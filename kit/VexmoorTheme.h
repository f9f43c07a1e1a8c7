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

    // Every colour of the kit and of the window, ARGB, written here once.
    namespace palette
    {
        constexpr juce::uint32 accent = 0xffc5f536;          // the kit's accent
        constexpr juce::uint32 lime = 0xffc5f636;            // the window's own lime, one green step from the accent
        constexpr juce::uint32 mutedText = 0xff8a8888;
        constexpr juce::uint32 dimText = 0xff8a8890;
        constexpr juce::uint32 brightText = 0xffe8e8e8;
        constexpr juce::uint32 caption = 0xffd8d4cf;
        constexpr juce::uint32 background = 0xff0d1218;
        constexpr juce::uint32 strip = 0xff111820;
        constexpr juce::uint32 panelFill = 0xff131a22;
        constexpr juce::uint32 panelOutline = 0xff1e2731;
        constexpr juce::uint32 controlFill = 0xff1a222c;
        constexpr juce::uint32 controlOutline = 0xff2a3542;
        constexpr juce::uint32 meterFill = 0xff0f151c;
        constexpr juce::uint32 blue = 0xff378add;            // maker title, input meter
        constexpr juce::uint32 violet = 0xffa78bfa;          // output meter
        constexpr juce::uint32 red = 0xffe84b3d;             // lit clip light, no signal
        constexpr juce::uint32 cyan = 0xff36d6e7;            // locked
        constexpr juce::uint32 orange = 0xffff7a45;          // out of range
        constexpr juce::uint32 yellow = 0xffffd23f;          // peak warning
        constexpr juce::uint32 discFill = 0xff1e1e28;        // knob body, value editor background
        constexpr juce::uint32 rim = 0xf228283a;
        constexpr juce::uint32 track = 0xe628283a;
        constexpr juce::uint32 valueText = 0xccffffff;
        constexpr juce::uint32 editorText = 0xe6ffffff;
        constexpr juce::uint32 editorOutline = 0xff3a3a50;   // value editor outline and selection
    }

    // The rotary knob's measures, in pixels unless a name says otherwise;
    // r is the disc's radius, half the knob's smaller side less the inset.
    namespace knobMeasures
    {
        constexpr float discInset = 3.0f;
        constexpr float minimumRadius = 5.0f;
        constexpr float rimThickness = 1.0f;
        constexpr float trackPerRadius = 0.11f;
        constexpr float minimumTrack = 1.5f;
        constexpr float maximumTrack = 2.5f;
        constexpr float arcInset = 3.5f;            // arc radius = r - arcInset - half the track
        constexpr float minimumArcRadius = 4.0f;
        constexpr float thumbPerTrack = 2.2f;
        constexpr float minimumThumb = 3.0f;
        constexpr float maximumThumb = 5.0f;
        constexpr float textPerRadius = 0.62f;
        constexpr float minimumTextHeight = 10.0f;
        constexpr float defaultMaximumTextHeight = 13.0f;
        constexpr float textBoxWidthPerRadius = 1.75f;
        constexpr float textBoxHeightPerRadius = 0.95f;
        constexpr float textMinimumHorizontalScale = 0.6f;
        constexpr float startAngleInPi = 1.25f;     // 7:30
        constexpr float endAngleInPi = 2.75f;       // 4:30
        constexpr int editorMinimumWidth = 54;
        constexpr int editorHeight = 20;
        constexpr float editorFontHeight = 12.0f;
    }

    extern const juce::Colour accentColour;
    extern const juce::Colour mutedTextColour;
}
