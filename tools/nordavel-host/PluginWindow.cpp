#include "PluginWindow.h"

#include "FontAdapter.h"
#include "HostFonts.h"
#include "ScreenAccess.h"

#include <map>

namespace nordavelhost
{

namespace
{

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

enum class Face { regular, mono };

// How the window draws a text: its labels draw their text fitted into the
// bounds less the label's border; the info bar draws it fitted, left-aligned
// after its dot, up to four lines.
struct TextStyle
{
    Face face;
    float height;
    bool isLabel;
};

// The window's fixed layout (720 x 480), in window coordinates.
struct Place
{
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> textArea;   // within bounds: where the text is drawn
    TextStyle style;
};

const std::map<juce::String, Place>& places()
{
    static const std::map<juce::String, Place> table {
        { "knobTrim",         { { 354, 118, 140, 140 }, {}, {} } },
        { "btnLearn",         { { 344, 292, 160, 40 },  {}, {} } },
        { "btnPhase",         { { 384, 408, 80, 28 },   {}, {} } },
        { "meterIn",          { { 48, 124, 56, 280 },   {}, {} } },
        { "meterOut",         { { 208, 124, 56, 280 },  {}, {} } },
        { "learnStatusLine1", { { 344, 338, 160, 20 },  { 0, 0, 160, 20 }, { Face::regular, 16.0f, true } } },
        { "learnStatusLine2", { { 344, 358, 160, 20 },  { 0, 0, 160, 20 }, { Face::mono, 11.0f, true } } },
        { "infoBar",          { { 0, 44, 720, 36 },     { 32, 4, 674, 28 }, { Face::regular, 13.5f, false } } },
    };
    return table;
}

juce::Font fontFor (const TextStyle& style)
{
    static const auto regular = juce::Typeface::createSystemTypefaceFor (HostFonts::NotoSansJPSubset_ttf,
                                                                          (size_t) HostFonts::NotoSansJPSubset_ttfSize);
    static const auto mono = juce::Typeface::createSystemTypefaceFor (HostFonts::JetBrainsMonoRegular_ttf,
                                                                       (size_t) HostFonts::JetBrainsMonoRegular_ttfSize);
    return VexmoorTheme::detail::makeFont (style.face == Face::mono ? mono : regular, style.height);
}

// The text white on black, drawn as the window draws it, over the place's text area.
juce::Image drawText (const Place& place, const juce::String& text)
{
    const auto area = place.textArea;
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);

    if (place.style.isLabel)
    {
        juce::Label label;
        label.setBounds (0, 0, area.getWidth(), area.getHeight());
        label.setJustificationType (juce::Justification::centred);
        label.setFont (fontFor (place.style));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setText (text, juce::dontSendNotification);
        label.paintEntireComponent (g, false);
    }
    else
    {
        g.setColour (juce::Colours::white);
        g.setFont (fontFor (place.style));
        g.drawFittedText (text, image.getBounds(), juce::Justification::centredLeft, 4, 0.0f);
    }

    return image;
}

int channelDistance (std::uint32_t a, std::uint32_t b)
{
    int d = 0;

    for (int shift : { 0, 8, 16 })
        d = juce::jmax (d, std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)));

    return d;
}

// Each pixel's distance from the background (the commonest colour), 0..255.
std::vector<float> distances (const std::vector<std::uint32_t>& argb)
{
    std::map<std::uint32_t, int> counts;

    for (auto p : argb)
        ++counts[p];

    std::uint32_t background = 0;
    int most = -1;

    for (auto& [colour, n] : counts)
        if (n > most)
        {
            background = colour;
            most = n;
        }

    std::vector<float> result;

    for (auto p : argb)
        result.push_back ((float) channelDistance (p, background));

    return result;
}

} // namespace

PluginWindow::~PluginWindow()
{
    close();
}

