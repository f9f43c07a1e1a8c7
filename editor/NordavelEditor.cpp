#include "NordavelEditor.h"

#include "BinaryData.h"
#include "HelpTexts.h"

#include <functional>

namespace
{
namespace colours
{
namespace palette = VexmoorTheme::palette;

const juce::Colour background { palette::background };
const juce::Colour strip { palette::strip };
const juce::Colour makerTitle { palette::blue };
const juce::Colour dimText { palette::dimText };
const juce::Colour brightText { palette::brightText };
const juce::Colour panelFill { palette::panelFill };
const juce::Colour panelOutline { palette::panelOutline };
const juce::Colour lime { palette::lime };
const juce::Colour caption { palette::caption };
const juce::Colour controlOutline { palette::controlOutline };
const juce::Colour controlFill { palette::controlFill };
const juce::Colour clipLit { palette::red };
const juce::Colour outputBar { palette::violet };
const juce::Colour locked { palette::cyan };
const juce::Colour outOfRange { palette::orange };
const juce::Colour peakWarning { palette::yellow };
} // namespace colours

// Alpha of the inactive look (255 x 0.45 rounds to 115).
constexpr float inactiveAlpha = 0.45f;

// The version the plug-in reports to the host.
const juce::String versionText { JucePlugin_VersionString };

// Help keys of the controls, by component ID.
struct MappedId
{
    const char* componentId;
    const char* helpKey;
};

constexpr MappedId mappedIds[] = {
    { "knobTrim", "trim" },
    { "btnLearn", "learn" },
    { "btnPhase", "phase" },
    { "meterIn", "meterIn" },
    { "meterOut", "meterOut" },
};

const char* helpKeyOfId (const juce::String& id)
{
    for (const auto& m : mappedIds)
        if (id == m.componentId)
            return m.helpKey;

    return nullptr;
}

struct Panel
{
    const char* title;
    juce::Rectangle<int> area;
};

const Panel panels[] = {
    { "LEVEL", { 12, 88, 300, 380 } },
    { "TRIM", { 324, 88, 200, 380 } },
    { "TARGET", { 536, 88, 172, 184 } },
    { "MATCH", { 536, 284, 172, 184 } },
};

constexpr float scaleValues[] = { 3.0f, 0.0f, -3.0f, -6.0f, -10.0f, -20.0f };

const juce::Rectangle<int> clipLightIn { 48, 113, 56, 6 };
const juce::Rectangle<int> clipLightOut { 208, 113, 56, 6 };

const juce::Rectangle<int> badges[] = { { 656, 94, 40, 16 }, { 656, 290, 40, 16 } };

const juce::Rectangle<float> placeholderBars[] = {
    { 548.0f, 118.0f, 148.0f, 26.0f },
    { 548.0f, 316.0f, 148.0f, 28.0f },
    { 548.0f, 356.0f, 148.0f, 26.0f },
    { 548.0f, 396.0f, 148.0f, 40.0f },
};

const juce::Rectangle<float> placeholderCircle { 588.0f, 162.0f, 68.0f, 68.0f };

// Outlines are stroked half a pixel inside the filled shape.
juce::Rectangle<float> outlineOf (juce::Rectangle<int> r)
{
    return r.toFloat().reduced (0.5f);
}

bool isInside (int v, int lo, int hi)
{
    return lo <= v && v <= hi;
}

juce::String oneDecimal (double v)
{
    return juce::String (v, 1);
}

struct StatusText
{
    juce::String line1;
    juce::Colour colour;
    juce::String line2;
};

} // namespace

const juce::Rectangle<int> NordavelEditor::levelPanelArea { 12, 88, 300, 380 };

//==============================================================================
juce::String formatVu (float levelVu)
{
    if (levelVu <= -60.0f)
        return "-- VU";

    return juce::String (levelVu > 0.0f ? "+" : "") + oneDecimal ((double) levelVu) + " VU";
}

juce::String formatDb (float db)
{
    return juce::String (db >= 0.0f ? "+" : "") + oneDecimal ((double) db) + " dB";
}

