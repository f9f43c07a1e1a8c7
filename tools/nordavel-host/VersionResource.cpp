#include "ModuleFactory.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace nordavelhost
{

#if JUCE_WINDOWS
static std::string versionText (DWORD high, DWORD low)
{
    return std::to_string (HIWORD (high)) + "." + std::to_string (LOWORD (high)) + "."
         + std::to_string (HIWORD (low)) + "." + std::to_string (LOWORD (low));
}

static std::string queryString (const std::vector<char>& data, const wchar_t* name)
{
    struct Translation { WORD language, codePage; };
    Translation* translations = nullptr;
    UINT size = 0;

    if (! VerQueryValueW (data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translations), &size)
        || size < sizeof (Translation))
        return {};

    wchar_t path[128];
    swprintf (path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    wchar_t* value = nullptr;

    if (! VerQueryValueW (data.data(), path, reinterpret_cast<void**> (&value), &size) || value == nullptr)
        return {};

    return juce::String (value).toStdString();
}
#endif

bool readVersionResource (const std::wstring& path, VersionResource& version)
{
   #if JUCE_WINDOWS
    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW (path.c_str(), &ignored);

    if (size == 0)
        return false;

    std::vector<char> data (size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;

    if (! GetFileVersionInfoW (path.c_str(), 0, size, data.data())
        || ! VerQueryValueW (data.data(), L"\\", reinterpret_cast<void**> (&fixed), &fixedSize) || fixed == nullptr)
        return false;

    version.fixedFileVersion = versionText (fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    version.fixedProductVersion = versionText (fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    version.fileVersion = queryString (data, L"FileVersion");
    version.productVersion = queryString (data, L"ProductVersion");
    return true;
   #else
    juce::ignoreUnused (path, version);
    return false;
   #endif
}

} // namespace nordavelhost