bool PluginWindow::open (juce::AudioPluginInstance& instance, juce::String& error)
{
    editor.reset (instance.createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "the plug-in gave no editor";
        return false;
    }

    editor->setTopLeftPosition (520, 500);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (false);

    // The plug-in's view appears once the host's run loop has served it: wait
    // for the window to show more than one colour.
    for (int waited = 0; waited < 5000; waited += 100)
    {
        pump (100);
        std::vector<std::uint32_t> pixels;
        std::string message;

        if (grabPixels (editor->getWindowHandle(), 0, 0, editor->getWidth(), editor->getHeight(), pixels, message))
        {
            const auto first = pixels.empty() ? 0u : pixels.front();

            if (std::any_of (pixels.begin(), pixels.end(), [first] (auto p) { return p != first; }))
            {
                pump (200);
                return true;
            }
        }
    }

    error = "the plug-in's window stays empty";
    return false;
}

void PluginWindow::close()
{
    if (editor != nullptr)
    {
        editor.reset();
        pump (50);
    }
}

bool PluginWindow::isKnownPlace (const juce::String& id)
{
    return places().count (id) != 0;
}

bool PluginWindow::toPhysical (juce::Point<int> logical, juce::Point<int>& physical, juce::String& error) const
{
    const auto width = physicalWidth (editor->getWindowHandle());

    if (width <= 0 || editor->getWidth() <= 0)
    {
        error = "the host's window has no size";
        return false;
    }

    const auto scale = (double) width / (double) editor->getWidth();
    physical = { juce::roundToInt (logical.x * scale), juce::roundToInt (logical.y * scale) };
    return true;
}

bool PluginWindow::click (const juce::String& id, juce::String& error)
{
    juce::Point<int> at;

    if (! isKnownPlace (id) || ! toPhysical (places().at (id).bounds.getCentre(), at, error))
        return false;

    std::string message;

    if (clickPointer (editor->getWindowHandle(), at.x, at.y, pump, message))
        return true;

    error = message;
    return false;
}

bool PluginWindow::hover (const juce::String& id, juce::String& error)
{
    juce::Point<int> at;

    if (! isKnownPlace (id) || ! toPhysical (places().at (id).bounds.getCentre(), at, error))
        return false;

    std::string message;

    if (movePointer (editor->getWindowHandle(), at.x, at.y, pump, message))
        return true;

    error = message;
    return false;
}

bool PluginWindow::shows (const juce::String& id, const juce::String& text, int& mismatchedPixels, juce::String& error)
{
    if (! isKnownPlace (id) || places().at (id).textArea.isEmpty())
    {
        error = "no text place \"" + id + "\"";
        return false;
    }

    if (physicalWidth (editor->getWindowHandle()) != editor->getWidth())
    {
        error = "the window is scaled; texts are read at scale 1 only";
        return false;
    }

    const auto& place = places().at (id);
    const auto area = place.textArea + place.bounds.getPosition();
    std::vector<std::uint32_t> screen;
    std::string message;

    exposeWindow (editor->getWindowHandle());
    pump (150);

    if (! grabPixels (editor->getWindowHandle(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), screen, message))
    {
        error = message;
        return false;
    }

    const auto drawn = drawText (place, text);

    const juce::Image::BitmapData bits (drawn, juce::Image::BitmapData::readOnly);
    std::vector<std::uint32_t> expected;

    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            expected.push_back (bits.getPixelColour (x, y).getARGB());

    // The window's ink is the drawn coverage times the text's contrast with
    // the panel: fit that contrast, so neither colour matters.
    const auto seen = distances (screen);
    auto wanted = distances (expected);

    for (auto& w : wanted)
        w /= 255.0f;

    double crossSum = 0, squareSum = 0;

    for (size_t i = 0; i < seen.size(); ++i)
    {
        crossSum += (double) seen[i] * wanted[i];
        squareSum += (double) wanted[i] * wanted[i];
    }

    const auto contrast = (float) juce::jmax (16.0, squareSum > 0 ? crossSum / squareSum : 255.0);
    int mismatched = 0, inked = 0;

    for (size_t i = 0; i < seen.size(); ++i)
    {
        mismatched += std::abs (seen[i] / contrast - wanted[i]) > 0.3f ? 1 : 0;
        inked += wanted[i] > 0.3f ? 1 : 0;
    }

    mismatchedPixels = mismatched;

    // Equal drawing code gives equal pixels; the slack covers rounding in
    // the blending of a coloured text on a coloured panel.
    return mismatched <= juce::jmax (2, inked / 50);
}

} // namespace nordavelhost
