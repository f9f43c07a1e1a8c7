#include "EditorTestSupport.h"
#include "HelpTexts.h"

#include <cstdlib>
#include <functional>
#include <map>

// The whole window, compared pixel by pixel with a checked-in reference
// picture after a scripted state: idle, learning with levels, and each
// outcome of a learn. ctest runs these once with a Japanese and once with an
// English display language (tests.cmake); each language has its pictures.
//
// The pictures live in tests/editor/pictures/juce<major version>/, one set per
// framework, as the frameworks draw text and curves a little differently.
// To make them anew on purpose (after a change of the look that is meant),
// run tools/update-window-pictures.sh, or run the test program with
// NORDAVEL_UPDATE_PICTURES=1 in each display language: it then writes the
// pictures instead of comparing them. Review the new pictures before
// committing them.
//
// A failing comparison writes the picture drawn and a difference image (the
// reference dimmed, differing pixels in red, faintly differing ones in
// yellow) into the build tree and names the areas of the window that differ.

using namespace nordavel::test;

namespace
{
// Differences the renderer's antialiasing may round one way or the other: at
// most 2 levels per channel, on at most 32 pixels. Any larger difference
// anywhere, or a faint one over a wider area (a colour off by one level on
// a whole shape), fails.
constexpr int faintChannelDifference = 2;
constexpr int faintPixelBudget = 32;

// Areas of the window, the small ones first: a differing pixel is counted for
// the first area holding it.
const std::pair<const char*, juce::Rectangle<int>> windowAreas[] = {
    { "header icon", { 12, 2, 40, 40 } },
    { "header texts", { 52, 0, 668, 44 } },
    { "information bar", { 0, 44, 720, 36 } },
    { "input clip light", { 46, 111, 60, 10 } },
    { "output clip light", { 206, 111, 60, 10 } },
    { "input meter", { 48, 124, 56, 280 } },
    { "output meter", { 208, 124, 56, 280 } },
    { "meter scale", { 105, 116, 102, 295 } },
    { "IN readout", { 40, 412, 72, 44 } },
    { "OUT readout", { 200, 412, 72, 44 } },
    { "legend", { 112, 412, 88, 44 } },
    { "LEVEL panel title", { 12, 88, 300, 26 } },
    { "LEVEL panel", { 12, 88, 300, 380 } },
    { "trim knob", { 354, 118, 140, 140 } },
    { "knob caption", { 354, 262, 140, 20 } },
    { "LEARN button", { 344, 292, 160, 40 } },
    { "status line 1", { 344, 338, 160, 20 } },
    { "status line 2", { 344, 358, 160, 20 } },
    { "polarity button", { 384, 408, 80, 28 } },
    { "TRIM panel title", { 324, 88, 200, 26 } },
    { "TRIM panel", { 324, 88, 200, 380 } },
    { "TARGET badge", { 656, 94, 40, 16 } },
    { "MATCH badge", { 656, 290, 40, 16 } },
    { "TARGET panel title", { 536, 88, 172, 26 } },
    { "MATCH panel title", { 536, 284, 172, 26 } },
    { "TARGET panel", { 536, 88, 172, 184 } },
    { "MATCH panel", { 536, 284, 172, 184 } },
    { "background", { 0, 0, 720, 480 } },
};

const char* areaOf (int x, int y)
{
    for (const auto& [name, area] : windowAreas)
        if (area.contains (x, y))
            return name;

    return "outside the window";
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

juce::File pictureDirectory()
{
    return juce::File (NORDAVEL_PICTURE_DIR).getChildFile ("juce" + juce::String (JUCE_MAJOR_VERSION));
}

juce::File differenceDirectory()
{
    return juce::File (NORDAVEL_PICTURE_DIFFERENCE_DIR);
}

bool updatingPictures()
{
    const auto* v = std::getenv ("NORDAVEL_UPDATE_PICTURES");
    return v != nullptr && juce::String (v).trim() == "1";
}

juce::String languageName()
{
    return displayLanguage() == HelpLanguage::japanese ? "ja" : "en";
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
}

juce::Image readPng (const juce::File& file)
{
    return file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
}

// The comparison, as a message for the failure; empty when the pictures match.
juce::String compareWithReference (const juce::Image& drawn, const juce::String& name)
{
    const auto referenceFile = pictureDirectory().getChildFile (name + ".png");

    if (updatingPictures())
    {
        writePng (drawn, referenceFile);
        return {};
    }

    const auto reference = readPng (referenceFile);

    if (! reference.isValid())
        return "no reference picture " + referenceFile.getFullPathName()
               + " (tools/update-window-pictures.sh makes one)";

    if (reference.getBounds() != drawn.getBounds())
        return "the window is " + drawn.getBounds().toString() + ", the reference picture "
               + reference.getBounds().toString();

    const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);

    juce::Image difference (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true, juce::SoftwareImageType());
    std::map<juce::String, int> strongByArea;
    int strong = 0, faint = 0;
    juce::Rectangle<int> bounds;

    for (int y = 0; y < drawn.getHeight(); ++y)
    {
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto pb = b.getPixelColour (x, y);
            const auto d = channelDifference (a.getPixelColour (x, y), pb);
            auto shown = pb.darker (1.5f);

            if (d > faintChannelDifference)
            {
                ++strong;
                ++strongByArea[areaOf (x, y)];
                shown = juce::Colours::red;
            }
            else if (d > 0)
            {
                ++faint;
                ++strongByArea[juce::String (areaOf (x, y)) + " (faintly)"];
                shown = juce::Colours::yellow;
            }

            if (d > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

            difference.setPixelAt (x, y, shown);
        }
    }

    if (strong == 0 && faint <= faintPixelBudget)
        return {};

    const auto out = differenceDirectory().getChildFile ("juce" + juce::String (JUCE_MAJOR_VERSION));
    writePng (drawn, out.getChildFile (name + "-drawn.png"));
    writePng (difference, out.getChildFile (name + "-difference.png"));

    juce::String areas;

    for (const auto& [area, count] : strongByArea)
        areas << "\n    " << area << ": " << count << " pixels";

    return "the window's picture differs from " + referenceFile.getFullPathName() + ": " + juce::String (strong)
           + " pixels by more than " + juce::String (faintChannelDifference) + " levels, " + juce::String (faint)
           + " by less (allowed: " + juce::String (faintPixelBudget) + "), within " + bounds.toString()
           + "; by area:" + areas + "\n  picture drawn and difference image in " + out.getFullPathName();
}

// Feeds a 1 kHz sine (peak in dBFS) on both channels; optionally one spike.
void play (NordavelProcessor& p, double seconds, double peakDbfs, float spike = 0.0f)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    juce::AudioBuffer<float> b (2, block);
    juce::MidiBuffer midi;
    const int blocks = (int) std::lround (seconds * rate / block);

