#include "EditorTestSupport.h"

using namespace nordavel::test;

TEST (EditorWindow, HostOpensAFixedSizeWindow)
{
    OpenEditor open;
    auto& e = *open.editor;

    EXPECT_EQ (open.processor.getActiveEditor(), &e);
    EXPECT_EQ (e.getWidth(), 720);
    EXPECT_EQ (e.getHeight(), 480);
    EXPECT_FALSE (e.isResizable());
    EXPECT_EQ (e.resizableCorner, nullptr);
    EXPECT_NE (NordavelEditorTestAccess::icon (e), nullptr) << "the embedded icon did not parse";
}

TEST (EditorWindow, ChildrenInOrderWithTheirBoundsAndIds)
{
    OpenEditor open;
    auto& e = *open.editor;

    struct Row
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };

    // In z-order, back to front.
    const Row rows[] = {
        { "knobTrim", { 354, 118, 140, 140 } },
        { "btnLearn", { 344, 292, 160, 40 } },
        { "btnPhase", { 384, 408, 80, 28 } },
        { "learnStatusLine1", { 344, 338, 160, 20 } },
        { "learnStatusLine2", { 344, 358, 160, 20 } },
        { "meterIn", { 48, 124, 56, 280 } },
        { "meterOut", { 208, 124, 56, 280 } },
        { "infoBar", { 0, 44, 720, 36 } },
    };

    ASSERT_EQ (e.getNumChildComponents(), (int) std::size (rows));

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        auto* c = e.getChildComponent (i);
        EXPECT_EQ (c->getComponentID(), rows[i].id) << "child " << i;
        EXPECT_EQ (c->getBounds(), rows[i].bounds) << rows[i].id;
        EXPECT_TRUE (c->isVisible()) << rows[i].id;
    }

    EXPECT_NE (dynamic_cast<VexmoorKnob*> (&child (e, "knobTrim")), nullptr);
    EXPECT_NE (dynamic_cast<nordavel::LevelMeter*> (&child (e, "meterIn")), nullptr);
    EXPECT_NE (dynamic_cast<nordavel::LevelMeter*> (&child (e, "meterOut")), nullptr);
    EXPECT_NE (dynamic_cast<InfoBar*> (&child (e, "infoBar")), nullptr);

    // The layout does not follow the window's size.
    e.setBounds (0, 0, 300, 200);
    EXPECT_EQ (child (e, "btnLearn").getBounds(), (juce::Rectangle<int> { 344, 292, 160, 40 }));
    EXPECT_EQ (child (e, "infoBar").getBounds(), (juce::Rectangle<int> { 0, 44, 720, 36 }));
}

TEST (EditorWindow, ButtonsAndLabelsAreSetUp)
{
    OpenEditor open;
    auto& e = *open.editor;

    auto& learn = child<NordavelEditor::PanelButton> (e, "btnLearn");
    auto& phase = child<NordavelEditor::PanelButton> (e, "btnPhase");

    EXPECT_EQ (learn.getButtonText(), "LEARN");
    EXPECT_EQ (learn.getName(), "LEARN");
    EXPECT_TRUE (learn.isBold());
    EXPECT_EQ (learn.getFontHeight(), 17.0f);
    EXPECT_FALSE (learn.getClickingTogglesState());

    EXPECT_EQ (phase.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x00d8));
    EXPECT_FALSE (phase.isBold());
    EXPECT_EQ (phase.getFontHeight(), 12.0f);
    EXPECT_TRUE (phase.getClickingTogglesState());

    for (auto* id : { "learnStatusLine1", "learnStatusLine2", "infoBar" })
    {
        auto& c = child (e, id);
        bool self = true, children = true;
        c.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << id;
        EXPECT_FALSE (children) << id;
    }

    for (auto line : { 1, 2 })
        EXPECT_EQ (statusLine (e, line).getJustificationType(), juce::Justification::centred);

    EXPECT_EQ (statusLine (e, 1).getFont().getHeight(), 16.0f);
    EXPECT_EQ (statusLine (e, 1).getFont().getTypefaceName(), VexmoorTheme::regularFont (16.0f).getTypefaceName());
    EXPECT_EQ (child<VexmoorKnob> (e, "knobTrim").getValueTextMaxHeight(), 20.0f);
}

TEST (EditorWindow, KnobFollowsTrimBothWays)
{
    OpenEditor open;
    auto& knob = child<VexmoorKnob> (*open.editor, "knobTrim");
    auto* trim = open.processor.parameters.getParameter ("trim");

    EXPECT_EQ (knob.getMinimum(), -24.0);
    EXPECT_EQ (knob.getMaximum(), 24.0);
    EXPECT_NEAR (knob.getInterval(), 0.1, 1e-6);
    EXPECT_EQ (knob.getValue(), 0.0);

    trim->setValueNotifyingHost (trim->convertTo0to1 (6.5f));
    EXPECT_NEAR (knob.getValue(), 6.5, 1e-4);

    knob.setValue (-12.3, juce::sendNotificationSync);
    EXPECT_NEAR (open.processor.trimValue->load(), -12.3f, 1e-4f);
}

