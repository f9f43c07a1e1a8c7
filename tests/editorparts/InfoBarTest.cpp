#include "HelpTexts.h"
#include "InfoBar.h"
#include "PartsTestSupport.h"
#include "VexmoorTheme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using partstest::argb;
using partstest::argbAt;

namespace
{
// The window's sources, in a language of the test's choosing.
InfoBar::TextSources helpSources (HelpLanguage language)
{
    return { [language] (const juce::String& key) { return helpTextForKey (key, language); },
             [language] { return localisedText (defaultHelpText.japanese, defaultHelpText.english, language); },
             [] { return juce::String(); } };
}

juce::String learnText (HelpLanguage language)
{
    return helpTextForKey ("learn", language);
}

constexpr juce::uint32 panelFill = 0xff131a22;
constexpr juce::uint32 accent = 0xffc5f536;
constexpr juce::uint32 mutedText = 0xff8a8888;

// A bar set up as the window sets it up.
struct WindowBar
{
    explicit WindowBar (HelpLanguage language = HelpLanguage::english, int width = 720, int height = 36)
        : bar (helpSources (language))
    {
        bar.setComponentID ("infoBar");
        bar.setFont (VexmoorTheme::regularFont (13.5f));
        bar.setSize (width, height);
    }

    VexmoorTheme::TypefaceLoader typefaces;
    InfoBar bar;
};

// Every pixel outside the allowed areas shows the backdrop.
void expectOnlyInside (const juce::Image& image, std::initializer_list<juce::Rectangle<int>> allowed)
{
    int strays = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            bool permitted = false;
            for (const auto& area : allowed)
                permitted = permitted || area.contains (x, y);

            if (! permitted && argbAt (image, x, y) != argb (panelFill) && ++strays <= 5)
                ADD_FAILURE() << "pixel " << argbAt (image, x, y) << " at (" << x << ", " << y << ")";
        }

    EXPECT_EQ (strays, 0);
}

// The brightest pixel in the area: the text's own grey where a stem covers a pixel.
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour brightest (panelFill);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = image.getPixelAt (x, y);

    return brightest;
}
} // namespace

