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

    const auto contents = bundle.getChildFile ("Contents");
    const auto wanted = bundle.getFileNameWithoutExtension() + ".so";
    juce::File any;

    for (auto& dir : contents.findChildFiles (juce::File::findDirectories, false, "*-linux"))
    {
        if (dir.getChildFile (wanted).existsAsFile())
            return dir.getChildFile (wanted);

        for (auto& so : dir.findChildFiles (juce::File::findFiles, false, "*.so"))
            any = so;
    }

    return any;
}

// On Linux a TUID holds the four words big-endian, so the bytes in order are
// the words in order.
static juce::String formatClassId (const Steinberg::TUID cid)
{
    return juce::String::toHexString (reinterpret_cast<const char*> (cid), 16, 0).toUpperCase();
}

static juce::String ascii (const char* text, size_t maxLength)
{
    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + strnlen (text, maxLength)));
}

bool readModuleFactory (const juce::File& moduleBinary, ModuleFactoryInfo& info, juce::String& error)
{
    using EntryProc = bool (*) (void*);
    using ExitProc = bool (*)();
    using FactoryProc = Steinberg::IPluginFactory* (*)();

    juce::DynamicLibrary library;

    if (! library.open (moduleBinary.getFullPathName()))
    {
        error = "cannot open " + moduleBinary.getFullPathName();
        return false;
    }

    auto* entry = reinterpret_cast<EntryProc> (library.getFunction ("ModuleEntry"));
    auto* exit = reinterpret_cast<ExitProc> (library.getFunction ("ModuleExit"));
    auto* getFactory = reinterpret_cast<FactoryProc> (library.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
    {
        error = "the module exports no GetPluginFactory";
        return false;
    }

    if (entry != nullptr && ! entry (library.getNativeHandle()))
    {
        error = "ModuleEntry failed";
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
