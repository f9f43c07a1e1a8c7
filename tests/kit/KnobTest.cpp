#include "VexmoorKnob.h"
#include "VexmoorTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct GeometryCase
    {
        int width, height;
        float maxText;
        bool drawn;
        float r, t, u, d, text;
    };

    // r = min(w, h) / 2 - 3; t = 0.11 r in [1.5, 2.5]; u = r - 3.5 - t / 2, at least 4;
    // d = 2.2 t in [3, 5]; text = 0.62 r, 10 below 10, else capped by the maximum.
    const GeometryCase geometryCases[] = {
        { 15, 15, 13.0f, false, 0, 0, 0, 0, 0 },
        { 15, 200, 13.0f, false, 0, 0, 0, 0, 0 },
        { 16, 16, 13.0f, true, 5.0f, 1.5f, 4.0f, 3.3f, 10.0f },
        { 16, 90, 20.0f, true, 5.0f, 1.5f, 4.0f, 3.3f, 10.0f },
        { 30, 30, 20.0f, true, 12.0f, 1.5f, 7.75f, 3.3f, 10.0f },
        { 32, 32, 20.0f, true, 13.0f, 1.5f, 8.75f, 3.3f, 10.0f },       // 0.62 r = 8.06: text stays 10
        { 40, 40, 13.0f, true, 17.0f, 1.87f, 12.565f, 4.114f, 10.54f },
        { 50, 50, 13.0f, true, 22.0f, 2.42f, 17.29f, 5.0f, 13.0f },
        { 50, 50, 20.0f, true, 22.0f, 2.42f, 17.29f, 5.0f, 13.64f },
        { 60, 60, 13.0f, true, 27.0f, 2.5f, 22.25f, 5.0f, 13.0f },
        { 140, 140, 20.0f, true, 67.0f, 2.5f, 62.25f, 5.0f, 20.0f },
    };
}

TEST (KnobGeometry, FollowsTheRadiusWithinItsLimits)
{
    for (const auto& c : geometryCases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", max text " + juce::String (c.maxText));
        const auto g = VexmoorKnob::geometryFor (c.width, c.height, c.maxText);

        ASSERT_EQ (g.drawn, c.drawn);

        if (! c.drawn)
            continue;

        EXPECT_NEAR (g.radius, c.r, 1e-4);
        EXPECT_NEAR (g.trackThickness, c.t, 1e-4);
        EXPECT_NEAR (g.arcRadius, c.u, 1e-4);
        EXPECT_NEAR (g.thumbDiameter, c.d, 1e-4);
        EXPECT_NEAR (g.textHeight, c.text, 1e-4);
        EXPECT_FLOAT_EQ (g.centre.x, (float) c.width * 0.5f);
        EXPECT_FLOAT_EQ (g.centre.y, (float) c.height * 0.5f);
    }
}

TEST (KnobGeometry, TextBoxIsTruncatedNotRounded)
{
    // w = 1.75 r and h = 0.95 r cut to whole pixels, then the corner cx - w / 2,
    // cy - h / 2 cut as well: 26.5 and 17.5 give 26 and 17.
    const std::pair<juce::Point<int>, juce::Rectangle<int>> cases[] = {
        { { 140, 140 }, { 11, 38, 117, 63 } },
        { { 41, 41 },   { 5, 12, 30, 16 } },
        { { 100, 60 },  { 26, 17, 47, 25 } },
    };

    for (const auto& [size, box] : cases)
        EXPECT_EQ (VexmoorKnob::geometryFor (size.x, size.y, 20.0f).textBox, box) << size.toString();
}

TEST (KnobGeometry, ThumbReachesItsCapWhereTheTrackReachesTwentyTwoTenths)
{
    // d = 2.2 t reaches 5 at t = 2.2727, that is r = 20.66 (a knob of 47.3 pixels).
    EXPECT_LT (VexmoorKnob::geometryFor (47, 47, 13.0f).thumbDiameter, 5.0f);
    EXPECT_FLOAT_EQ (VexmoorKnob::geometryFor (48, 48, 13.0f).thumbDiameter, 5.0f);
}

