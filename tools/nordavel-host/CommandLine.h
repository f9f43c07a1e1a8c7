#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace nordavelhost
{

// "name=value", as given to --set: a parameter name (as the host sees it,
// compared without regard to case) and a value text in the parameter's units.
struct Setting
{
    juce::String name;
    juce::String value;
};

// The words after the program name: command, bundle path, then options of the
// form "--key value" or "--key=value". Options may repeat (--set).
class CommandLine
{
public:
    bool parse (const juce::StringArray& words, juce::String& error);

    juce::String command;
    juce::String bundlePath;

    bool has (const juce::String& key) const;
    juce::String get (const juce::String& key, const juce::String& fallback = {}) const;
    juce::StringArray getAll (const juce::String& key) const;

    // Reads a number option; false (with a message) when the text is not one.
    bool getNumber (const juce::String& key, double fallback, double& result, juce::String& error) const;

    // Settings from every occurrence of key ("--set trim=6").
    bool getSettings (const juce::String& key, std::vector<Setting>& result, juce::String& error) const;

    // Fails on options that the command does not know.
    bool checkKnown (const juce::StringArray& knownKeys, juce::String& error) const;

private:
    std::vector<std::pair<juce::String, juce::String>> options;
};

} // namespace nordavelhost
