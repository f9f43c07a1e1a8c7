#include "LevelMeter.h"
#include "PartsTestSupport.h"
#include "PixelChecks.h"

#include <gtest/gtest.h>

#include <limits>

using partstest::argb;
using partstest::argbAt;
using nordavel::test::expectPixels;

namespace
{
constexpr juce::uint32 meterBlue = 0xff378add;
constexpr juce::uint32 violet = 0xffa78bfa;
constexpr juce::uint32 background = 0xff0f151c;
constexpr juce::uint32 lime = 0xffc5f636;
constexpr juce::uint32 outline = 0xff2a3542;

// The window's meter size; the rows below follow from 23 VU over 280 pixels.
constexpr int meterWidth = 56;
constexpr int meterHeight = 280;
constexpr int centreX = meterWidth / 2;

juce::Image renderMeter (float levelVu, bool targetLine = true)
{
    nordavel::LevelMeter meter;
    meter.setSize (meterWidth, meterHeight);
    meter.setShowTargetLine (targetLine);
    meter.setLevel (levelVu);
    // The meter paints every pixel itself, so the backdrop must not show.
    return partstest::render (meter, juce::Colours::magenta);
}
} // namespace

TEST (LevelMeter, StartsSilentWithTheTargetLineAndTheBlueBar)
{
    nordavel::LevelMeter meter;
    EXPECT_EQ (meter.getLevel(), -100.0f);
    EXPECT_TRUE (meter.getShowTargetLine());
    EXPECT_EQ (argb (meter.getBarColour().getARGB()), argb (meterBlue));
    EXPECT_TRUE (meter.getName().isEmpty());
}

TEST (LevelMeterRepaints, SetLevelRepaintsTheWholeMeterEveryTime)
{
    nordavel::LevelMeter meter;
    meter.setSize (meterWidth, meterHeight);
    auto& counter = partstest::RepaintCounter::attachTo (meter);

    meter.setLevel (-6.0f);
    meter.setLevel (-6.0f);
    meter.setLevel (-100.0f);

    EXPECT_EQ (counter.wholeRepaints, 3);
    EXPECT_EQ (counter.partialRepaints, 0);
    EXPECT_EQ (meter.getLevel(), -100.0f);
}

TEST (LevelMeterRepaints, TargetLineAndColourRepaintOnlyOnAChange)
{
    nordavel::LevelMeter meter;
    meter.setSize (meterWidth, meterHeight);
    auto& counter = partstest::RepaintCounter::attachTo (meter);

    meter.setShowTargetLine (true);
    meter.setBarColour (juce::Colour (meterBlue));
    EXPECT_EQ (counter.wholeRepaints, 0) << "unchanged values";

    meter.setShowTargetLine (false);
    EXPECT_EQ (counter.wholeRepaints, 1);
    EXPECT_FALSE (meter.getShowTargetLine());
    meter.setShowTargetLine (false);
    EXPECT_EQ (counter.wholeRepaints, 1);

    meter.setBarColour (juce::Colour (violet));
    EXPECT_EQ (counter.wholeRepaints, 2);
    EXPECT_EQ (argb (meter.getBarColour().getARGB()), argb (violet));
    meter.setBarColour (juce::Colour (violet));
    EXPECT_EQ (counter.wholeRepaints, 2);

    // The editor's timer sets the looks on every tick; only its first tick changes them.
    for (int tick = 0; tick < 3; ++tick)
    {
        meter.setBarColour (juce::Colour (violet));
        meter.setShowTargetLine (true);
    }
    EXPECT_EQ (counter.wholeRepaints, 3);
    EXPECT_EQ (counter.partialRepaints, 0);
}

// 0 VU: the bar's top and the line's centre are at 280 * 3 / 23 = 36.52.
TEST (LevelMeterPaint, ZeroVuBarMeetsTheTargetLine)
{
    const auto image = renderMeter (0.0f);

    expectPixels (image, {
        { centreX, 100, meterBlue, "bar body" },
        { 2, 100, meterBlue, "bar's left column" },
        { 53, 100, meterBlue, "bar's right column" },
        { 1, 100, background, "gap left of the bar" },
        { 54, 100, background, "gap right of the bar" },
        { 0, 100, outline, "left outline" },
        { 55, 100, outline, "right outline" },
        { centreX, 34, background, "above the line" },
        { centreX, 36, lime, "0 VU line" },
        { 1, 36, lime, "line crosses the gap" },
        { 54, 36, lime, "line crosses the gap" },
        { centreX, 38, meterBlue, "bar under the line" },
        { centreX, 277, meterBlue, "bar's last row" },
        { centreX, 278, background, "gap under the bar" },
        { centreX, 279, outline, "bottom outline" },
        { centreX, 0, outline, "top outline" },
    });
}

TEST (LevelMeterPaint, TargetLineCanBeHidden)
{
    // The line would cover rows 35 to 37 in part; the bar starts inside row 36.
    expectPixels (renderMeter (0.0f, false), {
        { centreX, 35, background, "above the bar" },
        { centreX, 37, meterBlue, "bar where the line was" },
    });
    expectPixels (renderMeter (-100.0f, false), { { centreX, 36, background, "nothing where the line was" } });
}

TEST (LevelMeterPaint, DrawsTheBarInItsColour)
{
    nordavel::LevelMeter meter;
    meter.setSize (meterWidth, meterHeight);
    meter.setBarColour (juce::Colour (violet));
    meter.setLevel (-10.0f);
    const auto image = partstest::render (meter, juce::Colours::magenta);

    // -10 VU: top at 13 / 23 * 280 = 158.26.
    expectPixels (image, {
        { centreX, 157, background, "above the bar" },
        { centreX, 159, violet, "bar's first full row" },
        { centreX, 277, violet, "bar's last row" },
    });
}

TEST (LevelMeterPaint, LevelsAtOrAboveTheCeilingFillFromTheTop)
{
    for (const auto level : { 3.0f, 3.5f, 40.0f, std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (level);
        expectPixels (renderMeter (level), {
            { centreX, 0, outline, "top outline" },
            { centreX, 1, meterBlue, "bar from the top" },
            { centreX, 36, lime, "line over the bar" },
            { centreX, 277, meterBlue, "bar's last row" },
            { centreX, 278, background, "gap under the bar" },
        });
    }
}

TEST (LevelMeterPaint, NoBarAtOrBelowTheFloor)
{
    // -19.85 VU would start at y 278.17, below the bar's bottom edge at 278.
    for (const auto level : { -100.0f, -20.0f, -19.85f, std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (level);
        expectPixels (renderMeter (level), {
            { centreX, 277, background, "bottom row of the bar area" },
            { centreX, 200, background, "bar area" },
            { centreX, 36, lime, "0 VU line" },
            { centreX, 279, outline, "bottom outline" },
        });
    }
}

TEST (LevelMeterPaint, BarBecomesVisibleJustAboveItsThreshold)
{
    // -19.83 VU starts at y 277.93: a sliver of the last row shows.
    const auto image = renderMeter (-19.83f);
    EXPECT_NE (argbAt (image, centreX, 277), argb (background));
    EXPECT_EQ (argbAt (image, centreX, 276), argb (background));
}