TEST (KnobSettings, ValueTextMaxHeightNeverBelowTen)
{
    VexmoorKnob knob;
    EXPECT_FLOAT_EQ (knob.getValueTextMaxHeight(), 13.0f);

    const std::pair<float, float> cases[] = {
        { 4.0f, 10.0f }, { 20.0f, 20.0f }, { 10.0f, 10.0f },
        { std::numeric_limits<float>::quiet_NaN(), 10.0f },
    };

    for (const auto& [asked, stored] : cases)
    {
        knob.setValueTextMaxHeight (asked);
        EXPECT_FLOAT_EQ (knob.getValueTextMaxHeight(), stored) << asked;
    }
}

TEST (KnobSettings, RotaryVerticalDragOverThreeQuartersOfATurnWithoutTextBox)
{
    VexmoorKnob knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);

    const auto rotary = knob.getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 3.9269910f, 1e-6);
    EXPECT_NEAR (rotary.endAngleRadians, 8.6393805f, 1e-6);
    EXPECT_TRUE (rotary.stopAtEnd);
}

TEST (KnobText, SignOnlyAboveZeroAndOneDecimal)
{
    VexmoorKnob knob;
    knob.setRange (-24.0, 24.0, 0.1);

    const std::pair<double, const char*> cases[] = {
        { 6.0, "+6.0 dB" }, { 0.0, "0.0 dB" }, { 0.1, "+0.1 dB" }, { -12.5, "-12.5 dB" },
        { 24.0, "+24.0 dB" }, { -0.1, "-0.1 dB" },
    };

    for (const auto& [value, text] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (knob.formatValue(), text) << value;
    }
}

//==============================================================================
namespace
{
    const juce::Colour accent { 0xffc5f536 };

    juce::Image render (VexmoorKnob& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paint (g);
        return image;
    }

    template <typename Predicate>
    int countPixels (const juce::Image& image, Predicate&& matches)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += matches (image.getPixelAt (x, y)) ? 1 : 0;

        return n;
    }

    bool isBlank (const juce::Image& image)
    {
        return countPixels (image, [] (juce::Colour c) { return c.getAlpha() != 0; }) == 0;
    }

    bool isAccent (juce::Colour c)
    {
        const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 24; };
        return c.getAlpha() > 230 && near (c.getRed(), accent.getRed())
            && near (c.getGreen(), accent.getGreen()) && near (c.getBlue(), accent.getBlue());
    }

    // The pixel whose centre lies nearest the point at this angle (clockwise
    // from 12 o'clock) and distance from the knob's centre.
    juce::Colour pixelAt (const juce::Image& image, float angle, float radius)
    {
        const auto cx = (float) image.getWidth() * 0.5f;
        const auto cy = (float) image.getHeight() * 0.5f;
        const auto x = cx + radius * std::sin (angle);
        const auto y = cy - radius * std::cos (angle);
        return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
    }

    struct TrimKnob
    {
        TrimKnob()
        {
            knob.setRange (-24.0, 24.0, 0.1);
            knob.setValueTextMaxHeight (20.0f);
            knob.setSize (140, 140);
        }

        VexmoorKnob knob;
    };

    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float trimArcRadius = 62.25f;
}

TEST (KnobPaint, DrawsNothingBelowSixteenPixelsAndEverythingAtSixteen)
{
    VexmoorKnob knob;
    knob.setRange (0.0, 10.0);
    knob.setValue (5.0);

    knob.setSize (15, 40);
    EXPECT_TRUE (isBlank (render (knob)));

    knob.setSize (16, 16);
    const auto image = render (knob);

    const auto near = [] (juce::Colour c, juce::uint32 argb, int tolerance)
    {
        const auto ref = juce::Colour (argb);
        return std::abs (c.getRed() - ref.getRed()) <= tolerance && std::abs (c.getGreen() - ref.getGreen()) <= tolerance
            && std::abs (c.getBlue() - ref.getBlue()) <= tolerance && c.getAlpha() >= 230;
    };

    EXPECT_GT (countPixels (image, [&] (juce::Colour c) { return c.getARGB() == 0xff1e1e28u; }), 0) << "body";
    EXPECT_GT (countPixels (image, [&] (juce::Colour c) { return near (c, 0xff28283a, 4); }), 0) << "track";
    EXPECT_GT (countPixels (image, isAccent), 0) << "value arc and thumb";
    EXPECT_GT (countPixels (image, [&] (juce::Colour c)
                            { return c.getRed() > 80 && c.getRed() == c.getGreen() && c.getBlue() - c.getRed() < 12; }), 0) << "text";
}

