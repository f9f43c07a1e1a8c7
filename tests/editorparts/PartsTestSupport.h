#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace partstest
{

// Counts the repaint requests a component makes, through the cached-image hook
// that every repaint of a visible component passes. The component owns it.
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    static RepaintCounter& attachTo (juce::Component& component)
    {
        component.setVisible (true);
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage (counter);
        counter->wholeRepaints = counter->partialRepaints = 0;
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++wholeRepaints; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++partialRepaints; return true; }
    void releaseResources() override {}

    int wholeRepaints = 0;
    int partialRepaints = 0;

private:
    RepaintCounter() = default;
};

// The component painted by the software renderer over an opaque background.
inline juce::Image render (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}

// "ffrrggbb", so that a failure names the colours.
inline std::string argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).toString().toStdString();
}

inline std::string argb (juce::uint32 colour)
{
    return juce::Colour (colour).toString().toStdString();
}

} // namespace partstest
