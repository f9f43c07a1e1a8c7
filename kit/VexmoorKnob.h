#pragma once

#include "VexmoorTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's rotary knob: paints its own disc, track, value arc, thumb and dB
// text, and opens an inline value editor on a double-click.
// Message thread, all of it.
class VexmoorKnob : public juce::Slider
{
public:
    VexmoorKnob();
    ~VexmoorKnob() override;

    // Upper bound of the value text's height; never below 10.
    void setValueTextMaxHeight (float height);

    juce::Colour accentColour() const;

    // "+6.0 dB", "0.0 dB", "-12.5 dB".
    juce::String formatValue() const;

    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // Closes the open value editor, committing its text when applyValue is
    // true. Does nothing while it is closed.
    void hideValueEditor (bool applyValue);

    // Commits the open value editor on any mouse-down outside it.
    class GlobalClickListener : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override;

        VexmoorKnob* owner = nullptr;
        juce::TextEditor* editor = nullptr;
    };

    // The open value editor's field, or null.
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor; }
    bool isEditingValue() const noexcept { return editing; }
    float getValueTextMaxHeight() const noexcept { return valueFontMaxHeight; }

    // The listener that the desktop holds while the field is open.
    GlobalClickListener* getClickListener() noexcept { return &clickListener; }

    // The paint's measures for a knob of the given size.
    struct Geometry
    {
        bool drawn = false;        // false when the knob is too small for a disc
        float radius = 0.0f;       // r, of the disc
        juce::Point<float> centre;
        float trackThickness = 0.0f;
        float arcRadius = 0.0f;    // u, of the track and value arcs
        float thumbDiameter = 0.0f;
        float textHeight = 0.0f;
        juce::Rectangle<int> textBox;
    };

    static Geometry geometryFor (int width, int height, float valueTextMaxHeight);

    // The field's bounds in the parent for a knob with these bounds in it.
    static juce::Rectangle<int> valueEditorBoundsFor (juce::Rectangle<int> knobBoundsInParent);

    // The value editor's first text for a value: a whole number when the value
    // is within 0.05 of one, otherwise one decimal.
    static juce::String initialEditorText (double value);

private:
    float valueFontMaxHeight = VexmoorTheme::knobMeasures::defaultMaximumTextHeight;
    bool editing = false;
    juce::TextEditor* valueEditor = nullptr;
    GlobalClickListener clickListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexmoorKnob)
};
