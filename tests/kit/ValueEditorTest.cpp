#include "KitTestHelpers.h"

#include "VexmoorKnob.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <string>
#include <vector>

namespace
{
    // A window holding one knob, as the editor holds the trim knob. It stays
    // off the desktop, so no other program's window can take its focus.
    class KnobInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            window.setBounds (100, 100, 720, 480);
            window.addAndMakeVisible (knob);
            knob.setBounds (354, 118, 140, 140);
            knob.setRange (-24.0, 24.0, 0.1);
            knob.setValue (5.0, juce::dontSendNotification);
        }

        void TearDown() override
        {
            kittest::pumpMessages (20);

            if (window.isOnDesktop())
                window.removeFromDesktop();
        }

        void doubleClickKnob()
        {
            const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {},
                                      juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation,
                                      juce::MouseInputSource::defaultRotation,
                                      juce::MouseInputSource::defaultTiltX,
                                      juce::MouseInputSource::defaultTiltY,
                                      &knob, &knob, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 2, false);
            knob.mouseDoubleClick (e);
        }

        juce::TextEditor& openField()
        {
            doubleClickKnob();
            auto* field = knob.getValueEditor();
            jassert (field != nullptr);
            return *field;
        }

        void typeAndPress (const juce::String& text, int keyCode)
        {
            auto& field = openField();
            field.setText (text, false);
            field.keyPressed (juce::KeyPress (keyCode));
            kittest::pumpMessages();
        }

        void expectClosed()
        {
            EXPECT_FALSE (knob.isEditingValue());
            EXPECT_EQ (knob.getValueEditor(), nullptr);

            for (auto* child : window.getChildren())
                EXPECT_EQ (dynamic_cast<juce::TextEditor*> (child), nullptr) << "field left in the window";
        }

        juce::Component window;
        VexmoorKnob knob;
    };

    // The same window on the desktop, for keyboard focus and real mouse clicks.
    class KnobInWindowOnDesktop : public KnobInWindow
    {
    protected:
        void SetUp() override
        {
            KnobInWindow::SetUp();
            window.addToDesktop (0);
            window.setVisible (true);
            kittest::pumpMessages (20);
        }
    };
}

TEST_F (KnobInWindow, OpensAFullySelectedFieldWithTheValue)
{
    knob.setRange (-24.0, 24.0, 0.0); // no snapping: the values below are kept as given

    const std::pair<double, const char*> cases[] = {
        { 6.0, "6" }, { -3.5, "-3.5" }, { 0.1, "0.1" }, { 2.96, "3" }, { -0.04, "0" }, { 0.05, "0.1" },
    };

    for (const auto& [value, text] : cases)
    {
        SCOPED_TRACE (value);
        knob.setValue (value, juce::dontSendNotification);
        auto& field = openField();

        EXPECT_TRUE (knob.isEditingValue());
        EXPECT_EQ (field.getParentComponent(), &window);
        EXPECT_EQ (field.getText(), text);
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getText().length()));

        knob.hideValueEditor (false);
        expectClosed();
    }
}

TEST_F (KnobInWindow, FieldLook)
{
    auto& field = openField();

    const std::pair<int, juce::uint32> colours[] = {
        { juce::TextEditor::backgroundColourId, 0xff1e1e28 },
        { juce::TextEditor::textColourId, 0xe6ffffff },
        { juce::TextEditor::outlineColourId, 0xff3a3a50 },
        { juce::TextEditor::focusedOutlineColourId, 0xffc5f536 },
        { juce::TextEditor::highlightColourId, 0xff3a3a50 },
    };

    for (const auto& [id, argb] : colours)
        EXPECT_EQ (field.findColour (id).getARGB(), argb) << juce::String::toHexString (id);

    EXPECT_EQ (knob.accentColour().getARGB(), 0xffc5f536u);
    EXPECT_FLOAT_EQ (field.getFont().getHeight(), 12.0f);
    EXPECT_EQ (field.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_FALSE (field.isMultiLine());
}

TEST_F (KnobInWindowOnDesktop, FieldTakesTheKeyboardFocus)
{
    EXPECT_TRUE (openField().hasKeyboardFocus (false));
}

TEST_F (KnobInWindow, FieldIsCentredOnTheKnobAndAtLeast54Wide)
{
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 354, 118, 140, 140 }, { 354, 178, 140, 20 } },
        { { 100, 50, 30, 30 }, { 88, 55, 54, 20 } },
        { { 100, 50, 31, 41 }, { 88, 60, 54, 20 } },
    };

    for (const auto& [knobBounds, fieldBounds] : cases)
    {
        knob.setBounds (knobBounds);
        EXPECT_EQ (openField().getBounds(), fieldBounds);
        knob.hideValueEditor (false);
    }
}