// Hosts record automation and undo from gestures: a value typed into the
// trim knob arrives as one, like a drag.
TEST (EditorWindow, TypedTrimReachesTheHostAsOneGesture)
{
    OpenEditor open;
    auto& knob = child<VexmoorKnob> (*open.editor, "knobTrim");
    const int trimIndex = open.processor.parameters.getParameter ("trim")->getParameterIndex();
    RecordingListener host;
    open.processor.addListener (&host);

    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, &knob, &knob, juce::Time::getCurrentTime(), {},
                                        juce::Time::getCurrentTime(), 2, false);
    knob.mouseDoubleClick (doubleClick);
    ASSERT_NE (knob.getValueEditor(), nullptr);
    knob.getValueEditor()->setText ("-7.5", false);
    knob.hideValueEditor (true);
    pumpMessages (30);
    open.processor.removeListener (&host);

    using Event = RecordingListener::Event;
    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[0].kind, Event::begin);
    EXPECT_EQ (host.events[1].kind, Event::value);
    EXPECT_EQ (host.events[2].kind, Event::end);

    for (const auto& e : host.events)
        EXPECT_EQ (e.index, trimIndex);

    EXPECT_NEAR (open.processor.trimValue->load(), -7.5f, 1e-4f);
}

TEST (EditorWindow, PolarityButtonFollowsPhaseBothWays)
{
    OpenEditor open;
    auto& button = child<NordavelEditor::PanelButton> (*open.editor, "btnPhase");
    auto* phase = open.processor.parameters.getParameter ("phase");

    EXPECT_FALSE (button.getToggleState());

    phase->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (button.getToggleState());

    // A click flips the toggle and the parameter follows.
    button.triggerClick();
    pumpMessages (30);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (open.processor.phaseValue->load(), 0.0f);

    button.triggerClick();
    pumpMessages (30);
    EXPECT_EQ (open.processor.phaseValue->load(), 1.0f);
}

namespace
{
// A processor whose tree lacks one of the two parameters.
struct PartialProcessor final : NordavelProcessor
{
    explicit PartialProcessor (bool withTrim)
        : NordavelProcessor (makeLayout (withTrim)) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (bool withTrim)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        if (withTrim)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "trim", 1 }, "TRIM",
                                                                     juce::NormalisableRange<float> (-24.0f, 24.0f, 0.1f), 0.0f));
        else
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "phase", 1 }, "PHASE", false));
        return layout;
    }
};
} // namespace

TEST (EditorWindow, OpensWithAMissingParameterLeavingThatControlUnbound)
{
    for (const bool withTrim : { true, false })
    {
        PartialProcessor processor (withTrim);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<NordavelEditor*> (editor.get()), nullptr);
        EXPECT_EQ (editor->getWidth(), 720);

        auto& knob = child<VexmoorKnob> (*editor, "knobTrim");
        auto& button = child<NordavelEditor::PanelButton> (*editor, "btnPhase");

        if (withTrim)
        {
            auto* trim = processor.parameters.getParameter ("trim");
            trim->setValueNotifyingHost (trim->convertTo0to1 (6.0f));
            EXPECT_NEAR (knob.getValue(), 6.0, 1e-4);
            button.triggerClick();   // unbound: changes no parameter
            pumpMessages (30);
            EXPECT_EQ (processor.parameters.getParameter ("phase"), nullptr);
        }
        else
        {
            processor.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f);
            EXPECT_TRUE (button.getToggleState());
            knob.setValue (5.0, juce::sendNotificationSync);   // unbound
            EXPECT_EQ (processor.parameters.getParameter ("trim"), nullptr);
        }

        // Audio and a learn still run.
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer midi;
        fillSine (b, 1000.0, 0.5, 48000.0);
        processor.toggleLearn();
        processor.processBlock (b, midi);
        processor.toggleLearn();
        EXPECT_NE (processor.getLearnState(), Learning);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

TEST (EditorWindow, EachWindowLoadsTheTypefacesBeforeItAsksForFonts)
{
    NordavelProcessor processor;
    auto first = std::make_unique<NordavelEditor> (processor);
    const auto firstRegular = VexmoorTheme::regularTypeface();
    first.reset();

    // Closing keeps them; the next window loads new ones and its fonts come
    // from those.
    EXPECT_EQ (VexmoorTheme::regularTypeface(), firstRegular);

    NordavelEditor second (processor);
    ASSERT_NE (VexmoorTheme::regularTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::regularTypeface(), firstRegular);
    EXPECT_EQ (statusLine (second, 1).getFont().getTypefacePtr(), VexmoorTheme::regularTypeface());
    EXPECT_EQ (statusLine (second, 2).getFont().getTypefacePtr(), VexmoorTheme::monoTypeface());
    EXPECT_EQ (NordavelEditorTestAccess::infoBar (second).getFont().getTypefacePtr(), VexmoorTheme::regularTypeface());
    EXPECT_EQ (NordavelEditorTestAccess::infoBar (second).getFont().getHeight(), 13.5f);
}