juce::String formatDbfs (double dbfs)
{
    return juce::String (dbfs >= 0.0 ? "+" : "") + oneDecimal (dbfs) + " dBFS";
}

//==============================================================================
NordavelEditor::PanelButton::PanelButton (const juce::String& buttonText, bool shouldBeBold)
    : juce::Button (buttonText), bold (shouldBeBold)
{
}

void NordavelEditor::PanelButton::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;

    lit = shouldBeLit;
    repaint();
}

void NordavelEditor::PanelButton::setFontHeight (float height)
{
    // A NaN on either side compares unequal, so it counts as a change.
    if (std::equal_to<> {} (height, fontHeight))
        return;

    fontHeight = height;
    repaint();
}

void NordavelEditor::PanelButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> frame { 0.75f, 0.75f, juce::jmax (0.0f, w - 1.5f), juce::jmax (0.0f, h - 1.5f) };
    constexpr float corner = 4.0f;
    constexpr float activeMix = 0.22f;

    juce::Colour textColour;

    if (! isEnabled())
    {
        g.setColour (colours::controlFill.withMultipliedAlpha (inactiveAlpha));
        g.fillRoundedRectangle (frame, corner);
        g.setColour (colours::controlOutline.withMultipliedAlpha (inactiveAlpha));
        g.drawRoundedRectangle (frame, corner, 1.0f);
        textColour = colours::dimText.withMultipliedAlpha (0.6f);
    }
    else
    {
        const bool active = lit || getToggleState();

        g.setColour (active ? colours::controlFill.interpolatedWith (accent, activeMix) : colours::controlFill);
        g.fillRoundedRectangle (frame, corner);

        if (active)
        {
            g.setColour (accent);
            g.drawRoundedRectangle (frame, corner, 1.5f);
        }
        else
        {
            g.setColour (highlighted ? colours::dimText : colours::controlOutline);
            g.drawRoundedRectangle (frame, corner, 1.0f);
        }

        textColour = colours::brightText;
    }

    g.setFont (bold ? VexmoorTheme::boldFont (fontHeight) : VexmoorTheme::regularFont (fontHeight));
    g.setColour (textColour);
    g.drawText (getButtonText(), juce::Rectangle<float> { 0.0f, 0.0f, w, h }, juce::Justification::centred, true);
}

//==============================================================================
NordavelEditor::NordavelEditor (NordavelProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow), nordavelProcessor (processorToShow)
{
    icon = juce::Drawable::createFromImageData (BinaryData::nordavel_icon_svg,
                                                (size_t) BinaryData::nordavel_icon_svgSize);

    trimKnob.setComponentID ("knobTrim");
    trimKnob.setValueTextMaxHeight (20.0f);
    addAndMakeVisible (trimKnob);

    // Holds nothing, leaving the knob unbound, when the tree has no "trim".
    trimAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (nordavelProcessor.parameters,
                                                                                             "trim", trimKnob);

    learnButton.setComponentID ("btnLearn");
    learnButton.onClick = [this] { onLearnClicked(); };
    addAndMakeVisible (learnButton);
    learnButton.setFontHeight (17.0f);

    phaseButton.setComponentID ("btnPhase");
    phaseButton.setClickingTogglesState (true);
    addAndMakeVisible (phaseButton);

    phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (nordavelProcessor.parameters,
                                                                                              "phase", phaseButton);

    for (auto* line : { &statusLine1, &statusLine2 })
    {
        line->setJustificationType (juce::Justification::centred);
        line->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*line);
    }

    statusLine1.setComponentID ("learnStatusLine1");
    statusLine1.setFont (VexmoorTheme::regularFont (16.0f));
    statusLine1.setColour (juce::Label::textColourId, colours::dimText);

    statusLine2.setComponentID ("learnStatusLine2");
    statusLine2.setFont (VexmoorTheme::monoFont (11.0f));
    statusLine2.setColour (juce::Label::textColourId, colours::brightText);

    meterIn.setComponentID ("meterIn");
    meterOut.setComponentID ("meterOut");
    addAndMakeVisible (meterIn);
    addAndMakeVisible (meterOut);

    infoBar.setComponentID ("infoBar");
    infoBar.setFont (VexmoorTheme::regularFont (13.5f));
    addAndMakeVisible (infoBar);

    // Hover over any nested child, present or later (the knob's value
    // editor), reaches the help routing too.
    addMouseListener (this, true);

    setSize (windowWidth, windowHeight);
    setResizable (false, false);

    // Show the processor's state before the first tick.
    timerCallback();
    startTimer (tickMs);
}

