#include "EditorTestSupport.h"

using namespace nordavel::test;

namespace
{
juce::Image paintButton (NordavelEditor::PanelButton& b, bool highlighted, bool down = false)
{
    juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    b.paintButton (g, highlighted, down);
    return image;
}

int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (PanelButton, StartsDarkWithDefaults)
{
    NordavelEditor::PanelButton b ("LEARN", true);

    EXPECT_EQ (b.getName(), "LEARN");
    EXPECT_EQ (b.getButtonText(), "LEARN");
    EXPECT_TRUE (b.isBold());
    EXPECT_FALSE (b.isLit());
    EXPECT_EQ (b.getFontHeight(), 12.0f);
    EXPECT_EQ (hex (b.getAccent()), "0xffc5f636");
}

TEST (PanelButton, Looks)
{
    struct Case
    {
        const char* what;
        bool enabled, lit, toggled, hovered;
        juce::uint32 fill;     // inside the frame, away from the text
        juce::uint32 topEdge;  // middle of the top edge
    };

    // The active fill is the control fill mixed 22 % toward the accent. An
    // active frame is 1.5 thick from the edge, so its top row is the accent.
    const Case cases[] = {
        { "idle", true, false, false, false, 0xff1a222c, 0 },
        { "hovered", true, false, false, true, 0xff1a222c, 0 },
        { "lit", true, true, false, false, 0xff3f502e, 0xffc5f636 },
        { "toggled", true, false, true, false, 0xff3f502e, 0xffc5f636 },
        { "lit and hovered", true, true, false, true, 0xff3f502e, 0xffc5f636 },
        { "disabled", false, false, false, false, 0x731a222c, 0 },
        { "disabled, lit and toggled", false, true, true, true, 0x731a222c, 0 },
    };

    for (const auto& c : cases)
    {
        NordavelEditor::PanelButton b ("LEARN", true);
        b.setBounds (0, 0, 160, 40);
        b.setEnabled (c.enabled);
        b.setLit (c.lit);
        b.setToggleState (c.toggled, juce::dontSendNotification);

        const auto image = paintButton (b, c.hovered);
        EXPECT_LE (distance (image.getPixelAt (10, 20), juce::Colour (c.fill)), 1)
            << c.what << ": " << hex (image.getPixelAt (10, 20));

        if (c.topEdge != 0)
        {
            EXPECT_EQ (hex (image.getPixelAt (80, 0)), hex (juce::Colour (c.topEdge))) << c.what;
        }
    }
}

TEST (PanelButton, HoverLightensTheFrameOfAnInactiveButtonOnly)
{
    NordavelEditor::PanelButton b ("X", false);
    b.setBounds (0, 0, 80, 28);

    // The 1-pixel frame lies across rows 0 and 1; compare its lower row.
    const auto plain = paintButton (b, false).getPixelAt (40, 1);
    const auto hovered = paintButton (b, true).getPixelAt (40, 1);
    const juce::Colour fill { 0xff1a222c };

    EXPECT_GT (hovered.getBrightness(), plain.getBrightness());
    EXPECT_LE (distance (plain, fill.interpolatedWith (juce::Colour (0xff2a3542), 0.25f)), 2) << hex (plain);
    EXPECT_LE (distance (hovered, fill.interpolatedWith (juce::Colour (0xff8a8890), 0.25f)), 2) << hex (hovered);

    b.setLit (true);
    EXPECT_TRUE (sameImage (paintButton (b, false), paintButton (b, true)));
}

TEST (PanelButton, TextIsBrightWhenEnabledAndDimWhenDisabled)
{
    NordavelEditor::PanelButton b ("LEARN", true);
    b.setBounds (0, 0, 160, 40);
    b.setFontHeight (17.0f);

    auto brightest = [] (const juce::Image& image)
    {
        juce::Colour best;

        for (int y = 8; y < 32; ++y)
            for (int x = 40; x < 120; ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);

        return best;
    };

    EXPECT_EQ (hex (brightest (paintButton (b, false))), "0xffe8e8e8");

    b.setEnabled (false);
    const auto dim = brightest (paintButton (b, false));
    EXPECT_LT (dim.getBrightness(), juce::Colour (0xff8a8890).getBrightness() + 0.01f) << hex (dim);
}

TEST (PanelButton, PressingDoesNotChangeTheLook)
{
    NordavelEditor::PanelButton b ("LEARN", true);
    b.setBounds (0, 0, 160, 40);

    for (auto lit : { false, true })
    {
        b.setLit (lit);
        EXPECT_TRUE (sameImage (paintButton (b, false, false), paintButton (b, false, true))) << lit;
        EXPECT_TRUE (sameImage (paintButton (b, true, false), paintButton (b, true, true))) << lit;
    }
}

TEST (PanelButton, SettersRepaintOnlyOnAChange)
{
    NordavelEditor::PanelButton b ("LEARN", true);
    b.setBounds (0, 0, 160, 40);
    auto& repaints = RepaintRecorder::attachTo (b);
    const juce::Rectangle<int> whole { 0, 0, 160, 40 };

    struct Step
    {
        const char* what;
        std::function<void()> action;
        bool repaints;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const Step steps[] = {
        { "lit, unchanged", [&] { b.setLit (false); }, false },
        { "lit on", [&] { b.setLit (true); }, true },
        { "lit on again", [&] { b.setLit (true); }, false },
        { "height, unchanged", [&] { b.setFontHeight (12.0f); }, false },
        { "height 17", [&] { b.setFontHeight (17.0f); }, true },
        { "height 17 again", [&] { b.setFontHeight (17.0f); }, false },
        { "height NaN", [&] { b.setFontHeight (nan); }, true },
        { "height NaN again", [&] { b.setFontHeight (nan); }, true },
    };

    for (const auto& s : steps)
    {
        s.action();
        const auto painted = repaints.take();
        EXPECT_EQ (painted.getBounds(), s.repaints ? whole : juce::Rectangle<int>()) << s.what;
    }
}

TEST (PanelButton, DisabledLookIsFadedThroughout)
{
    NordavelEditor::PanelButton b ("LEARN", true);
    b.setBounds (0, 0, 160, 40);
    b.setFontHeight (17.0f);
    b.setEnabled (false);

    // Over the window's panel, as the editor shows it.
    const juce::Colour panel { 0xff131a22 };
    juce::Image image (juce::Image::ARGB, 160, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (panel);
        b.paintButton (g, false, false);
    }

    const auto fill = juce::Colour (0xff1a222c).withMultipliedAlpha (0.45f);
    const auto outline = juce::Colour (0xff2a3542).withMultipliedAlpha (0.45f);
    const auto inside = panel.overlaidWith (fill);

    // The top row: a quarter of it under the fill, three quarters under the
    // 1-pixel frame stroked on the edge at 0.75.
    const auto topRow = panel.overlaidWith (fill.withMultipliedAlpha (0.25f)).overlaidWith (outline.withMultipliedAlpha (0.75f));
    EXPECT_LE (distance (image.getPixelAt (80, 0), topRow), 2) << hex (image.getPixelAt (80, 0)) << " against " << hex (topRow);
    EXPECT_LE (distance (image.getPixelAt (10, 20), inside), 1) << hex (image.getPixelAt (10, 20));

    // The text is the dim grey at alpha 0.6: fully covered stems reach 60 %
    // of the way from the fill to the grey, never more.
    const juce::Colour grey { 0xff8a8890 };
    float most = 0.0f;

    for (int y = 8; y < 32; ++y)
        for (int x = 40; x < 120; ++x)
            most = juce::jmax (most, (float) (image.getPixelAt (x, y).getGreen() - inside.getGreen())
                                         / (float) (grey.getGreen() - inside.getGreen()));

    EXPECT_NEAR (most, 0.6f, 0.03f);
}