TEST (InfoBar, StartsEmptyTransparentAndReadsNoText)
{
    int asked = 0;
    InfoBar bar ({ [&] (const juce::String&) { ++asked; return juce::String ("t"); },
                   [&] { ++asked; return juce::String ("d"); }, [&] { ++asked; return juce::String(); } });

    EXPECT_EQ (asked, 0);
    EXPECT_TRUE (bar.getKey().isEmpty());
    EXPECT_TRUE (bar.getShownText().isEmpty());
    EXPECT_FLOAT_EQ (bar.getFont().getHeight(), 11.5f);
    EXPECT_FALSE (bar.isOpaque());

    bool clicks = true, childClicks = true;
    bar.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

namespace
{
// A window that notes the components its hover and click events came from.
struct RecordingWindow final : juce::Component
{
    void mouseEnter (const juce::MouseEvent& e) override { from.push_back (e.eventComponent); }
    void mouseMove (const juce::MouseEvent& e) override { from.push_back (e.eventComponent); }
    void mouseDown (const juce::MouseEvent& e) override { from.push_back (e.eventComponent); }

    std::vector<juce::Component*> from;
};

// Listens to the window's children too, as the editor does.
struct WindowOnTheDesktop
{
    WindowOnTheDesktop()
    {
        window.setBounds (40, 40, 720, 480);
        window.addAndMakeVisible (control);
        control.setBounds (48, 124, 56, 280);
        window.addAndMakeVisible (bar);
        bar.setBounds (0, 44, 720, 36);
        bar.addAndMakeVisible (childOfBar);
        childOfBar.setBounds (100, 0, 200, 36);
        window.addMouseListener (&window, true);
        window.setVisible (true);
        window.addToDesktop (0);
    }

    ~WindowOnTheDesktop() { window.removeMouseListener (&window); }

    void moveTo (juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, ++time);
    }

    RecordingWindow window;
    juce::Component control;
    InfoBar bar { helpSources (HelpLanguage::english) };
    juce::Component childOfBar;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST (InfoBar, HoverAndClicksOverTheBarReachTheWindowAsItsOwn)
{
    using ::testing::Each;
    using ::testing::Eq;
    using ::testing::IsEmpty;
    using ::testing::Not;

    WindowOnTheDesktop w;
    ASSERT_NE (w.window.getPeer(), nullptr);

    w.moveTo ({ 70.0f, 200.0f });
    EXPECT_THAT (w.window.from, Not (IsEmpty()));
    EXPECT_THAT (w.window.from, Each (Eq (&w.control))) << "a hovered child is the event's component";

    w.window.from.clear();
    w.moveTo ({ 50.0f, 60.0f });
    w.moveTo ({ 200.0f, 62.0f });
    EXPECT_THAT (w.window.from, Not (IsEmpty()));
    EXPECT_THAT (w.window.from, Each (Eq (&w.window))) << "hovering the bar or its child is hovering the window";

    w.window.from.clear();
    w.moveTo ({ 200.0f, 62.0f }, juce::ModifierKeys::leftButtonModifier);
    w.moveTo ({ 200.0f, 62.0f });
    EXPECT_THAT (w.window.from, Not (IsEmpty()));
    EXPECT_THAT (w.window.from, Each (Eq (&w.window))) << "clicking the bar is clicking the window";
}

TEST (InfoBar, FirstPaintShowsTheDefaultText)
{
    for (const auto language : { HelpLanguage::english, HelpLanguage::japanese })
    {
        WindowBar w (language);
        partstest::render (w.bar, juce::Colour (panelFill));
        EXPECT_EQ (w.bar.getShownText(), learnText (language));
        EXPECT_TRUE (w.bar.getKey().isEmpty());
    }
}

TEST (InfoBar, ShowsTheTextOfEveryKeyInBothLanguages)
{
    for (const auto language : { HelpLanguage::english, HelpLanguage::japanese })
    {
        WindowBar w (language);

        for (const auto& row : helpTexts)
        {
            w.bar.setKey (row.key);
            EXPECT_EQ (w.bar.getKey(), row.key);
            EXPECT_EQ (w.bar.getShownText(),
                       juce::String::fromUTF8 (language == HelpLanguage::japanese ? row.japanese : row.english))
                << row.key;
        }

        w.bar.setKey ({});
        EXPECT_EQ (w.bar.getShownText(), learnText (language)) << "the empty key shows the default again";
    }
}

TEST (InfoBar, KeysOutsideTheTableShowTheDefaultText)
{
    WindowBar w;

    for (const auto* key : { "Trim", "trim ", "TRIM", " learn", "meterout", "btnLearn", "somethingElse" })
    {
        w.bar.setKey ("trim");
        w.bar.setKey (key);
        EXPECT_EQ (w.bar.getShownText(), learnText (HelpLanguage::english)) << '"' << key << '"';
    }
}

TEST (InfoBar, SetKeyRepaintsOnlyOnAChange)
{
    WindowBar w;
    auto& counter = partstest::RepaintCounter::attachTo (w.bar);

    w.bar.setKey ({});
    EXPECT_EQ (counter.wholeRepaints, 0) << "the empty key is already set";

    w.bar.setKey ("trim");
    EXPECT_EQ (counter.wholeRepaints, 1);
    w.bar.setKey ("trim");
    w.bar.setKey (juce::String ("tri") + "m");
    EXPECT_EQ (counter.wholeRepaints, 1);

    w.bar.setKey ("Trim");
    EXPECT_EQ (counter.wholeRepaints, 2) << "letter case makes a different key";
    w.bar.setKey ({});
    EXPECT_EQ (counter.wholeRepaints, 3);
    EXPECT_EQ (counter.partialRepaints, 0);
}

TEST (InfoBar, SetFontRepaintsEvenWhenUnchanged)
{
    WindowBar w;
    auto& counter = partstest::RepaintCounter::attachTo (w.bar);

    const auto font = w.bar.getFont();
    w.bar.setFont (font);
    w.bar.setFont (font);
    EXPECT_EQ (counter.wholeRepaints, 2);
    EXPECT_FLOAT_EQ (w.bar.getFont().getHeight(), 13.5f);
}

TEST (InfoBar, AsksTheSourcesAnewOnEveryRefresh)
{
    int version = 0;
    InfoBar bar ({ [&] (const juce::String& key) { return key + juce::String (version); },
                   [&] { return "default" + juce::String (version); }, {} });

    bar.refreshText();
    EXPECT_EQ (bar.getShownText(), "default0");

    bar.setKey ("k");
    EXPECT_EQ (bar.getShownText(), "k0");

    version = 1;
    bar.refreshText();
    EXPECT_EQ (bar.getShownText(), "k1");
}

TEST (InfoBar, FallsBackWhenASourceGivesNothing)
{
    struct Case
    {
        const char* name;
        InfoBar::TextSources sources;
        const char* key;
        const char* expected;
    };

    const auto none = [] (const juce::String&) { return juce::String(); };
    const auto fallback = [] { return juce::String ("fallback"); };

    Case cases[] = {
        { "empty text for the key", { none, fallback, {} }, "trim", "fallback" },
        { "no key source", { {}, fallback, {} }, "trim", "fallback" },
        { "no default source", { none, {}, {} }, "trim", "" },
        { "no sources at all", { {}, {}, {} }, "", "" },
    };

    for (auto& c : cases)
    {
        InfoBar bar (std::move (c.sources));
        bar.setKey (c.key);
        bar.refreshText();
        EXPECT_EQ (bar.getShownText(), c.expected) << c.name;
    }
}

TEST (InfoBar, ConstructorTakesTheSourcesOver)
{
    auto sources = helpSources (HelpLanguage::english);
    InfoBar bar (std::move (sources));

    EXPECT_FALSE (sources.textForKey);
    EXPECT_FALSE (sources.defaultText);
    EXPECT_FALSE (sources.disabledText);
}

TEST (InfoBarPaint, DrawsTheDotAndTheTextInTheirPlaces)
{
    for (const auto language : { HelpLanguage::english, HelpLanguage::japanese })
    {
        WindowBar w (language);
        w.bar.setKey ("meterIn");
        const auto image = partstest::render (w.bar, juce::Colour (panelFill));

        // The dot is a circle of diameter 6 centred at (14, 18).
        EXPECT_EQ (argbAt (image, 13, 17), argb (accent));
        EXPECT_EQ (argbAt (image, 14, 18), argb (accent));

        // Dot at (11, 15, 6, 6); text inside (32, 4, 674, 28).
        expectOnlyInside (image, { { 11, 15, 6, 6 }, { 32, 4, 674, 28 } });

        const auto text = brightestIn (image, { 32, 4, 674, 28 });
        const juce::Colour grey (mutedText);
        EXPECT_NEAR (text.getRed(), grey.getRed(), 12);
        EXPECT_NEAR (text.getGreen(), grey.getGreen(), 12);
        EXPECT_NEAR (text.getBlue(), grey.getBlue(), 12);
    }
}

TEST (InfoBarPaint, TooSmallABarDrawsOnlyTheDot)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> dot;
    };

    // 46 wide leaves a text area of width 0; 8 high one of height 0.
    const Case cases[] = {
        { 46, 36, { 11, 15, 6, 6 } },
        { 40, 36, { 11, 15, 6, 6 } },
        { 720, 8, { 11, 1, 6, 6 } },
    };

    for (const auto& c : cases)
    {
        WindowBar w (HelpLanguage::english, c.width, c.height);
        const auto image = partstest::render (w.bar, juce::Colour (panelFill));
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        EXPECT_EQ (w.bar.getShownText(), learnText (HelpLanguage::english));
        EXPECT_EQ (argbAt (image, c.dot.getCentreX(), c.dot.getCentreY()), argb (accent));
        expectOnlyInside (image, { c.dot });
    }
}

TEST (InfoBarPaint, WithoutAnyTextOnlyTheDotIsDrawn)
{
    InfoBar bar ({});
    bar.setSize (720, 36);
    const auto image = partstest::render (bar, juce::Colour (panelFill));
    expectOnlyInside (image, { { 11, 15, 6, 6 } });
    EXPECT_TRUE (bar.getShownText().isEmpty());
}