NordavelEditor::~NordavelEditor()
{
    stopTimer();
    removeMouseListener (this);
}

void NordavelEditor::resized()
{
    trimKnob.setBounds (354, 118, 140, 140);
    learnButton.setBounds (344, 292, 160, 40);
    phaseButton.setBounds (384, 408, 80, 28);
    statusLine1.setBounds (344, 338, 160, 20);
    statusLine2.setBounds (344, 358, 160, 20);
    meterIn.setBounds (48, 124, 56, 280);
    meterOut.setBounds (208, 124, 56, 280);
    infoBar.setBounds (0, 44, 720, 36);
}

//==============================================================================
void NordavelEditor::mouseMove (const juce::MouseEvent& e)
{
    helpKeyAt (e.getEventRelativeTo (this).getPosition(), e.eventComponent);
}

void NordavelEditor::mouseEnter (const juce::MouseEvent& e)
{
    helpKeyAt (e.getEventRelativeTo (this).getPosition(), e.eventComponent);
}

void NordavelEditor::mouseExit (const juce::MouseEvent& e)
{
    // Moving between components of the window: the next mouseEnter decides.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    infoBar.setKey ({});
}

void NordavelEditor::helpKeyAt (juce::Point<int> position, juce::Component* eventComponent)
{
    juce::String key;

    // The nearest mapped component wins; the editor's own ID is never asked.
    for (auto* c = eventComponent; c != nullptr && c != this && key.isEmpty(); c = c->getParentComponent())
        if (auto* helpKey = helpKeyOfId (c->getComponentID()))
            key = helpKey;

    if (key.isEmpty())
    {
        const auto x = position.x;
        const auto y = position.y;

        // The clip lights, grown by 2 pixels on every side.
        const bool overClip = isInside (y, 111, 120) && (isInside (x, 46, 105) || isInside (x, 206, 265));
        // The TARGET and MATCH panels, not the gap between them.
        const bool overKov = isInside (x, 536, 707) && (isInside (y, 88, 271) || isInside (y, 284, 467));

        if (overClip)
            key = "clip";
        else if (overKov)
            key = "kov";
    }

    if (key != infoBar.getKey())
        infoBar.setKey (key);
}

