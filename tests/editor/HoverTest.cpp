#include "EditorTestSupport.h"
#include "HelpTexts.h"

#include <cstdlib>

using namespace nordavel::test;

namespace
{
struct HoverCase
{
    int x, y;
    const char* key;
    const char* what;
};

// Each row is reached straight from the row before.
const HoverCase hoverCases[] = {
    { 424, 188, "trim", "knob" },
    { 46, 115, "clip", "input light, left edge grown" },
    { 105, 115, "clip", "input light, right edge grown" },
    { 45, 115, "", "left of the input light" },
    { 70, 111, "clip", "input light, top edge grown" },
    { 106, 115, "", "right of the input light" },
    { 70, 120, "clip", "input light, bottom edge grown" },
    { 70, 110, "", "above the input light" },
    { 206, 115, "clip", "output light, left" },
    { 70, 121, "", "below the input light" },
    { 265, 115, "clip", "output light, right" },
    { 205, 115, "", "left of the output light" },
    { 236, 115, "clip", "output light" },
    { 266, 115, "", "right of the output light" },
    { 424, 312, "learn", "LEARN button" },
    { 536, 100, "kov", "TARGET, left edge" },
    { 535, 100, "", "left of TARGET" },
    { 707, 100, "kov", "TARGET, right edge" },
    { 708, 100, "", "right of TARGET" },
    { 600, 88, "kov", "TARGET, top edge" },
    { 600, 87, "", "above TARGET" },
    { 600, 271, "kov", "TARGET, bottom edge" },
    { 600, 272, "", "gap, top" },
    { 600, 284, "kov", "MATCH, top edge" },
    { 600, 283, "", "gap, bottom" },
    { 600, 467, "kov", "MATCH, bottom edge" },
    { 600, 468, "", "below MATCH" },
    { 424, 422, "phase", "polarity button" },
    { 76, 300, "meterIn", "input meter" },
    { 236, 300, "meterOut", "output meter" },
    { 424, 348, "", "status line 1" },
    { 424, 312, "learn", "LEARN again" },
    { 424, 368, "", "status line 2" },
    { 236, 130, "meterOut", "output meter top" },
    { 300, 60, "", "info bar" },
    { 600, 200, "kov", "TARGET" },
    { 600, 60, "", "info bar above TARGET" },
    { 20, 20, "", "header" },
};
} // namespace

TEST (EditorHover, KeysFollowTheMouse)
{
    EditorOnDesktop w;

    EXPECT_EQ (w.key(), "");

    for (const auto& c : hoverCases)
    {
        w.moveTo ({ c.x, c.y });
        EXPECT_EQ (w.key(), c.key) << c.what << " at " << c.x << ", " << c.y;
    }
}

TEST (EditorHover, LeavingTheWindowClearsTheKey)
{
    EditorOnDesktop w;

    // Through every edge, from a control and from a position rule.
    const juce::Point<int> inside[] = { { 424, 188 }, { 70, 115 }, { 600, 400 }, { 76, 300 } };
    const juce::Point<int> outside[] = { { -5, 188 }, { 70, -3 }, { 725, 400 }, { 76, 490 } };

    for (int i = 0; i < (int) std::size (inside); ++i)
    {
        w.moveTo (inside[i]);
        ASSERT_NE (w.key(), "") << i;
        w.moveTo (outside[i]);
        EXPECT_EQ (w.key(), "") << "leaving to " << outside[i].toString();
    }
}

TEST (EditorHover, MovingWithinAControlKeepsTheKey)
{
    EditorOnDesktop w;
    auto& bar = NordavelEditorTestAccess::infoBar (*w.editor);

    w.moveTo ({ 424, 188 });
    ASSERT_EQ (w.key(), "trim");

    // The bar holds the key once set; moving on inside the knob keeps it.
    for (int x = 360; x < 490; x += 13)
    {
        w.moveTo ({ x, 200 });
        EXPECT_EQ (bar.getKey(), "trim") << x;
    }

    // Onto the background of the TRIM panel: the following enter decides.
    w.moveTo ({ 334, 200 });
    EXPECT_EQ (w.key(), "");
}

