#include "EditorProbe.h"
#include "XPointer.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <map>
#include <typeinfo>

namespace nordavelhost
{

// Values of the wanted names in the module's static symbol table.
static std::map<juce::String, juce::uint64> readSymbolTable (const juce::File& file, const juce::StringArray& wanted)
{
    std::map<juce::String, juce::uint64> result;
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < sizeof (Elf64_Ehdr))
        return result;

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();
    const auto* header = reinterpret_cast<const Elf64_Ehdr*> (bytes);

    if (std::memcmp (header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shentsize != sizeof (Elf64_Shdr)
        || header->e_shoff + (juce::uint64) header->e_shnum * sizeof (Elf64_Shdr) > size)
        return result;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header->e_shoff);

    for (int s = 0; s < header->e_shnum; ++s)
    {
        const auto& symtab = sections[s];

        if (symtab.sh_type != SHT_SYMTAB || symtab.sh_link >= header->e_shnum)
            continue;

        const auto& strtab = sections[symtab.sh_link];

        if (symtab.sh_offset + symtab.sh_size > size || strtab.sh_offset + strtab.sh_size > size)
            continue;

        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes + symtab.sh_offset);
        const auto count = symtab.sh_size / sizeof (Elf64_Sym);

        for (juce::uint64 i = 0; i < count; ++i)
        {
            if (symbols[i].st_name >= strtab.sh_size || symbols[i].st_value == 0)
                continue;

            const auto* name = bytes + strtab.sh_offset + symbols[i].st_name;
            const auto length = strnlen (name, strtab.sh_size - symbols[i].st_name);
            const juce::String symbolName (name, length);

            if (wanted.contains (symbolName))
                result[symbolName] = symbols[i].st_value;
        }
    }

    return result;
}

EditorProbe::~EditorProbe()
{
    if (library != nullptr)
        dlclose (library);
}

