#include "EditorTestSupport.h"

#include <cmath>
#include <cstdlib>

using namespace nordavel::test;

namespace
{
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
                             { 32, 26, 0xff378add, "icon, second level bar" },
                             { 39, 26, 0xff378add, "icon, third level bar" },
                             { 28, 26, 0xff0d1218, "icon, between the first two bars" },
                             { 30, 17, 0xffc5f636, "icon, zero line above the bars" },
                             { 30, 15, 0xff0d1218, "icon, above the zero line" },
                         });
}

namespace
{
// How a pixel lies on the blend from a background toward an ink: the ink's
// share and the largest channel step off that blend. Anti-aliased text and
// lines only ever mix the two.
struct Blend
{
    float share;
    int offBlend;
};

Blend blendOf (juce::Colour pixel, juce::Colour background, juce::Colour ink)
{
    const int p[] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };
    const int b[] = { background.getRed(), background.getGreen(), background.getBlue() };
    const int e[] = { ink.getRed(), ink.getGreen(), ink.getBlue() };

    float along = 0.0f, length = 0.0f;

    for (int i = 0; i < 3; ++i)
    {
        along += (float) ((p[i] - b[i]) * (e[i] - b[i]));
        length += (float) ((e[i] - b[i]) * (e[i] - b[i]));
    }

    const auto share = along / length;
    int off = 0;

    for (int i = 0; i < 3; ++i)
        off = juce::jmax (off, std::abs (juce::roundToInt ((float) b[i] + share * (float) (e[i] - b[i])) - p[i]));

    return { share, off };
}

// The pixel of the area that differs most from the background.
juce::Colour mostInked (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    auto most = background;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), background) > distance (most, background))
                most = image.getPixelAt (x, y);

    return most;
}
} // namespace

TEST (EditorPaint, TextsAndBadgesInTheirColours)
{
    OpenEditor open;
    const auto image = render (*open.editor);
    const juce::Colour window { 0xff0d1218 }, panel { 0xff131a22 };

    struct Case
    {
        const char* what;
        juce::Rectangle<int> area;
        juce::Colour background;
        juce::uint32 ink;
    };

    const Case cases[] = {
        { "maker title", { 60, 3, 100, 13 }, window, 0xff378add },
        { "version", { 172, 3, 44, 13 }, window, 0xff8a8890 },
        { "product title", { 60, 20, 120, 22 }, window, 0xffe8e8e8 },
        { "LEVEL title", { 24, 96, 40, 13 }, panel, 0xffc5f636 },
        { "TRIM title", { 336, 96, 40, 13 }, panel, 0xffc5f636 },
        { "TARGET title", { 548, 96, 50, 13 }, panel, 0xffc5f636 },
        { "MATCH title", { 548, 292, 50, 13 }, panel, 0xffc5f636 },
        { "knob caption", { 354, 262, 140, 20 }, panel, 0xffd8d4cf },
        { "IN caption", { 40, 412, 72, 22 }, panel, 0xffd8d4cf },
        { "OUT caption", { 200, 412, 72, 22 }, panel, 0xffd8d4cf },
        { "IN value", { 40, 434, 72, 22 }, panel, 0xffe8e8e8 },
        { "OUT value", { 200, 434, 72, 22 }, panel, 0xffe8e8e8 },
        { "legend, first row", { 112, 412, 88, 22 }, panel, 0xff8a8890 },
        { "legend, second row", { 112, 434, 88, 22 }, panel, 0xff8a8890 },
        { "+3 label", { 130, 117, 52, 14 }, panel, 0xff8a8890 },
        { "0 label", { 130, 154, 52, 14 }, panel, 0xffc5f636 },
        { "-20 label", { 130, 397, 52, 14 }, panel, 0xff8a8890 },
        { "TARGET badge text", { 658, 96, 36, 12 }, panel, 0xffc5f636 },
        { "MATCH badge text", { 658, 292, 36, 12 }, panel, 0xffc5f636 },
        { "TARGET badge outline", { 670, 94, 12, 1 }, panel, 0xffc5f636 },
        { "MATCH badge outline", { 656, 300, 1, 4 }, panel, 0xffc5f636 },
    };

    for (const auto& c : cases)
    {
        const auto pixel = mostInked (image, c.area, c.background);
        const auto blend = blendOf (pixel, c.background, juce::Colour (c.ink));
        EXPECT_GE (blend.share, 0.6f) << c.what << ": " << hex (pixel);
        EXPECT_LE (blend.offBlend, 4) << c.what << ": " << hex (pixel) << " is no blend toward " << hex (juce::Colour (c.ink));
    }
}

TEST (EditorPaint, ScaleTicksOnTheirRows)
{
    OpenEditor open;
    const auto image = render (*open.editor);
    const juce::Colour panel { 0xff131a22 };

    struct Row
    {
        float vu, y, thickness;
        juce::uint32 colour;
    };

    // The window's scale: 23 VU over the meters' 280 rows from y 124.
    const Row rows[] = {
        { 3.0f, 124.0f, 1.0f, 0xff2a3542 },    { 0.0f, 160.52f, 2.0f, 0xffc5f636 },
        { -3.0f, 197.04f, 1.0f, 0xff2a3542 },  { -6.0f, 233.57f, 1.0f, 0xff2a3542 },
        { -10.0f, 282.26f, 1.0f, 0xff2a3542 }, { -20.0f, 404.0f, 1.0f, 0xff2a3542 },
    };

    for (const auto& r : rows)
    {
        EXPECT_NEAR (NordavelEditor::meterY (r.vu), r.y, 0.005f) << r.vu;

        // Each pixel row is covered by the share of the line that crosses it.
        const auto top = r.y - r.thickness / 2.0f, bottom = r.y + r.thickness / 2.0f;

        for (int row = (int) std::floor (top) - 1; row <= (int) std::ceil (bottom); ++row)
        {
            const auto cover = juce::jlimit (0.0f, 1.0f, juce::jmin ((float) row + 1.0f, bottom) - juce::jmax ((float) row, top));
            const auto expected = panel.interpolatedWith (juce::Colour (r.colour), cover);

            for (const int x : { 116, 196 })
                EXPECT_LE (distance (image.getPixelAt (x, row), expected), 3)
                    << r.vu << " VU tick at " << x << ", " << row << ": " << hex (image.getPixelAt (x, row))
                    << " against " << hex (expected);
        }

        // The ticks stop 8 pixels short of the scale's middle.
        EXPECT_EQ (hex (image.getPixelAt (124, (int) r.y)), hex (panel)) << r.vu;
    }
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