TEST_F (KnobInWindow, ReturnCommitsTheLeadingNumberWithinTheRange)
{
    struct Case
    {
        const char* typed;
        double value;
    };

    const Case cases[] = {
        { "100", 24.0 }, { "-100", -24.0 }, { "12.34", 12.3 }, { "+6 dB", 6.0 }, { "abc", 0.0 },
        { "", 0.0 }, { "1e9", 24.0 }, { "-3.44", -3.4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        knob.setValue (5.0, juce::dontSendNotification);
        typeAndPress (c.typed, juce::KeyPress::returnKey);

        EXPECT_NEAR (knob.getValue(), c.value, 1e-9);
        expectClosed();
    }
}

TEST_F (KnobInWindow, TextThatReadsAsNotANumberLeavesTheValue)
{
    // NaN would pass the range limit unchanged; no value is better than a made-up one.
    // An infinity is a number beyond the range and commits the nearer end.
    const std::pair<const char*, double> cases[] = {
        { "nan", 5.0 }, { "NaN dB", 5.0 }, { "inf", 24.0 }, { "-inf", -24.0 },
    };

    for (const auto& [typed, value] : cases)
    {
        SCOPED_TRACE (typed);
        knob.setValue (5.0, juce::dontSendNotification);
        typeAndPress (typed, juce::KeyPress::returnKey);

        EXPECT_DOUBLE_EQ (knob.getValue(), value);
        EXPECT_GE (knob.getValue(), knob.getMinimum());
        EXPECT_LE (knob.getValue(), knob.getMaximum());
        expectClosed();
    }
}

TEST_F (KnobInWindow, EscapeClosesWithoutChangingTheValue)
{
    typeAndPress ("-7", juce::KeyPress::escapeKey);

    EXPECT_DOUBLE_EQ (knob.getValue(), 5.0);
    expectClosed();
}

// A typed value reaches the listeners inside one drag, as the slider's own
// text box does it: an attached parameter then tells the host one gesture.
TEST_F (KnobInWindow, CommitTellsTheSliderListenersInsideOneDrag)
{
    struct Recorder : juce::Slider::Listener
    {
        std::vector<std::string> events;
        void sliderDragStarted (juce::Slider*) override { events.push_back ("start"); }
        void sliderValueChanged (juce::Slider* s) override { events.push_back ("value " + juce::String (s->getValue(), 1).toStdString()); }
        void sliderDragEnded (juce::Slider*) override { events.push_back ("end"); }
    } recorder;

    knob.addListener (&recorder);

    const struct
    {
        const char* typed;
        std::vector<std::string> events;
    } cases[] = {
        { "-7", { "start", "value -7.0", "end" } },
        { "5", {} },          // the value it already has: no drag at all
        { "nan", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        recorder.events.clear();
        knob.setValue (5.0, juce::dontSendNotification);
        openField().setText (c.typed, false);
        knob.hideValueEditor (true);

        EXPECT_EQ (recorder.events, c.events);   // at once, not later
        kittest::pumpMessages();
        EXPECT_EQ (recorder.events, c.events);
    }

    knob.removeListener (&recorder);
}

TEST_F (KnobInWindowOnDesktop, MouseDownOutsideTheFieldCommitsAndInsideDoesNot)
{
    struct Case
    {
        const char* where;
        juce::Point<int> position;
        bool commits;
    };

    const Case cases[] = {
        { "the field", { 424, 188 }, false },
        { "the knob itself", { 424, 140 }, true },
        { "the window", { 20, 20 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        knob.setValue (5.0, juce::dontSendNotification);
        auto& field = openField();
        field.setText ("-2", false);

        kittest::clickAt (window, c.position);
        kittest::pumpMessages();

        EXPECT_EQ (knob.isEditingValue(), ! c.commits);
        EXPECT_DOUBLE_EQ (knob.getValue(), c.commits ? -2.0 : 5.0);
        knob.hideValueEditor (false);
    }
}

TEST_F (KnobInWindowOnDesktop, FocusLossCommits)
{
    juce::TextEditor elsewhere;
    window.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (10, 400, 100, 20);

    auto& field = openField();
    field.setText ("3.3", false);
    elsewhere.grabKeyboardFocus();
    kittest::pumpMessages();

    EXPECT_DOUBLE_EQ (knob.getValue(), 3.3);
    EXPECT_FALSE (knob.isEditingValue());
    window.removeChildComponent (&elsewhere);
}

TEST_F (KnobInWindow, ClosedFieldIsDeletedLaterAndLateCallsDoNothing)
{
    juce::Component::SafePointer<juce::TextEditor> field (&openField());
    field->setText ("4", false);

    knob.hideValueEditor (true);
    ASSERT_NE (field.getComponent(), nullptr) << "deleted inside the close";
    EXPECT_FALSE (field->onReturnKey);
    EXPECT_FALSE (field->onEscapeKey);
    EXPECT_FALSE (field->onFocusLost);

    knob.hideValueEditor (true);
    kittest::pumpMessages();

    EXPECT_EQ (field.getComponent(), nullptr);
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0);
}

TEST_F (KnobInWindowOnDesktop, DoubleClickWhileOpenCommitsAndReopensWithTheCommittedValue)
{
    auto& field = openField();
    field.setText ("-9", false);

    const auto onKnob = juce::Point<int> (424, 140);
    kittest::clickAt (window, onKnob);
    kittest::clickAt (window, onKnob);
    kittest::pumpMessages();

    ASSERT_TRUE (knob.isEditingValue());
    EXPECT_DOUBLE_EQ (knob.getValue(), -9.0);
    EXPECT_EQ (knob.getValueEditor()->getText(), "-9");
}

TEST_F (KnobInWindow, DisabledOrParentlessKnobDoesNotOpen)
{
    knob.setEnabled (false);
    doubleClickKnob();
    EXPECT_FALSE (knob.isEditingValue());

    knob.setEnabled (true);
    window.setEnabled (false);
    doubleClickKnob();
    EXPECT_FALSE (knob.isEditingValue());
    window.setEnabled (true);

    VexmoorKnob loose;
    loose.setSize (60, 60);
    loose.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                              juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &loose, &loose, juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_FALSE (loose.isEditingValue());
}

//==============================================================================
namespace
{
    // Stands where a destroyed knob's click listener was, to catch a desktop
    // that still calls it.
    struct ListenerProbe : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++calls; }
        int calls = 0;
    };
}

TEST (KnobDestroyedWhileEditing, LeavesNoListenerAndNoFieldBehind)
{
    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);

    alignas (VexmoorKnob) unsigned char storage[sizeof (VexmoorKnob)];
    auto* knob = new (storage) VexmoorKnob();
    window.addAndMakeVisible (knob);
    knob->setBounds (10, 10, 100, 100);
    knob->setRange (-24.0, 24.0, 0.1);
    knob->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                              juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              knob, knob, juce::Time(), {}, juce::Time(), 2, false));
    ASSERT_TRUE (knob->isEditingValue());

    juce::Component::SafePointer<juce::TextEditor> field (knob->getValueEditor());
    auto* listenerPlace = reinterpret_cast<unsigned char*> (knob->getClickListener());
    knob->~VexmoorKnob();

    auto* probe = new (listenerPlace) ListenerProbe();
    kittest::clickAt (window, { 250, 150 });
    kittest::pumpMessages();

    EXPECT_EQ (probe->calls, 0);
    probe->~ListenerProbe();

    EXPECT_EQ (window.getNumChildComponents(), 0);
    EXPECT_EQ (field.getComponent(), nullptr);
    window.removeFromDesktop();
}