//==============================================================================
void NordavelEditor::timerCallback()
{
    meterOut.setBarColour (colours::outputBar);
    meterIn.setShowTargetLine (true);
    meterOut.setShowTargetLine (true);

    inLevelVu = nordavelProcessor.inputLevelVu.load (std::memory_order_relaxed);
    outLevelVu = nordavelProcessor.outputLevelVu.load (std::memory_order_relaxed);
    meterIn.setLevel (inLevelVu);
    meterOut.setLevel (outLevelVu);
    clipIn = nordavelProcessor.inputClip.load (std::memory_order_relaxed);
    clipOut = nordavelProcessor.outputClip.load (std::memory_order_relaxed);

    const auto state = nordavelProcessor.getLearnState();

    if (state == Learning && lastLearnState != Learning)
        learnStartMs = juce::Time::getMillisecondCounterHiRes();

    lastLearnState = state;

    // Only loads under the lock: the audio thread skips its learn work while
    // we hold it.
    float trimDb;
    double peakDbfs;
    double displayLevel;
    {
        const juce::SpinLock::ScopedLockType lock (nordavelProcessor.learnLock);
        trimDb = nordavelProcessor.learnResult.trimDb;
        peakDbfs = nordavelProcessor.learnResult.peakDbfs;
        displayLevel = nordavelProcessor.learnResult.displayLevel;
    }

    learnButton.setLit (state == Learning);

    StatusText status;

    switch (state)
    {
        case Learning:
        {
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - learnStartMs) / 1000.0;
            status = { "LEARNING", colours::lime, oneDecimal (seconds) + " s" };
            break;
        }
        case Locked:
            status = { "LOCKED", colours::locked, formatVu ((float) displayLevel) };
            break;
        case OutOfRange:
            status = { "OUT OF RANGE", colours::outOfRange, "Stopped at " + formatDb (trimDb) };
            break;
        case NoSignal:
            status = { "NO SIGNAL", colours::clipLit, "Trim unchanged" };
            break;
        case PeakWarning:
            status = { "PEAK WARNING", colours::peakWarning, formatDbfs ((double) trimDb + peakDbfs) };
            break;
        case Idle:
        default:
            status = { "PLAY, THEN LEARN", colours::dimText, {} };
            break;
    }

    statusLine1.setText (status.line1, juce::dontSendNotification);
    statusLine1.setColour (juce::Label::textColourId, status.colour);

    statusLine2.setText (status.line2, juce::dontSendNotification);
    statusLine2.setFont (VexmoorTheme::monoFont (11.0f));
    statusLine2.setColour (juce::Label::textColourId, colours::brightText);

    repaint (levelPanelArea.getIntersection (getLocalBounds()));
}

void NordavelEditor::onLearnClicked()
{
    nordavelProcessor.toggleLearn();

    // Counts a new learn from the click, even when no tick saw the last one end.
    if (nordavelProcessor.getLearnState() == Learning)
        learnStartMs = juce::Time::getMillisecondCounterHiRes();

    timerCallback();
}

//==============================================================================
InfoBar::TextSources NordavelEditor::makeHelpTextSources()
{
    InfoBar::TextSources sources;
    sources.textForKey = [] (const juce::String& key) { return helpTextForKey (key); };
    sources.defaultText = [] { return localisedText (defaultHelpText.japanese, defaultHelpText.english); };
    sources.disabledText = [] { return juce::String(); };
    return sources;
}

//==============================================================================
float NordavelEditor::meterY (float vu)
{
    constexpr float topVu = 3.0f;
    constexpr float spanVu = 23.0f;
    constexpr float meterTop = 124.0f;
    constexpr float meterHeight = 280.0f;

    return (topVu - vu) / spanVu * meterHeight + meterTop;
}