TEST (KnobPaint, TrimKnobAtZeroHasItsThumbAtTwelveAndNoValueArc)
{
    TrimKnob trim;
    trim.knob.setValue (0.0);
    const auto image = render (trim.knob);

    // The pixel at the thumb's centre lies wholly inside the 5-pixel dot: the accent itself.
    EXPECT_EQ (pixelAt (image, 2.0f * pi, trimArcRadius).getARGB(), 0xffc5f536u);

    // Beyond the thumb's reach (5 pixels, about 0.04 rad at this radius) only the track shows.
    for (auto offset : { -0.5f, -0.15f, 0.15f, 0.5f })
        EXPECT_FALSE (isAccent (pixelAt (image, 2.0f * pi + offset, trimArcRadius))) << offset;

    EXPECT_EQ (pixelAt (image, 0.0f, 0.0f).getARGB(), 0xff1e1e28u) << "centre is body, text aside";
}

TEST (KnobPaint, AccentArcRunsFromZeroToTheValueAngle)
{
    struct Case
    {
        double min, max, value;
        float from, to; // the accent arc, as angles
    };

    // Trim knob +12 dB: value angle = 1.25 pi + 0.75 x 1.5 pi = 2.375 pi, origin 2 pi.
    // A range from 0 grows its arc from the start angle 1.25 pi.
    const Case cases[] = {
        { -24.0, 24.0, 12.0, 2.0f * pi, 2.375f * pi },
        { -24.0, 24.0, -12.0, 1.625f * pi, 2.0f * pi },
        { 0.0, 10.0, 5.0, 1.25f * pi, 2.0f * pi },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max) + " at " + juce::String (c.value));
        TrimKnob trim;
        trim.knob.setRange (c.min, c.max, 0.1);
        trim.knob.setValue (c.value);
        const auto image = render (trim.knob);

        for (int i = 0; i <= 10; ++i)
        {
            const auto angle = c.from + (c.to - c.from) * (float) i / 10.0f;
            EXPECT_TRUE (isAccent (pixelAt (image, angle, trimArcRadius))) << "inside at " << angle / pi << " pi";
        }

        for (auto outside : { c.from - 0.15f, c.to + 0.15f })
            EXPECT_FALSE (isAccent (pixelAt (image, outside, trimArcRadius))) << "outside at " << outside / pi << " pi";
    }
}

TEST (KnobPaint, MaximumReachesTheEndAngle)
{
    TrimKnob trim;
    trim.knob.setValue (24.0);
    const auto atEnd = render (trim.knob);

    EXPECT_TRUE (isAccent (pixelAt (atEnd, 2.75f * pi, trimArcRadius)));
    EXPECT_FALSE (isAccent (pixelAt (atEnd, 2.75f * pi + 0.15f, trimArcRadius)));
}

TEST (KnobPaint, ValueTextStaysOnOneLineInsideTheFittedBox)
{
    struct Case
    {
        double limit, value;
    };

    // The second text is too wide even squeezed to 60 percent: it is shortened, not wrapped.
    const Case cases[] = { { 24.0, -12.5 }, { 1.0e18, -1.0e18 } };
    const juce::Rectangle<int> box (11, 38, 117, 63);

    for (const auto& c : cases)
    {
        TrimKnob trim;
        trim.knob.setRange (-c.limit, c.limit, 0.0);
        trim.knob.setValue (c.value);
        SCOPED_TRACE (trim.knob.formatValue());
        const auto image = render (trim.knob);

        int bright = 0, outsideBox = 0, top = image.getHeight(), bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (p.getRed() > 150 && p.getGreen() > 150 && p.getBlue() > 150)
                {
                    ++(box.contains (x, y) ? bright : outsideBox);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
            }

        EXPECT_GT (bright, 50);
        EXPECT_EQ (outsideBox, 0);
        EXPECT_LE (bottom - top + 1, 20) << "one line of a 20-pixel font";
    }
}
