#include "ModuleFactory.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wunused-parameter",
                                     "-Wconversion", "-Wsign-conversion", "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant", "-Wdeprecated",
                                     "-Wmissing-field-initializers", "-Wpedantic")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace nordavelhost
{

juce::File findModuleBinary (const juce::File& bundle)
{
    if (bundle.existsAsFile())
        return bundle;

   #if JUCE_WINDOWS
    const juce::String archPattern ("*-win"), extension (".vst3");
   #else
    const juce::String archPattern ("*-linux"), extension (".so");
   #endif

    const auto contents = bundle.getChildFile ("Contents");
    const auto wanted = bundle.getFileNameWithoutExtension() + extension;
    juce::File any;

    for (auto& dir : contents.findChildFiles (juce::File::findDirectories, false, archPattern))
    {
        if (dir.getChildFile (wanted).existsAsFile())
            return dir.getChildFile (wanted);

        for (auto& binary : dir.findChildFiles (juce::File::findFiles, false, "*" + extension))
            any = binary;
    }

    return any;
}

// The class ID as its four 32-bit words in order. On Linux a TUID holds them
// big-endian; on Windows it is laid out as a GUID: the first word and the two
// halves of the second little-endian, the last two words big-endian.
static juce::String formatClassId (const Steinberg::TUID cid)
{
   #if JUCE_WINDOWS
    const auto* b = reinterpret_cast<const juce::uint8*> (cid);
    const juce::uint8 ordered[16] = { b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                                      b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15] };
    return juce::String::toHexString (ordered, 16, 0).toUpperCase();
   #else
    return juce::String::toHexString (reinterpret_cast<const char*> (cid), 16, 0).toUpperCase();
   #endif
}

static juce::String ascii (const char* text, size_t maxLength)
{
    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + strnlen (text, maxLength)));
}

bool readModuleFactory (const juce::File& moduleBinary, ModuleFactoryInfo& info, juce::String& error)
{
   #if JUCE_WINDOWS
    using EntryProc = bool (*)();
    const char* entryName = "InitDll";
    const char* exitName = "ExitDll";
   #else
    using EntryProc = bool (*) (void*);
    const char* entryName = "ModuleEntry";
    const char* exitName = "ModuleExit";
   #endif
    using ExitProc = bool (*)();
    using FactoryProc = Steinberg::IPluginFactory* (*)();

    juce::DynamicLibrary library;

    if (! library.open (moduleBinary.getFullPathName()))
    {
        error = "cannot open " + moduleBinary.getFullPathName();
        return false;
    }

    auto* entry = reinterpret_cast<EntryProc> (library.getFunction (entryName));
    auto* exit = reinterpret_cast<ExitProc> (library.getFunction (exitName));
    auto* getFactory = reinterpret_cast<FactoryProc> (library.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
    {
        error = "the module exports no GetPluginFactory";
        return false;
    }

   #if JUCE_WINDOWS
    const auto entered = entry == nullptr || entry();
   #else
    const auto entered = entry == nullptr || entry (library.getNativeHandle());
   #endif

    if (! entered)
    {
        error = juce::String (entryName) + " failed";
        return false;
    }

    bool ok = false;

    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo factoryInfo {};

        if (factory->getFactoryInfo (&factoryInfo) == Steinberg::kResultOk)
        {
            info.vendor = ascii (factoryInfo.vendor, sizeof (factoryInfo.vendor));
            info.url = ascii (factoryInfo.url, sizeof (factoryInfo.url));
            info.email = ascii (factoryInfo.email, sizeof (factoryInfo.email));
        }

        Steinberg::IPluginFactory2* factory2 = nullptr;
        factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2));

        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            ModuleClass c;
            Steinberg::PClassInfo classInfo {};

            if (factory->getClassInfo (i, &classInfo) != Steinberg::kResultOk)
                continue;

            c.category = ascii (classInfo.category, sizeof (classInfo.category));
            c.name = ascii (classInfo.name, sizeof (classInfo.name));
            c.classId = formatClassId (classInfo.cid);

            Steinberg::PClassInfo2 classInfo2 {};

            if (factory2 != nullptr && factory2->getClassInfo2 (i, &classInfo2) == Steinberg::kResultOk)
            {
                c.hasInfo2 = true;
                c.vendor = ascii (classInfo2.vendor, sizeof (classInfo2.vendor));
                c.version = ascii (classInfo2.version, sizeof (classInfo2.version));
                c.subCategories = ascii (classInfo2.subCategories, sizeof (classInfo2.subCategories));
                c.sdkVersion = ascii (classInfo2.sdkVersion, sizeof (classInfo2.sdkVersion));
            }

            info.classes.push_back (c);
        }

        if (factory2 != nullptr)
            factory2->release();

        factory->release();
        ok = true;
    }
    else
    {
        error = "GetPluginFactory returned no factory";
    }

    if (exit != nullptr)
        exit();

    return ok;
}

} // namespace nordavelhost