    for (int n = 0; n < blocks; ++n)
    {
        if (peakDbfs <= -200.0)
            b.clear();
        else
            fillSine (b, 1000.0, dbToGain (peakDbfs), rate, (int64_t) n * block);

        if (n == 0 && spike > 0.0f)
            b.setSample (0, 7, spike);

        p.processBlock (b, midi);
    }
}

void setParameter (NordavelProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A learn through the LEARN button over a programme, finished by the button.
void learn (OpenEditor& open, double peakDbfs, float spike = 0.0f)
{
    open.editor->onLearnClicked();
    play (open.processor, 2.0, peakDbfs, spike);
    open.editor->onLearnClicked();
}

struct Scene
{
    const char* name;
    std::function<void (OpenEditor&)> script;
};

const Scene scenes[] = {
    { "idle", [] (OpenEditor&) {} },
    { "learning",
      [] (OpenEditor& open)
      {
          // A learn running for 12.3 s over a -12 dBFS tone trimmed by -2.5 dB,
          // polarity inverted, with a hot burst that lights the input clip
          // light only.
          setParameter (open.processor, "trim", -2.5f);
          setParameter (open.processor, "phase", 1.0f);
          open.editor->onLearnClicked();
          play (open.processor, 3.0, -12.0);
          play (open.processor, 0.05, -0.1);
          play (open.processor, 0.5, -12.0);
          // Started 12.251 s ago: the line reads "12.3 s" for the next 99 ms.
          NordavelEditorTestAccess::learnStartMs (*open.editor) = juce::Time::getMillisecondCounterHiRes() - 12251.0;
      } },
    { "locked", [] (OpenEditor& open) { learn (open, -12.0); } },
    { "out-of-range", [] (OpenEditor& open) { learn (open, -50.0); } },
    { "no-signal", [] (OpenEditor& open) { learn (open, -300.0); } },
    { "peak-warning", [] (OpenEditor& open) { learn (open, -30.0, 0.5f); } },
};
} // namespace

TEST (WindowPicture, MatchesItsReferencePictureInEachState)
{
    if (const auto* expected = std::getenv ("NORDAVEL_TEST_EXPECTED_LANGUAGE"))
    {
        ASSERT_EQ (languageName(), juce::String (expected));
    }

    for (const auto& scene : scenes)
    {
        OpenEditor open;
        open.processor.prepareToPlay (48000.0, 480);
        scene.script (open);
        open.editor->timerCallback();

        const auto name = juce::String (scene.name) + "-" + languageName();
        const auto failure = compareWithReference (render (*open.editor), name);
        EXPECT_TRUE (failure.isEmpty()) << "window painting, " << name << ": " << failure;
    }

    if (updatingPictures())
        GTEST_SKIP() << "wrote the pictures to " << pictureDirectory().getFullPathName();
}