TEST (EditorHover, KnobValueEditorHasNoKey)
{
    EditorOnDesktop w;
    auto& knob = child<VexmoorKnob> (*w.editor, "knobTrim");

    const juce::Point<int> centre { 424, 140 };
    w.click (centre);
    w.click (centre);
    ASSERT_TRUE (knob.isEditingValue()) << "a double-click did not open the value editor";

    auto* field = knob.getValueEditor();
    ASSERT_EQ (field->getParentComponent(), w.editor.get());

    // Over the field (a child of the window without an ID, with children of
    // its own) the walk finds no mapped ID, and no position rule applies.
    w.moveTo (w.editor->getLocalPoint (field, field->getLocalBounds().getCentre()));
    EXPECT_EQ (w.key(), "");

    // Below the field the knob answers again.
    w.moveTo ({ 424, 230 });
    EXPECT_EQ (w.key(), "trim");

    knob.hideValueEditor (false);
    pumpMessages (30);
}

TEST (EditorHover, NearestMappedAncestorWins)
{
    EditorOnDesktop w;
    auto& learn = child (*w.editor, "btnLearn");

    // A plain child over the left half of the LEARN button, and inside it a
    // child that carries a mapped ID of its own.
    juce::Component plain, mapped;
    plain.setBounds (0, 0, 80, 40);
    mapped.setBounds (0, 0, 20, 20);
    mapped.setComponentID ("meterOut");
    plain.addAndMakeVisible (mapped);
    learn.addAndMakeVisible (plain);

    w.moveTo ({ 344 + 40, 292 + 30 });
    EXPECT_EQ (w.key(), "learn") << "through a child without an ID";
    w.moveTo ({ 344 + 10, 292 + 10 });
    EXPECT_EQ (w.key(), "meterOut") << "the nearest mapped ID";
    w.moveTo ({ 344 + 120, 292 + 20 });
    EXPECT_EQ (w.key(), "learn");

    learn.removeChildComponent (&plain);
}

// The window's own text sources, in the process's display language. ctest
// also runs this in processes started with a Japanese and an English locale
// (tests.cmake), naming the language they must give.
TEST (EditorHelp, TheBarShowsTheWindowsTextsInTheDisplayLanguage)
{
    const auto language = displayLanguage();

    if (const auto* expected = std::getenv ("NORDAVEL_TEST_EXPECTED_LANGUAGE"))
    {
        ASSERT_EQ (language, std::string (expected) == "ja" ? HelpLanguage::japanese : HelpLanguage::english);
    }

    const auto textOf = [language] (const char* key)
    {
        for (const auto& row : helpTexts)
            if (juce::String (row.key) == key)
                return juce::String::fromUTF8 (language == HelpLanguage::japanese ? row.japanese : row.english);

        return juce::String();
    };

    const auto sources = NordavelEditor::makeHelpTextSources();

    for (const auto* key : { "trim", "learn", "phase", "meterIn", "meterOut", "clip", "kov" })
        EXPECT_EQ (sources.textForKey (key), textOf (key)) << key;

    EXPECT_EQ (sources.textForKey ("knobTrim"), "") << "component IDs are not keys";
    EXPECT_EQ (sources.defaultText(), textOf ("learn"));
    EXPECT_EQ (sources.disabledText(), "");

    EditorOnDesktop w;
    auto& bar = NordavelEditorTestAccess::infoBar (*w.editor);

    render (*w.editor);
    EXPECT_EQ (bar.getShownText(), textOf ("learn")) << "first paint";

    const struct
    {
        juce::Point<int> at;
        const char* key;
    } hovers[] = {
        { { 424, 188 }, "trim" },    { { 424, 312 }, "learn" },    { { 424, 422 }, "phase" },
        { { 76, 300 }, "meterIn" },  { { 236, 300 }, "meterOut" }, { { 70, 115 }, "clip" },
        { { 600, 200 }, "kov" },     { { 20, 20 }, "learn" },
    };

    for (const auto& h : hovers)
    {
        w.moveTo (h.at);
        EXPECT_EQ (bar.getShownText(), textOf (h.key)) << h.at.toString();
    }
}
