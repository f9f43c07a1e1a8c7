#pragma once

#include "InfoBar.h"
#include "LevelMeter.h"
#include "NordavelProcessor.h"
#include "VexmoorKnob.h"
#include "VexmoorTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Value texts of the window: one decimal, with a sign rule of their own.
// "-- VU" at or below -60; "+" only above 0.
juce::String formatVu (float levelVu);
// "+" at 0 and above.
juce::String formatDb (float db);
juce::String formatDbfs (double dbfs);

// The plug-in window: a fixed 720 x 480 panel with the trim knob, LEARN and
// polarity buttons, the learn status, the two meters and the help strip.
// Message thread, all of it.
class NordavelEditor final : public juce::AudioProcessorEditor,
                             public juce::Timer
{
public:
    // The look of the LEARN and polarity buttons: a rounded frame that lights
    // in the accent colour while lit or toggled on.
    class PanelButton final : public juce::Button
    {
    public:
        PanelButton (const juce::String& buttonText, bool shouldBeBold);

        // Both repaint only on a change.
        void setLit (bool shouldBeLit);
        void setFontHeight (float height);

        bool isLit() const noexcept { return lit; }
        bool isBold() const noexcept { return bold; }
        float getFontHeight() const noexcept { return fontHeight; }
        juce::Colour getAccent() const noexcept { return accent; }

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        bool lit = false;
        bool bold;
        float fontHeight = 12.0f;
        juce::Colour accent { VexmoorTheme::palette::lime };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
    };

    explicit NordavelEditor (NordavelProcessor& processorToShow);
    ~NordavelEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One status update: levels, meters, learn state and result, the LEARN
    // light and the two status lines; then the LEVEL panel is repainted.
    void timerCallback() override;

    // The LEARN button's action: starts or finishes a learn and shows the
    // outcome within the click.
    void onLearnClicked();

    static InfoBar::TextSources makeHelpTextSources();

    // Window y of a level on the meter scale (+3 VU at 124, -20 VU at 404).
    static float meterY (float vu);

    static constexpr int windowWidth = 720;
    static constexpr int windowHeight = 480;
    static constexpr int tickMs = 33;
    static const juce::Rectangle<int> levelPanelArea;

private:
    friend struct NordavelEditorTestAccess;

    void helpKeyAt (juce::Point<int> position, juce::Component* eventComponent);
    void drawReadout (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption,
                      const juce::String& value);

    NordavelProcessor& nordavelProcessor;   // the framework base has a member named processor
    VexmoorTheme::TypefaceLoader typefaceLoader;
    std::unique_ptr<juce::Drawable> icon;
    VexmoorKnob trimKnob;
    PanelButton learnButton { "LEARN", true };
    PanelButton phaseButton { juce::String::fromUTF8 ("\xc3\x98"), false };
    juce::Label statusLine1;
    juce::Label statusLine2;
    nordavel::LevelMeter meterIn;
    nordavel::LevelMeter meterOut;
    InfoBar infoBar { makeHelpTextSources() };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> trimAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> phaseAttachment;
    double learnStartMs = 0.0;
    int lastLearnState = Idle;
    float inLevelVu = -100.0f;
    float outLevelVu = -100.0f;
    bool clipIn = false;
    bool clipOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NordavelEditor)
};
