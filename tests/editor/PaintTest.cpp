#include "EditorTestSupport.h"

#include <cstdlib>

using namespace nordavel::test;

namespace
{
struct PixelCase
{
    int x, y;
    juce::uint32 colour;
    const char* what;
};

void expectPixels (const juce::Image& image, std::initializer_list<PixelCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (hex (image.getPixelAt (c.x, c.y)), hex (juce::Colour (c.colour)))
            << c.what << " at " << c.x << ", " << c.y;
}

// Channel-wise distance, for colours blended by the renderer.
int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;

    return n;
}

int largestDistance (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int d = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            d = juce::jmax (d, distance (a.getPixelAt (x, y), b.getPixelAt (x, y)));

    return d;
}
} // namespace

TEST (EditorPaint, SurfacesAndUnlitLights)
{
    OpenEditor open;
    const auto image = render (*open.editor);

    expectPixels (image, {
                             { 5, 85, 0xff0d1218, "background above the panels" },
                             { 317, 300, 0xff0d1218, "background between LEVEL and TRIM" },
                             { 3, 78, 0xff111820, "strip" },
                             { 716, 46, 0xff111820, "strip" },
                             { 20, 200, 0xff131a22, "LEVEL panel" },
                             { 330, 200, 0xff131a22, "TRIM panel" },
                             { 150, 88, 0xff1e2731, "LEVEL outline, top" },
                             { 12, 300, 0xff1e2731, "LEVEL outline, left" },
                             { 523, 300, 0xff1e2731, "TRIM outline, right" },
                             { 600, 467, 0xff1e2731, "MATCH outline, bottom" },
                             { 76, 116, 0xff1a222c, "input light, unlit" },
                             { 76, 113, 0xff2a3542, "input light outline" },
                             { 236, 116, 0xff1a222c, "output light, unlit" },
                             { 236, 118, 0xff2a3542, "output light outline" },
                             { 116, 160, 0xffc5f636, "0 VU tick, left" },
                             { 196, 160, 0xffc5f636, "0 VU tick, right" },
                             { 76, 140, 0xff0f151c, "input meter, no bar" },
                             { 60, 160, 0xffc5f636, "input meter, 0 VU line" },
                             { 25, 26, 0xff378add, "icon, first level bar" },
                         });
}

TEST (EditorPaint, BarsAndClipLightsFollowTheProcessor)
{
    OpenEditor open;
    setLevels (open.processor, 0.0f, 0.0f, true, false);
    open.editor->timerCallback();
    const auto image = render (*open.editor);

    expectPixels (image, {
                             { 76, 300, 0xff378add, "input bar" },
                             { 236, 300, 0xffa78bfa, "output bar" },
                             { 76, 401, 0xff378add, "input bar bottom" },
                             { 76, 140, 0xff0f151c, "above the input bar" },
                             { 236, 160, 0xffc5f636, "output meter, 0 VU line over the bar" },
                             { 76, 116, 0xffe84b3d, "input light, lit" },
                             { 76, 113, 0xffe84b3d, "lit light has no outline" },
                             { 236, 116, 0xff1a222c, "output light, unlit" },
                             { 236, 113, 0xff2a3542, "output light outline" },
                         });
}

TEST (EditorPaint, PlaceholdersAreDrawnInactive)
{
    OpenEditor open;
    const auto image = render (*open.editor);
    const juce::Colour panel { 0xff131a22 };
    const auto fill = juce::Colour (0xff1a222c).withMultipliedAlpha (0.45f);
    const auto outline = juce::Colour (0xff2a3542).withMultipliedAlpha (0.45f);

    ASSERT_EQ (fill.getAlpha(), 115);
    ASSERT_EQ (outline.getAlpha(), 115);

    const struct
    {
        int x, y;
        juce::Colour expected;
        const char* what;
    } cases[] = {
        { 620, 130, panel.overlaidWith (fill), "TARGET bar" },
        { 620, 330, panel.overlaidWith (fill), "MATCH bar 1" },
        { 620, 370, panel.overlaidWith (fill), "MATCH bar 2" },
        { 620, 420, panel.overlaidWith (fill), "MATCH bar 3" },
        { 622, 196, panel.overlaidWith (fill), "TARGET circle" },
        { 620, 118, panel.overlaidWith (fill).overlaidWith (outline), "TARGET bar outline" },
        { 548, 420, panel.overlaidWith (fill).overlaidWith (outline), "MATCH bar 3 outline" },
        { 620, 150, panel, "between the TARGET bar and circle" },
    };

    for (const auto& c : cases)
        EXPECT_LE (distance (image.getPixelAt (c.x, c.y), c.expected), 1)
            << c.what << ": " << hex (image.getPixelAt (c.x, c.y)) << " against " << hex (c.expected);

    // Opaque shapes would be far off.
    EXPECT_GT (distance (panel.overlaidWith (fill), fill.withAlpha (1.0f)), 2);
}

