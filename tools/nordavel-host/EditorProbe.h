#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nordavelhost
{

// Looks into the plug-in's own component tree. The module carries its own
// copy of JUCE with hidden symbols, so its components are invisible to the
// host's Desktop; the probe calls the module's own functions, found through
// the module's ELF symbol table (present unless the module was stripped).
//
// The component pointers it hands out belong to the module: pass them back
// to the probe only. Message thread (the host's, which the module adopts as
// its message thread once its view is attached to the host's run loop).
class EditorProbe
{
public:
    EditorProbe() = default;
    ~EditorProbe();

    bool open (const juce::File& moduleBinary, juce::String& error);

    struct Found
    {
        const juce::Component* component = nullptr;
        const juce::Component* topLevel = nullptr;
    };

    int getNumTopLevelComponents() const;

    // The first component with this component ID at any depth under the
    // module's showing desktop windows.
    Found find (const juce::String& componentID) const;

    juce::Rectangle<int> getScreenBounds (const juce::Component* c) const;
    void* getWindowHandle (const juce::Component* c) const;

    // The text of a juce::Label; false when the component is no label.
    bool getLabelText (const juce::Component* c, juce::String& text) const;

    // juce::Button::triggerClick; false when the component is no button.
    bool triggerClick (const juce::Component* c) const;

    // The demangled class name of a module object.
    static juce::String className (const juce::Component* c);

private:
    const juce::Component* findBelow (const juce::Component* parent, const juce::String& componentID) const;

    void* library = nullptr;

    void* (*desktopGetInstance)() = nullptr;
    int (*desktopGetNumComponents) (const void*) = nullptr;
    const juce::Component* (*desktopGetComponent) (const void*, int) = nullptr;
    const juce::Component* (*componentFindChildWithID) (const void*, juce::StringRef) = nullptr;
    int (*componentGetNumChildComponents) (const void*) = nullptr;
    const juce::Component* (*componentGetChildComponent) (const void*, int) = nullptr;
    juce::Rectangle<int> (*componentGetScreenBounds) (const void*) = nullptr;
    void* (*componentGetWindowHandle) (const void*) = nullptr;
    bool (*componentIsShowing) (const void*) = nullptr;
    juce::String (*labelGetText) (const void*, bool) = nullptr;
    void (*buttonTriggerClick) (void*) = nullptr;
};

// Moves the X server's pointer to the centre of a module component and
// clicks the left button (XTest), pumping the host's message loop between
// the events so the module sees a real press and release.
bool clickWithPointer (const EditorProbe& probe, const EditorProbe::Found& target, void* hostWindow,
                       const std::function<void (int milliseconds)>& pump, juce::String& error);

} // namespace nordavelhost