bool EditorProbe::open (const juce::File& moduleBinary, juce::String& error)
{
    // The module is already loaded by the host's VST3 format; this only takes
    // another reference to find where it lies in memory.
    library = dlopen (moduleBinary.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
    {
        error = "the module is not loaded";
        return false;
    }

    link_map* map = nullptr;

    if (dlinfo (library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
    {
        error = "cannot find the module's load address";
        return false;
    }

    static const char* const names[] = {
        "GetPluginFactory",
        "_ZN4juce7Desktop11getInstanceEv",
        "_ZNK4juce7Desktop16getNumComponentsEv",
        "_ZNK4juce7Desktop12getComponentEi",
        "_ZNK4juce9Component15findChildWithIDENS_9StringRefE",
        "_ZNK4juce9Component15getScreenBoundsEv",
        "_ZNK4juce9Component15getWindowHandleEv",
        "_ZNK4juce9Component9isShowingEv",
        "_ZNK4juce5Label7getTextEb",
        "_ZN4juce6Button12triggerClickEv",
        "_ZNK4juce9Component21getNumChildComponentsEv",
        "_ZNK4juce9Component17getChildComponentEi"
    };

    juce::StringArray wanted;

    for (auto* n : names)
        wanted.add (n);

    const auto symbols = readSymbolTable (moduleBinary, wanted);

    if (symbols.size() != (size_t) wanted.size())
    {
        error = "the module has no symbol table with JUCE's component functions (a stripped build?)";
        return false;
    }

    const auto base = (juce::uint64) map->l_addr;

    // Check the table against the loaded image before calling through it.
    if ((juce::uint64) reinterpret_cast<juce::pointer_sized_uint> (dlsym (library, "GetPluginFactory"))
        != base + symbols.at ("GetPluginFactory"))
    {
        error = "the module's symbol table does not match the loaded module";
        return false;
    }

    auto address = [&] (const char* name) { return reinterpret_cast<void*> ((juce::pointer_sized_uint) (base + symbols.at (name))); };

    desktopGetInstance = reinterpret_cast<decltype (desktopGetInstance)> (address (names[1]));
    desktopGetNumComponents = reinterpret_cast<decltype (desktopGetNumComponents)> (address (names[2]));
    desktopGetComponent = reinterpret_cast<decltype (desktopGetComponent)> (address (names[3]));
    componentFindChildWithID = reinterpret_cast<decltype (componentFindChildWithID)> (address (names[4]));
    componentGetScreenBounds = reinterpret_cast<decltype (componentGetScreenBounds)> (address (names[5]));
    componentGetWindowHandle = reinterpret_cast<decltype (componentGetWindowHandle)> (address (names[6]));
    componentIsShowing = reinterpret_cast<decltype (componentIsShowing)> (address (names[7]));
    labelGetText = reinterpret_cast<decltype (labelGetText)> (address (names[8]));
    buttonTriggerClick = reinterpret_cast<decltype (buttonTriggerClick)> (address (names[9]));
    componentGetNumChildComponents = reinterpret_cast<decltype (componentGetNumChildComponents)> (address (names[10]));
    componentGetChildComponent = reinterpret_cast<decltype (componentGetChildComponent)> (address (names[11]));
    return true;
}

int EditorProbe::getNumTopLevelComponents() const
{
    return desktopGetNumComponents (desktopGetInstance());
}

EditorProbe::Found EditorProbe::find (const juce::String& componentID) const
{
    auto* desktop = desktopGetInstance();

    for (int i = 0; i < desktopGetNumComponents (desktop); ++i)
    {
        auto* top = desktopGetComponent (desktop, i);

        if (top == nullptr || ! componentIsShowing (top))
            continue;

        if (auto* c = findBelow (top, componentID))
            return { c, top };
    }

    return {};
}

// The module's findChildWithID looks at direct children only.
const juce::Component* EditorProbe::findBelow (const juce::Component* parent, const juce::String& componentID) const
{
    if (auto* c = componentFindChildWithID (parent, componentID))
        return c;

    for (int i = 0; i < componentGetNumChildComponents (parent); ++i)
        if (auto* c = findBelow (componentGetChildComponent (parent, i), componentID))
            return c;

    return nullptr;
}

juce::Rectangle<int> EditorProbe::getScreenBounds (const juce::Component* c) const
{
    return componentGetScreenBounds (c);
}

void* EditorProbe::getWindowHandle (const juce::Component* c) const
{
    return componentGetWindowHandle (c);
}

// The module's type_info names match the host's (the C++ runtime compares
// them by name), so dynamic_cast tells the module's labels and buttons apart.
bool EditorProbe::getLabelText (const juce::Component* c, juce::String& text) const
{
    auto* label = dynamic_cast<const juce::Label*> (c);

    if (label == nullptr)
        return false;

    text = labelGetText (label, false);
    return true;
}

bool EditorProbe::triggerClick (const juce::Component* c) const
{
    auto* button = dynamic_cast<const juce::Button*> (c);

    if (button == nullptr)
        return false;

    buttonTriggerClick (const_cast<juce::Button*> (button));
    return true;
}

juce::String EditorProbe::className (const juce::Component* c)
{
    const char* mangled = typeid (*c).name();
    int status = 0;
    auto* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    juce::String result (status == 0 && demangled != nullptr ? demangled : mangled);
    std::free (demangled);
    return result;
}

bool clickWithPointer (const EditorProbe& probe, const EditorProbe::Found& target, void* hostWindow,
                       const std::function<void (int)>& pump, juce::String& error)
{
    const auto topBounds = probe.getScreenBounds (target.topLevel);
    const auto centre = probe.getScreenBounds (target.component).getCentre() - topBounds.getPosition();
    const auto window = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (probe.getWindowHandle (target.topLevel));

    if (window == 0)
    {
        error = "the plug-in's editor has no window";
        return false;
    }

    std::string message;

    if (! xtestClickInWindow (window, centre.x, centre.y, topBounds.getWidth(),
                              (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (hostWindow), pump, message))
    {
        error = message;
        return false;
    }

    return true;
}

} // namespace nordavelhost
