#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace nordavelhost
{

// One class of the module's factory (PClassInfo / PClassInfo2).
struct ModuleClass
{
    juce::String category;       // "Audio Module Class", "Component Controller Class"
    juce::String name;
    juce::String classId;        // 32 hex digits: the four 32-bit words in order
    juce::String vendor;
    juce::String version;
    juce::String subCategories;
    juce::String sdkVersion;
    bool hasInfo2 = false;
};

struct ModuleFactoryInfo
{
    juce::String vendor, url, email;
    std::vector<ModuleClass> classes;
};

// The module inside a VST3 bundle: Contents/<arch>-linux/<name>.so on Linux,
// Contents/<arch>-win/<name>.vst3 on Windows.
juce::File findModuleBinary (const juce::File& bundle);

// Opens the module as a host would (ModuleEntry, GetPluginFactory) and reads
// its factory and class information. Message thread.
bool readModuleFactory (const juce::File& moduleBinary, ModuleFactoryInfo& info, juce::String& error);

// The Windows version resource of a module, as Windows reads it; false
// elsewhere and when the module has none.
struct VersionResource
{
    std::string fileVersion, productVersion;     // the strings
    std::string fixedFileVersion, fixedProductVersion;   // "a.b.c.d"
};

bool readVersionResource (const std::wstring& path, VersionResource& version);

} // namespace nordavelhost
