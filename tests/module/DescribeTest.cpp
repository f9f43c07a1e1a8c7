// The built module as a host sees it: identity, class IDs, buses, layouts
// and parameters, read through its VST3 factory by nordavel-host.

#include "HostRun.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace moduletest
{
namespace
{

class ModuleDescription : public ModuleTest
{
protected:
    // One describe run serves the whole suite.
    static const HostRun& description()
    {
        static const HostRun run = runHost ({ "describe", bundlePath() });
        return run;
    }

    void SetUp() override
    {
        ModuleTest::SetUp();

        if (! IsSkipped())
        {
            ASSERT_EQ (description().exitCode, 0) << description().output;
        }
    }
};

std::string fourCC (const char* code)
{
    return std::string (code, 4);
}

// A VST3 class ID as four big-endian 32-bit words, in hex.
std::string classId (uint32_t w1, uint32_t w2, const char* code1, const char* code2)
{
    auto word = [] (uint32_t w)
    {
        char text[9];
        std::snprintf (text, sizeof (text), "%08X", w);
        return std::string (text);
    };

    auto codeWord = [] (const std::string& c)
    {
        return ((uint32_t) (unsigned char) c[0] << 24) | ((uint32_t) (unsigned char) c[1] << 16)
             | ((uint32_t) (unsigned char) c[2] << 8) | (uint32_t) (unsigned char) c[3];
    };

    return word (w1) + word (w2) + word (codeWord (fourCC (code1))) + word (codeWord (fourCC (code2)));
}

TEST_F (ModuleDescription, LoadsWithItsIdentity)
{
    const auto& d = description();
    EXPECT_EQ (d["plugin.name"], "NORDAVEL");
    EXPECT_EQ (d["plugin.vendor"], "Vexmoor Ostrel");
    EXPECT_EQ (d["plugin.version"], "1.1.0");
    EXPECT_EQ (d["plugin.category"], "Fx");
    EXPECT_EQ (d["plugin.is_instrument"], "no");
    EXPECT_EQ (d["factory.vendor"], "Vexmoor Ostrel");
    EXPECT_EQ (d["factory.url"], "");
    EXPECT_EQ (d["factory.email"], "");
    EXPECT_EQ (d["processor.accepts_midi"], "no");
    EXPECT_EQ (d["processor.produces_midi"], "no");
    EXPECT_EQ (d["processor.has_editor"], "yes");
    EXPECT_EQ (d.number ("processor.tail_seconds"), 0.0);
}

TEST_F (ModuleDescription, HasTheComponentAndTheControllerClass)
{
    // JUCE 8's wrapper adds a class of its own that tells hosts which older
    // plug-ins this one replaces.
    std::vector<std::pair<std::string, std::string>> expected { { "Audio Module Class", "Fx" },
                                                                { "Component Controller Class", "Fx" } };
   #if JUCE_MAJOR_VERSION >= 8
    expected.push_back ({ "Plugin Compatibility Class", "" });
   #endif

    const auto& d = description();
    ASSERT_EQ (d["factory.classes"], std::to_string (expected.size()));

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto prefix = "class." + std::to_string (i);
        SCOPED_TRACE (prefix);
        EXPECT_EQ (d[prefix + ".category"], expected[i].first);
        EXPECT_EQ (d[prefix + ".name"], "NORDAVEL");
        EXPECT_EQ (d[prefix + ".vendor"], "Vexmoor Ostrel");
        EXPECT_EQ (d[prefix + ".version"], "1.1.0");
        EXPECT_EQ (d[prefix + ".subcategories"], expected[i].second);
    }
}

TEST_F (ModuleDescription, ClassIdsAreFormedFromTheManufacturerAndPluginCodes)
{
    const auto& d = description();
    EXPECT_EQ (d["class_id.component"], classId (0xABCDEF01, 0x9182FAEB, "Vxmr", "Ndvl"));
    EXPECT_EQ (d["class_id.controller"], classId (0xABCDEF01, 0x1234ABCD, "Vxmr", "Ndvl"));
}

TEST_F (ModuleDescription, HasStereoInputAndOutputBuses)
{
    const auto& d = description();

    for (auto [direction, name] : { std::pair { "input", "Input" }, std::pair { "output", "Output" } })
    {
        const auto prefix = std::string ("bus.") + direction;
        SCOPED_TRACE (prefix);
        EXPECT_EQ (d[prefix + ".count"], "1");
        EXPECT_EQ (d[prefix + ".0.name"], name);
        EXPECT_EQ (d[prefix + ".0.default"], "stereo");
        EXPECT_EQ (d[prefix + ".0.enabled_by_default"], "yes");
    }
}

TEST_F (ModuleDescription, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    const struct
    {
        const char* layout;
        const char* answer;
    } cases[] = {
        { "mono/mono", "accepted" },
        { "stereo/stereo", "accepted" },
        { "mono/stereo", "refused" },
        { "stereo/mono", "refused" },
        { "lrc/lrc", "refused" },
        { "lrlsrs/lrlsrs", "refused" },
    };

    for (auto& c : cases)
        EXPECT_EQ (description()[std::string ("layout.") + c.layout], c.answer) << c.layout;
}

TEST_F (ModuleDescription, PublishesTrimPhaseAndTheWrappersBypass)
{
    const struct
    {
        const char* name;
        const char* label;
        const char* min;
        const char* max;
        const char* defaultText;
        const char* isBypass;
    } expected[] = {
        { "TRIM", "dB", "-24.0", "24.0", "0.0", "no" },
        { "PHASE", "", "Off", "On", "Off", "no" },
        { "Bypass", "", "Off", "On", "Off", "yes" },
    };

    const auto& d = description();
    ASSERT_EQ (d["param.count"], "3");

    for (int i = 0; i < 3; ++i)
    {
        const auto prefix = "param." + std::to_string (i);
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (d[prefix + ".name"], e.name);
        EXPECT_EQ (d[prefix + ".label"], e.label);
        EXPECT_EQ (d[prefix + ".min"], e.min);
        EXPECT_EQ (d[prefix + ".max"], e.max);
        EXPECT_EQ (d[prefix + ".default"], e.defaultText);
        EXPECT_EQ (d[prefix + ".bypass"], e.isBypass);
        EXPECT_EQ (d[prefix + ".automatable"], "yes");
    }

    // TRIM's default 0 dB sits in the middle of its -24..24 range; the
    // switches are two-step.
    EXPECT_DOUBLE_EQ (d.number ("param.0.default_normalised"), 0.5);
    EXPECT_EQ (d["param.1.steps"], "2");
    EXPECT_EQ (d["param.2.steps"], "2");
}

class ModuleLoading : public ModuleTest {};

TEST_F (ModuleLoading, ReportsAMissingOrEmptyBundle)
{
    const auto empty = temp.file ("EMPTY.vst3");
    std::filesystem::create_directories (empty + "/Contents/x86_64-linux");

    for (const auto& path : { temp.file ("MISSING.vst3"), empty })
    {
        const auto run = runHost ({ "describe", path });
        EXPECT_EQ (run.exitCode, 2) << path << "\n" << run.output;
        EXPECT_TRUE (run.has ("error")) << run.output;
        EXPECT_FALSE (run.has ("plugin.name"));
    }
}

} // namespace
} // namespace moduletest
