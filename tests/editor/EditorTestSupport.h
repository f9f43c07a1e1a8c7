#pragma once

#include "NordavelEditor.h"
#include "PixelChecks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <memory>

// Reaches the editor's private state where a test has to set or read it.
struct NordavelEditorTestAccess
{
    static double& learnStartMs (NordavelEditor& e) { return e.learnStartMs; }
    static int& lastLearnState (NordavelEditor& e) { return e.lastLearnState; }
    static InfoBar& infoBar (NordavelEditor& e) { return e.infoBar; }
    static const juce::Drawable* icon (NordavelEditor& e) { return e.icon.get(); }
    static void removeIcon (NordavelEditor& e) { e.icon.reset(); }
};

namespace nordavel::test
{
template <typename ComponentType = juce::Component>
ComponentType& child (juce::Component& parent, const juce::String& id)
{
    auto* c = dynamic_cast<ComponentType*> (parent.findChildWithID (id));

    if (c == nullptr)
        throw std::runtime_error (("no child " + id).toStdString());

    return *c;
}

inline juce::Label& statusLine (NordavelEditor& e, int line)
{
    return child<juce::Label> (e, line == 1 ? "learnStatusLine1" : "learnStatusLine2");
}

inline NordavelEditor::PanelButton& learnButton (NordavelEditor& e)
{
    return child<NordavelEditor::PanelButton> (e, "btnLearn");
}

// Sets what the processor reports, as the audio thread and a finished learn
// would leave it.
inline void setLearn (NordavelProcessor& p, int state, LearnResult result = {})
{
    const juce::SpinLock::ScopedLockType lock (p.learnLock);
    p.learnEngine.state = state;
    p.learnResult = result;
}

inline void setLevels (NordavelProcessor& p, float in, float out, bool clipIn = false, bool clipOut = false)
{
    p.inputLevelVu = in;
    p.outputLevelVu = out;
    p.inputClip = clipIn;
    p.outputClip = clipOut;
}

// The whole window, children included, as the framework draws it.
inline juce::Image render (juce::Component& c, juce::Rectangle<int> clip = {})
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);

    if (! clip.isEmpty())
        g.reduceClipRegion (clip);

    c.paintEntireComponent (g, true);
    return image;
}

} // namespace nordavel::test

namespace juce
{
// Readable rectangles in failure messages.
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.toString() << ")";
}
} // namespace juce

namespace nordavel::test
{
// An editor as the host opens it: through the processor, which then knows
// it as its active editor.
struct OpenEditor
{
    NordavelProcessor processor;
    std::unique_ptr<NordavelEditor> editor;

    OpenEditor()
    {
        editor.reset (dynamic_cast<NordavelEditor*> (processor.createEditorIfNeeded()));

        if (editor == nullptr)
            throw std::runtime_error ("createEditor made no NordavelEditor");
    }

    // Closes the window as the plug-in wrapper does.
    ~OpenEditor() { close(); }

    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }
};
} // namespace nordavel::test

namespace nordavel::test
{
// The editor in a real window of its own, with the mouse driven through the
// window's peer as the windowing system would drive it.
struct EditorOnDesktop : OpenEditor
{
    juce::int64 time = juce::Time::currentTimeMillis();

    EditorOnDesktop()
    {
        // Beyond the screen's edge, where the real pointer (which other tests
        // on the same display may move) never reaches.
        editor->setTopLeftPosition (4000, 4000);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (30);

        if (editor->getPeer() == nullptr)
            throw std::runtime_error ("no window peer: is DISPLAY set?");
    }

    ~EditorOnDesktop() { editor->removeFromDesktop(); }

    void send (juce::Point<int> windowPosition, juce::ModifierKeys mods)
    {
        time += 20;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                             windowPosition.toFloat(), mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, time);
    }

    void moveTo (juce::Point<int> p) { send (p, juce::ModifierKeys()); }

    void click (juce::Point<int> p)
    {
        moveTo (p);
        send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (p, juce::ModifierKeys());
    }

    juce::String key() { return NordavelEditorTestAccess::infoBar (*editor).getKey(); }
};
} // namespace nordavel::test

namespace nordavel::test
{
// Records the areas of a component that it, or any of its children, asks to
// have repainted. The component owns the recorder.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& attachTo (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder (c);
        c.setCachedComponentImage (recorder);
        c.setVisible (true); // hidden components ask for nothing
        recorder->areas.clear();
        return *recorder;
    }

    // The areas asked for since the last call.
    juce::RectangleList<int> take()
    {
        auto taken = areas;
        areas.clear();
        return taken;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    juce::Component& owner;
    juce::RectangleList<int> areas;
};
} // namespace nordavel::test