TEST (EditorPaint, LevelPanelRepaintMatchesAFullRepaint)
{
    OpenEditor open;
    setLevels (open.processor, -4.3f, 2.7f, false, true);
    open.editor->timerCallback();

    const juce::Rectangle<int> levelPanel { 12, 88, 300, 380 };
    const auto full = render (*open.editor);
    const auto partial = render (*open.editor, levelPanel);

    // The renderer loses 1/256 of coverage on shapes that end exactly on the
    // clip's right or bottom edge (the panel's own outline does), which the
    // blend shows as one step; everything else is identical.
    EXPECT_EQ (differingPixels (full, partial, levelPanel.withTrimmedRight (1).withTrimmedBottom (1)), 0);
    EXPECT_LE (largestDistance (full, partial, levelPanel), 1);
    // Nothing outside the panel was drawn.
    EXPECT_EQ (partial.getPixelAt (330, 200).getAlpha(), 0);
    EXPECT_EQ (partial.getPixelAt (5, 85).getAlpha(), 0);
}

TEST (EditorPaint, ReadoutsShowTheLevels)
{
    OpenEditor open;
    const juce::Rectangle<int> inValue { 40, 434, 72, 22 };
    const juce::Rectangle<int> outValue { 200, 434, 72, 22 };

    // -100 and -60 both read "-- VU".
    const auto silent = render (*open.editor);
    setLevels (open.processor, -60.0f, -100.0f);
    open.editor->timerCallback();
    EXPECT_EQ (differingPixels (silent, render (*open.editor), inValue.getUnion (outValue)), 0);

    setLevels (open.processor, -12.0f, -100.0f);
    open.editor->timerCallback();
    const auto loud = render (*open.editor);
    EXPECT_GT (differingPixels (silent, loud, inValue), 0);
    EXPECT_EQ (differingPixels (silent, loud, outValue), 0);
}

TEST (EditorPaint, WindowWithoutIconDrawsTheRestAlike)
{
    OpenEditor open;
    const auto withIcon = render (*open.editor);
    NordavelEditorTestAccess::removeIcon (*open.editor);
    const auto withoutIcon = render (*open.editor);

    const juce::Rectangle<int> iconArea { 12, 2, 40, 40 };
    EXPECT_EQ (hex (withoutIcon.getPixelAt (25, 26)), "0xff0d1218");
    EXPECT_GT (differingPixels (withIcon, withoutIcon, iconArea), 0);

    // Everything but the icon is the same.
    juce::Image masked = withIcon.createCopy();
    masked.clear (iconArea);
    juce::Image maskedWithout = withoutIcon.createCopy();
    maskedWithout.clear (iconArea);
    EXPECT_EQ (differingPixels (masked, maskedWithout, masked.getBounds()), 0);
}

// Writes the reference picture of the window when NORDAVEL_WINDOW_PNG names
// a file: NORDAVEL_WINDOW_PNG=docs/nordavel-window.png nordavel_editor_tests
TEST (EditorPicture, WritesTheReferencePicture)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("NORDAVEL_WINDOW_PNG", {});

    if (target.isEmpty())
        GTEST_SKIP() << "set NORDAVEL_WINDOW_PNG to write the picture";

    OpenEditor open;
    setLearn (open.processor, Locked, { Locked, -6.0f, 6.0, -12.0, 6.0 });
    open.processor.parameters.getParameter ("trim")->setValueNotifyingHost (
        open.processor.parameters.getParameter ("trim")->convertTo0to1 (-6.0f));
    setLevels (open.processor, 6.0f, 0.1f, true, false);
    open.editor->timerCallback();

    const auto image = render (*open.editor);
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (target);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
