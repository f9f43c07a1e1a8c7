// The window's hover help through the built module: nordavel-host rests the
// pointer on a control's place in the window and checks on the screen that
// the information bar shows that control's help, in the display language the
// process was started with.

#include "HelpTexts.h"
#include "HostRun.h"

#include <cstdlib>

namespace moduletest
{
namespace
{

class ModuleHelp : public ModuleTest
{
protected:
    // The host may run elsewhere (another system) than this test's process,
    // so the language it should see is given when known.
    static HelpLanguage expectedLanguage()
    {
        if (const auto* expected = std::getenv ("NORDAVEL_TEST_EXPECTED_LANGUAGE"))
            return std::string (expected) == "ja" ? HelpLanguage::japanese : HelpLanguage::english;

        return displayLanguage();
    }
};

TEST_F (ModuleHelp, HoveredControlsShowTheirHelpInTheDisplayLanguage)
{
    const auto language = expectedLanguage();
    const auto other = language == HelpLanguage::japanese ? HelpLanguage::english : HelpLanguage::japanese;

    const struct { const char* place; const char* key; } controls[] = {
        { "knobTrim", "trim" },
        { "btnPhase", "phase" },
        { "meterOut", "meterOut" },
    };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.place);
        const auto text = helpTextForKey (c.key, language).toStdString();
        const auto otherText = helpTextForKey (c.key, other).toStdString();
        ASSERT_FALSE (text.empty());

        // The other language's text too, which the window must not show.
        const auto run = runHost ({ "look", bundlePath(), "--hover", c.place,
                                    "--expect", "infoBar=" + text, "--expect", "infoBar=" + otherText });
        ASSERT_HOST_OK (run);
        EXPECT_EQ (run["label.infoBar"], text);
        EXPECT_NE (run.output.find ("label.infoBar: (not \"" + otherText + "\")"), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace moduletest
