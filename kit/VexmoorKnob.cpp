#include "VexmoorKnob.h"

#include "VexmoorTheme.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    using namespace VexmoorTheme::knobMeasures;
    namespace palette = VexmoorTheme::palette;

    constexpr float halfPi = 1.5707964f;

    const juce::Colour bodyColour { palette::discFill };
    const juce::Colour rimColour { palette::rim };
    const juce::Colour trackColour { palette::track };
    const juce::Colour textColour { palette::valueText };

    const juce::Colour editorBackgroundColour { palette::discFill };
    const juce::Colour editorTextColour { palette::editorText };
    const juce::Colour editorOutlineColour { palette::editorOutline };
}

VexmoorKnob::VexmoorKnob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (juce::MathConstants<float>::pi * startAngleInPi,
                         juce::MathConstants<float>::pi * endAngleInPi,
                         true);
}

VexmoorKnob::~VexmoorKnob()
{
    // Also takes the open field away, so nothing is left behind in the parent.
    hideValueEditor (false);
}

void VexmoorKnob::setValueTextMaxHeight (float height)
{
    // NaN compares false and so stores the minimum.
    valueFontMaxHeight = height > minimumTextHeight ? height : minimumTextHeight;
    repaint();
}

juce::Colour VexmoorKnob::accentColour() const
{
    return VexmoorTheme::accentColour;
}

juce::String VexmoorKnob::formatValue() const
{
    const auto v = getValue();
    return (v > 0.0 ? "+" : "") + juce::String (v, 1) + " dB";
}

VexmoorKnob::Geometry VexmoorKnob::geometryFor (int width, int height, float valueTextMaxHeight)
{
    const auto w = (float) width;
    const auto h = (float) height;

    Geometry g;
    g.radius = juce::jmin (w, h) * 0.5f - discInset;

    if (! (g.radius >= minimumRadius))
        return g;

    g.drawn = true;
    g.centre = { w * 0.5f, h * 0.5f };
    g.trackThickness = juce::jlimit (minimumTrack, maximumTrack, g.radius * trackPerRadius);
    g.arcRadius = juce::jmax (g.radius - arcInset - g.trackThickness * 0.5f, minimumArcRadius);
    g.thumbDiameter = juce::jlimit (minimumThumb, maximumThumb, g.trackThickness * thumbPerTrack);

    const auto fh = g.radius * textPerRadius;
    g.textHeight = fh < minimumTextHeight ? minimumTextHeight : juce::jmin (valueTextMaxHeight, fh);

    const auto bw = (int) (g.radius * textBoxWidthPerRadius);
    const auto bh = (int) (g.radius * textBoxHeightPerRadius);
    g.textBox = { (int) (g.centre.x - (float) bw * 0.5f), (int) (g.centre.y - (float) bh * 0.5f), bw, bh };
    return g;
}

void VexmoorKnob::paint (juce::Graphics& g)
{
    const auto geo = geometryFor (getWidth(), getHeight(), valueFontMaxHeight);

    if (! geo.drawn)
        return;

    const auto r = geo.radius;
    const auto cx = geo.centre.x;
    const auto cy = geo.centre.y;

    const auto rotary = getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;

    const auto value = juce::jlimit (getMinimum(), getMaximum(), getValue());
    const auto p = (float) valueToProportionOfLength (value);
    const auto valueAngle = start + p * (end - start);

    const auto accent = accentColour();
    const juce::Rectangle<float> disc (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (bodyColour);
    g.fillEllipse (disc);

    g.setColour (rimColour);
    g.drawEllipse (disc, rimThickness);

    const auto t = geo.trackThickness;
    const auto u = geo.arcRadius;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, u, u, 0.0f, start, end, true);
    g.setColour (trackColour);
    g.strokePath (track, stroke);

    // A range through zero grows its arc from zero, so cuts and boosts read apart.
    const auto origin = getMinimum() < 0.0
                            ? start + (float) valueToProportionOfLength (0.0) * (end - start)
                            : start;

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, u, u, 0.0f,
                            juce::jmin (origin, valueAngle), juce::jmax (origin, valueAngle), true);
    g.setColour (accent);
    g.strokePath (valueArc, stroke);

    const auto d = geo.thumbDiameter;
    const auto a = valueAngle - halfPi;
    g.fillEllipse (cx + u * std::cos (a) - d * 0.5f, cy + u * std::sin (a) - d * 0.5f, d, d);

    g.setFont (VexmoorTheme::monoFontOrDefault (geo.textHeight));
    g.setColour (textColour);
    g.drawFittedText (formatValue(), geo.textBox, juce::Justification::centred, 1, textMinimumHorizontalScale);
}