void NordavelEditor::paint (juce::Graphics& g)
{
    g.fillAll (colours::background);

    g.setColour (colours::strip);
    g.fillRect (juce::Rectangle<int> { 0, 44, 720, 36 });

    if (icon != nullptr)
        icon->drawWithin (g, { 12.0f, 2.0f, 40.0f, 40.0f }, juce::RectanglePlacement::centred, 1.0f);

    g.setFont (VexmoorTheme::monoFont (11.0f));
    g.setColour (colours::makerTitle);
    g.drawSingleLineText ("VEXMOOR OSTREL", 60, 14, juce::Justification::left);

    g.setFont (VexmoorTheme::monoFont (10.5f));
    g.setColour (colours::dimText);
    g.drawSingleLineText ("v" + versionText, 172, 14, juce::Justification::left);

    g.setFont (VexmoorTheme::boldFont (20.0f));
    g.setColour (colours::brightText);
    g.drawSingleLineText ("NORDAVEL", 60, 38, juce::Justification::left);

    for (const auto& panel : panels)
    {
        constexpr float corner = 6.0f;

        g.setColour (colours::panelFill);
        g.fillRoundedRectangle (panel.area.toFloat(), corner);
        g.setColour (colours::panelOutline);
        g.drawRoundedRectangle (outlineOf (panel.area), corner, 1.0f);
        g.setColour (colours::lime);
        g.setFont (VexmoorTheme::regularFont (11.0f));
        g.drawSingleLineText (panel.title, panel.area.getX() + 12, panel.area.getY() + 18, juce::Justification::left);
    }

    g.setColour (colours::caption);
    g.setFont (VexmoorTheme::regularFont (16.0f));
    g.drawText ("TRIM", juce::Rectangle<float> { 354.0f, 262.0f, 140.0f, 20.0f }, juce::Justification::centred, true);

    for (const auto v : scaleValues)
    {
        const auto y = meterY (v);
        const bool zero = std::equal_to<> {} (v, 0.0f);
        const float thickness = zero ? 2.0f : 1.0f;

        g.setColour (zero ? colours::lime : colours::controlOutline);
        g.drawLine ({ 112.0f, y, 120.0f, y }, thickness);
        g.drawLine ({ 192.0f, y, 200.0f, y }, thickness);

        g.setColour (zero ? colours::lime : colours::dimText);
        g.setFont (VexmoorTheme::monoFont (zero ? 11.0f : 10.0f));

        const auto label = (v > 0.0f ? "+" : "") + juce::String ((int) v);
        g.drawText (label, juce::Rectangle<float> { 112.0f, y - 7.0f, 88.0f, 14.0f }, juce::Justification::centred,
                    true);
    }

    for (const auto& [light, lit] : { std::pair { clipLightIn, clipIn }, std::pair { clipLightOut, clipOut } })
    {
        constexpr float corner = 2.0f;

        g.setColour (lit ? colours::clipLit : colours::controlFill);
        g.fillRoundedRectangle (light.toFloat(), corner);

        if (! lit)
        {
            g.setColour (colours::controlOutline);
            g.drawRoundedRectangle (outlineOf (light), corner, 1.0f);
        }
    }

    drawReadout (g, { 40, 412, 72, 44 }, "IN", formatVu (inLevelVu));
    drawReadout (g, { 200, 412, 72, 44 }, "OUT", formatVu (outLevelVu));

    g.setColour (colours::dimText);
    g.setFont (VexmoorTheme::monoFont (10.0f));
    g.drawText ("0 VU =", juce::Rectangle<float> { 112.0f, 412.0f, 88.0f, 22.0f }, juce::Justification::centred, true);
    g.drawText ("-18 dBFS", juce::Rectangle<float> { 112.0f, 434.0f, 88.0f, 22.0f }, juce::Justification::centred,
                true);

    for (const auto& badge : badges)
    {
        g.setColour (colours::lime);
        g.drawRoundedRectangle (outlineOf (badge), 3.0f, 1.0f);
        // Falls back to the "JetBrains Mono" family when the typeface is missing.
        g.setFont (VexmoorTheme::monoFont (10.0f));
        g.drawText ("KOV", badge.toFloat(), juce::Justification::centred, true);
    }

    const auto placeholderFill = colours::controlFill.withMultipliedAlpha (inactiveAlpha);
    const auto placeholderOutline = colours::controlOutline.withMultipliedAlpha (inactiveAlpha);

    for (const auto& bar : placeholderBars)
    {
        constexpr float corner = 4.0f;

        g.setColour (placeholderFill);
        g.fillRoundedRectangle (bar, corner);
        g.setColour (placeholderOutline);
        g.drawRoundedRectangle (bar.reduced (0.5f), corner, 1.0f);
    }

    g.setColour (placeholderFill);
    g.fillEllipse (placeholderCircle);
    g.setColour (placeholderOutline);
    g.drawEllipse (placeholderCircle, 1.0f);
}

void NordavelEditor::drawReadout (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption,
                                  const juce::String& value)
{
    const auto top = area.removeFromTop (area.getHeight() / 2);

    g.setColour (colours::caption);
    g.setFont (VexmoorTheme::regularFont (16.0f));
    g.drawText (caption, top.toFloat(), juce::Justification::centred, true);

    g.setColour (colours::brightText);
    g.setFont (VexmoorTheme::monoFont (11.0f));
    g.drawText (value, area.toFloat(), juce::Justification::centred, true);
}
