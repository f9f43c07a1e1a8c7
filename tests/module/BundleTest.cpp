// The built bundle carries the licence of every font compiled into the module.

#include "HostRun.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace moduletest
{
namespace
{
namespace fs = std::filesystem;

std::string contentsOf (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

class ModuleBundle : public ModuleTest
{
};

TEST_F (ModuleBundle, CarriesTheLicenceOfEachEmbeddedFont)
{
    const fs::path resources (NORDAVEL_RESOURCES_DIR);
    const auto shipped = fs::path (bundlePath()) / "Contents" / "Resources" / "licenses";
    int fonts = 0;

    for (const auto& entry : fs::directory_iterator (resources))
    {
        if (entry.path().extension() != ".ttf")
            continue;

        ++fonts;

        // "NotoSansJP-Bold-Subset.ttf" is covered by "NotoSansJP-OFL.txt".
        const auto family = entry.path().stem().string().substr (0, entry.path().stem().string().find ('-'));
        bool found = false;

        for (const auto& licence : fs::directory_iterator (resources / "licenses"))
        {
            if (licence.path().filename().string().rfind (family + "-", 0) != 0)
                continue;

            found = true;
            const auto inBundle = shipped / licence.path().filename();
            ASSERT_TRUE (fs::exists (inBundle)) << "the bundle lacks the licence of the embedded font "
                                                << entry.path().filename() << ": " << inBundle;
            EXPECT_EQ (contentsOf (inBundle), contentsOf (licence.path()))
                << "the bundle's licence " << inBundle << " differs from " << licence.path();
        }

        EXPECT_TRUE (found) << "no licence file in resources/licenses for the embedded font " << entry.path().filename();
    }

    EXPECT_EQ (fonts, 3) << "the fonts compiled into the module";
}
} // namespace
} // namespace moduletest