//==============================================================================
juce::String VexmoorKnob::initialEditorText (double value)
{
    const auto whole = std::round (value); // halves away from zero

    if (std::abs (value - whole) < 0.05)
        return juce::String ((juce::int64) whole);

    return juce::String (value, 1);
}

juce::Rectangle<int> VexmoorKnob::valueEditorBoundsFor (juce::Rectangle<int> b)
{
    const auto w = juce::jmax (b.getWidth(), editorMinimumWidth);
    return { b.getX() + b.getWidth() / 2 - w / 2,
             b.getY() + b.getHeight() / 2 - editorHeight / 2,
             w,
             editorHeight };
}

void VexmoorKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* parent = getParentComponent();

    if (editing || ! isEnabled() || parent == nullptr)
        return;

    editing = true;
    valueEditor = new juce::TextEditor();
    auto& field = *valueEditor;

    field.setText (initialEditorText (getValue()), false);
    field.selectAll();
    field.setFont (VexmoorTheme::monoFontOrDefault (editorFontHeight));
    field.setJustification (juce::Justification::centred);

    field.setColour (juce::TextEditor::backgroundColourId, editorBackgroundColour);
    field.setColour (juce::TextEditor::textColourId, editorTextColour);
    field.setColour (juce::TextEditor::outlineColourId, editorOutlineColour);
    field.setColour (juce::TextEditor::focusedOutlineColourId, accentColour());
    field.setColour (juce::TextEditor::highlightColourId, editorOutlineColour);

    // The pre-filled text was inserted in the default look; give it the field's own.
    field.applyFontToAllText (field.getFont());

    field.setBounds (valueEditorBoundsFor (getBoundsInParent()));
    parent->addAndMakeVisible (field);
    field.grabKeyboardFocus();

    clickListener.owner = this;
    clickListener.editor = &field;
    juce::Desktop::getInstance().addGlobalMouseListener (&clickListener);

    const juce::Component::SafePointer<VexmoorKnob> safeThis (this);
    const auto commit = [safeThis]
    {
        if (auto* knob = safeThis.getComponent())
            knob->hideValueEditor (true);
    };

    field.onReturnKey = commit;
    field.onEscapeKey = [safeThis]
    {
        if (auto* knob = safeThis.getComponent())
            knob->hideValueEditor (false);
    };
    field.onFocusLost = commit;
}

void VexmoorKnob::hideValueEditor (bool applyValue)
{
    if (! editing)
        return;

    editing = false;
    juce::Desktop::getInstance().removeGlobalMouseListener (&clickListener);

    auto* field = valueEditor;
    clickListener.owner = nullptr;
    clickListener.editor = nullptr;
    valueEditor = nullptr;

    if (field == nullptr)
        return;

    // Deliveries still on their way (the focus loss the removal causes) find nothing.
    field->onReturnKey = nullptr;
    field->onEscapeKey = nullptr;
    field->onFocusLost = nullptr;

    if (applyValue)
    {
        const auto typed = field->getText().getDoubleValue();

        // A text that reads as not-a-number is no value at all: the knob keeps its own.
        if (! std::isnan (typed))
        {
            const auto value = juce::jlimit (getMinimum(), getMaximum(), typed);

            // One drag around the change, as the slider's own text box does, so an
            // attached parameter reaches the host inside one gesture.
            if (std::not_equal_to<> {} (value, getValue()))
            {
                const juce::Slider::ScopedDragNotification gesture (*this);
                setValue (value, juce::sendNotificationSync);
            }
        }
    }

    if (auto* parent = field->getParentComponent())
        parent->removeChildComponent (field);

    // Often called from inside one of the field's own callbacks, so it dies later.
    // If the call is never delivered, dropping it still deletes the field.
    std::shared_ptr<juce::TextEditor> doomed (field);
    juce::MessageManager::callAsync ([doomed]() mutable { doomed.reset(); });
}

void VexmoorKnob::GlobalClickListener::mouseDown (const juce::MouseEvent& e)
{
    if (owner == nullptr || editor == nullptr)
        return;

    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (c == editor)
            return;

    owner->hideValueEditor (true);
}
