// Saved state through the built module: the host's chunk, the plug-in's own
// chunk inside it, and restoring into fresh instances.

#include "HostRun.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace moduletest
{
namespace
{

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeFile (const std::string& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary).write (bytes.data(), (std::streamsize) bytes.size());
}

uint32_t littleEndian32 (const std::string& bytes, size_t offset)
{
    uint32_t v = 0;

    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char) bytes[offset + (size_t) i];

    return v;
}

// The framework's binary XML form: "VC2!", the text length, the text, a 0.
std::string xmlChunk (const std::string& text)
{
    std::string chunk = "VC2!";

    for (int i = 0; i < 4; ++i)
        chunk += (char) ((text.size() >> (8 * i)) & 0xff);

    return chunk + text + '\0';
}

void addOptions (std::vector<std::string>& args, const char* option, const std::vector<std::string>& settings)
{
    for (auto& s : settings)
    {
        args.push_back (option);
        args.push_back (s);
    }
}

struct RoundTrip
{
    const char* name;
    std::vector<std::string> saved;     // set before saving
    std::vector<std::string> changed;   // set on the fresh instance before restoring
    const char* trim;
    const char* phase;
    const char* bypass;
};

class ModuleStateRoundTrip : public ModuleTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P (ModuleStateRoundTrip, RestoresTrimPhaseAndBypassIntoFreshInstances)
{
    const auto& c = GetParam();
    const auto hostChunk = temp.file ("state.bin");

    std::vector<std::string> save { "state", bundlePath(), "--save", hostChunk };
    addOptions (save, "--set", c.saved);
    addOptions (save, "--change", c.changed);
    const auto saving = runHost (save);
    ASSERT_HOST_OK (saving);

    // Restored in the same process, then in a new one, as when a project is reopened.
    std::vector<std::string> load { "state", bundlePath(), "--load", hostChunk };
    addOptions (load, "--change", c.changed);
    const auto loading = runHost (load);
    ASSERT_HOST_OK (loading);

    for (const auto* run : { &saving, &loading })
    {
        EXPECT_EQ ((*run)["restored.TRIM"], c.trim) << run->output;
        EXPECT_EQ ((*run)["restored.PHASE"], c.phase) << run->output;
        EXPECT_EQ ((*run)["restored.Bypass"], c.bypass) << run->output;
    }

    EXPECT_EQ (saving["saved.TRIM"], c.trim);
}

INSTANTIATE_TEST_SUITE_P (Values, ModuleStateRoundTrip, ::testing::Values (
    RoundTrip { "AllAwayFromDefault", { "trim=6.5", "phase=1", "bypass=1" }, {}, "6.5", "On", "On" },
    // The fresh instance is moved first, so restoring the saved "off"s must
    // switch PHASE and Bypass back.
    RoundTrip { "SwitchesOffOverChangedValues", { "trim=-12.3" }, { "trim=3", "phase=1", "bypass=1" }, "-12.3", "Off", "Off" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

class ModuleState : public ModuleTest {};

TEST_F (ModuleState, ChunkIsTheXmlStateFollowedByTheFrameworksSection)
{
    const auto component = temp.file ("component.bin");
    const auto run = runHost ({ "state", bundlePath(), "--set", "trim=6.5", "--set", "phase=1",
                                "--component-out", component });
    ASSERT_HOST_OK (run);
    EXPECT_EQ (run["state.host_format"], "VST3PluginState");

    const auto bytes = readFile (component);
    ASSERT_GT (bytes.size(), 9u);
    EXPECT_EQ (bytes.substr (0, 4), "VC2!");

    const auto textLength = littleEndian32 (bytes, 4);
    ASSERT_LT (8u + textLength, bytes.size());
    EXPECT_EQ (bytes[8 + textLength], '\0');

    const auto text = bytes.substr (8, textLength);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <NORDAVEL>", 0), 0u) << text;
    EXPECT_EQ (text.find ('\n'), std::string::npos) << text;

    const auto phase = text.find ("<PARAM id=\"phase\" value=\"1");
    const auto trim = text.find ("<PARAM id=\"trim\" value=\"6.5\"/>");
    EXPECT_NE (phase, std::string::npos) << text;
    EXPECT_NE (trim, std::string::npos) << text;
    EXPECT_LT (phase, trim) << text;

    // After our chunk the framework's wrapper appends its private section
    // (it holds the bypass), ending with its identifier.
    const auto extra = bytes.substr (9 + textLength);
    EXPECT_FALSE (extra.empty());
    const std::string identifier = "JUCEPrivateData";
    ASSERT_GE (extra.size(), identifier.size());
    EXPECT_EQ (extra.substr (extra.size() - identifier.size()), identifier);
    EXPECT_EQ (run.number ("state.component_extra_bytes"), (double) extra.size());
}

// A host chunk as JUCE's host writes it, around a plug-in chunk made of
// the given XML root and PARAM elements.
std::string hostChunkFor (const std::string& root, const std::string& params)
{
    const auto component = xmlChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + params + "</" + root + ">");
    const juce::MemoryBlock block (component.data(), component.size());
    return xmlChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VST3PluginState><IComponent>"
                     + block.toBase64Encoding().toStdString() + "</IComponent></VST3PluginState>");
}

TEST_F (ModuleState, TakesTheRootInAnyCaseAndIgnoresForeignChunks)
{
    const std::string params = "<PARAM id=\"phase\" value=\"1\"/><PARAM id=\"trim\" value=\"-7.5\"/>";

    const struct
    {
        const char* name;
        std::string chunk;
        bool taken;
    } cases[] = {
        { "upper-case root", hostChunkFor ("NORDAVEL", params), true },
        { "lower-case root", hostChunkFor ("nordavel", params), true },
        { "mixed-case root", hostChunkFor ("Nordavel", params), true },
        { "foreign root", hostChunkFor ("OTHERPLUGIN", params), false },
        { "not a chunk", "garbage that is no state at all", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeFile (temp.file ("state.bin"), c.chunk);
        const auto run = runHost ({ "state", bundlePath(), "--load", temp.file ("state.bin"), "--change", "trim=3" });
        ASSERT_HOST_OK (run);
        EXPECT_EQ (run["restored.TRIM"], c.taken ? "-7.5" : "3.0");
        EXPECT_EQ (run["restored.PHASE"], c.taken ? "On" : "Off");
    }
}

TEST_F (ModuleState, ParameterMissingFromTheChunkKeepsItsValue)
{
    // Only "trim" in the chunk; PHASE was switched on before the restore.
    writeFile (temp.file ("state.bin"), hostChunkFor ("NORDAVEL", "<PARAM id=\"trim\" value=\"-7.5\"/>"));
    const auto run = runHost ({ "state", bundlePath(), "--load", temp.file ("state.bin"), "--change", "phase=1" });
    ASSERT_HOST_OK (run);
    EXPECT_EQ (run["restored.TRIM"], "-7.5");
    EXPECT_EQ (run["restored.PHASE"], "On");
}

// Projects saved by earlier builds, as the host stored them, restore the
// values they hold.
TEST_F (ModuleState, HostChunksSavedByEarlierBuildsRestore)
{
    const struct
    {
        const char* file;
        const char* trim;
        const char* phase;
        const char* otherPhase;   // set before the restore, so the restore shows
    } cases[] = {
        { "default.host", "0.0", "Off", "1" },
        { "trim6.5-phase.host", "6.5", "On", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto run = runHost ({ "state", bundlePath(), "--load", std::string (NORDAVEL_MODULE_SAVED_STATES_DIR "/") + c.file,
                                    "--change", "trim=-3", "--change", std::string ("phase=") + c.otherPhase });
        ASSERT_HOST_OK (run);
        EXPECT_EQ (run["restored.TRIM"], c.trim);
        EXPECT_EQ (run["restored.PHASE"], c.phase);
    }
}

// A damaged or crafted project, as the host passes it on: the host gets its
// answer at once, and the instance keeps the values it had, all finite.
TEST_F (ModuleState, DamagedChunksReturnPromptlyAndChangeNothing)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const std::string params = "<PARAM id=\"phase\" value=\"1\"/><PARAM id=\"trim\" value=\"12\"/>";
    std::string nested;

    for (int i = 0; i < 30000; ++i)
        nested += "<a>";

    // Each is the plug-in's chunk text; the host wraps it as it stores it.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "ends in a lead byte", declaration + "<NORDAVEL>" + params + "</NORDAVEL>\xe3" },
        { "ends in a character reference", declaration + "<NORDAVEL>" + params + "&#x" },
        { "empty processing instruction", declaration + "<NORDAVEL>" + params + "<?" "?>text</NORDAVEL>" },
        { "30000 nested elements", declaration + "<NORDAVEL>" + params + nested },
        { "trim nan", declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"nan\"/></NORDAVEL>" },
        { "trim 1e999", declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"1e999\"/></NORDAVEL>" },
        { "phase inf", declaration + "<NORDAVEL><PARAM id=\"phase\" value=\"inf\"/></NORDAVEL>" },
        { "an attribute twice", declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"1\" value=\"5\"/></NORDAVEL>" },
        { "overlong UTF-8", declaration + "<NORDAVEL><NOTE t=\"\xc0\xaf\"/>" + params + "</NORDAVEL>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto component = xmlChunk (c.text);
        const juce::MemoryBlock block (component.data(), component.size());
        writeFile (temp.file ("state.bin"), xmlChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VST3PluginState><IComponent>"
                                                      + block.toBase64Encoding().toStdString()
                                                      + "</IComponent></VST3PluginState>"));

        const auto run = runHost ({ "state", bundlePath(), "--load", temp.file ("state.bin"), "--change", "trim=3" }, 30);
        ASSERT_HOST_OK (run);
        EXPECT_EQ (run["restored.TRIM"], "3.0");
        EXPECT_EQ (run["restored.PHASE"], "Off");

        for (const char* key : { "restored.TRIM.normalised", "restored.PHASE.normalised" })
            EXPECT_TRUE (std::isfinite (run.number (key))) << key << ": " << run[key];
    }
}

} // namespace
} // namespace moduletest
