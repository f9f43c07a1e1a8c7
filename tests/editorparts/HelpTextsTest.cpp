#include "HelpTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

struct ExpectedHelp
{
    const char* key;
    const char* english;
    const char* japanese;
};

// Written out readably here; the product spells the Japanese as UTF-8 escapes.
const ExpectedHelp expectedHelp[] = {
    { "trim", "TRIM - Raises or lowers the input level. LEARN sets it for you",
      "TRIM ― 入力の音量を上げ下げします。LEARN で自動的に決まります" },
    { "learn", "LEARN - Play the song and press: measures the average level and locks the trim to the green line",
      "LEARN ― 曲を流して押すと平均レベルを測り、緑の線に合うようにトリムを固定します" },
    { "phase", "Ø - Flips the polarity", "Ø ― 位相を反転します" },
    { "meterIn", "IN - Average level before the trim (VU). The green line is 0 VU = -18 dBFS",
      "IN ― トリム前の平均レベル（VU）。緑の線が 0 VU = -18 dBFS" },
    { "meterOut", "OUT - Average level after the trim (VU). Done when it sits on the green line",
      "OUT ― トリム後の平均レベル（VU）。緑の線に揃えば完了" },
    { "clip", "CLIP - Lights for 2 seconds above -0.2 dBFS", "CLIP ― -0.2 dBFS を超えると 2 秒点灯します" },
    { "kov", "Kov version feature", "Kov 版の機能です" },
};
} // namespace

TEST (HelpTexts, EveryKeyHasItsTextInBothLanguages)
{
    for (const auto& row : expectedHelp)
    {
        SCOPED_TRACE (row.key);
        EXPECT_EQ (helpTextForKey (row.key, HelpLanguage::english), utf8 (row.english));
        EXPECT_EQ (helpTextForKey (row.key, HelpLanguage::japanese), utf8 (row.japanese));
    }
}

TEST (HelpTexts, JapaneseTextsUseTheFullWidthPunctuation)
{
    // The separator is U+2015, not a hyphen or U+2014; the phase text starts with U+00D8.
    for (const auto& row : helpTexts)
    {
        if (juce::String (row.key) != "kov")
        {
            EXPECT_TRUE (utf8 (row.japanese).containsChar (0x2015)) << row.key;
        }
    }

    EXPECT_EQ (utf8 (helpTexts[2].english)[0], (juce::juce_wchar) 0xd8);
    EXPECT_TRUE (utf8 (helpTexts[3].japanese).containsChar (0xff08));
    EXPECT_TRUE (utf8 (helpTexts[3].japanese).containsChar (0xff09));
}

TEST (HelpTexts, DefaultIsTheLearnText)
{
    EXPECT_STREQ (defaultHelpText.key, "learn");
    EXPECT_EQ (utf8 (defaultHelpText.english), helpTextForKey ("learn", HelpLanguage::english));
}

TEST (HelpTexts, KeysMatchExactly)
{
    for (const auto* key : { "Trim", "trim ", " trim", "TRIM", "meterin", "meter In", "clips", "", "knobTrim" })
    {
        SCOPED_TRACE (key);
        EXPECT_TRUE (helpTextForKey (key, HelpLanguage::english).isEmpty());
        EXPECT_TRUE (helpTextForKey (key, HelpLanguage::japanese).isEmpty());
        EXPECT_TRUE (helpTextForKey (key).isEmpty());
    }
}

TEST (LocalisedText, PicksByLanguageAndToleratesNull)
{
    EXPECT_EQ (localisedText ("ja", "en", HelpLanguage::japanese), "ja");
    EXPECT_EQ (localisedText ("ja", "en", HelpLanguage::english), "en");
    EXPECT_EQ (localisedText (nullptr, "en", HelpLanguage::japanese), "");
    EXPECT_EQ (localisedText ("ja", nullptr, HelpLanguage::english), "");
    EXPECT_EQ (localisedText (nullptr, "en", HelpLanguage::english), "en");
}

TEST (DisplayLanguageName, ClassifiesJapaneseByItsPrefix)
{
    struct Case
    {
        const char* name;
        HelpLanguage expected;
    };

    const Case cases[] = {
        { "ja", HelpLanguage::japanese },      { "ja-JP", HelpLanguage::japanese },
        { "JA", HelpLanguage::japanese },      { " ja ", HelpLanguage::japanese },
        { "ja_JP", HelpLanguage::japanese },   { "\tJa-jp\n", HelpLanguage::japanese },
        { "jav", HelpLanguage::english },      { "en-US", HelpLanguage::english },
        { "fr", HelpLanguage::english },       { "", HelpLanguage::english },
        { "en", HelpLanguage::english },       { "j", HelpLanguage::english },
        { "jaJP", HelpLanguage::english },     { "Japanese-Japan", HelpLanguage::english },
        { "ja.UTF-8", HelpLanguage::english }, { "xja", HelpLanguage::english },
    };

    for (const auto& c : cases)
        EXPECT_EQ (languageForName (c.name), c.expected) << '"' << c.name << '"';
}

namespace
{
// Sets the locale variables for one test and puts the old values back after it.
class LocaleEnvironment : public ::testing::Test
{
protected:
    static constexpr const char* names[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };

    void SetUp() override
    {
        for (const auto* name : names)
        {
            const auto* value = std::getenv (name);
            saved.push_back (value != nullptr ? std::optional<std::string> (value) : std::nullopt);
        }
    }

    void TearDown() override
    {
        for (size_t i = 0; i < saved.size(); ++i)
            set (names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }

    // A null value unsets the variable.
    static void set (const char* name, const char* value)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    static void setAll (const char* language, const char* lcAll, const char* lcMessages, const char* lang)
    {
        set ("LANGUAGE", language);
        set ("LC_ALL", lcAll);
        set ("LC_MESSAGES", lcMessages);
        set ("LANG", lang);
    }

    std::vector<std::optional<std::string>> saved;
};
} // namespace

TEST_F (LocaleEnvironment, PosixPreferenceFollowsTheVariablesInOrder)
{
    struct Case
    {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };

    const Case cases[] = {
        { nullptr, nullptr, nullptr, nullptr, "en" },
        { "", "", "", "", "en" },
        { nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja_JP" },
        { nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja_JP" },
        { nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "fr_FR" },
        { "ja:en_US", "en_US.UTF-8", nullptr, "en_US.UTF-8", "ja" },
        { ":de_DE:ja", nullptr, nullptr, "ja_JP.UTF-8", "de_DE" },
        { "", nullptr, nullptr, "ja_JP.eucJP", "ja_JP" },
        { nullptr, nullptr, nullptr, "de_DE@euro", "de_DE" },
        { nullptr, nullptr, nullptr, "de_DE.ISO-8859-15@euro", "de_DE" },
        { nullptr, nullptr, nullptr, "C", "en" },
        { nullptr, nullptr, nullptr, "POSIX", "en" },
        { nullptr, nullptr, nullptr, "C.UTF-8", "en" },
        { nullptr, "C", nullptr, "ja_JP.UTF-8", "en" },
    };

    for (const auto& c : cases)
    {
        setAll (c.language, c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ (posixDisplayLanguage(), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "(unset)") << " LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

TEST_F (LocaleEnvironment, ChoiceIsMadeOncePerProcess)
{
    const auto first = displayLanguage();

    // Ask for the other language; the process keeps its first answer.
    const auto* other = first == HelpLanguage::japanese ? "en_US.UTF-8" : "ja_JP.UTF-8";
    setAll (other, other, other, other);
    ASSERT_NE (languageForName (systemDisplayLanguage()), first);

    EXPECT_EQ (displayLanguage(), first);
    EXPECT_EQ (helpTextForKey ("trim"), helpTextForKey ("trim", first));
    EXPECT_EQ (localisedText ("ja", "en"), first == HelpLanguage::japanese ? "ja" : "en");
}

// The choice follows the process's locale. ctest also runs this in processes
// started with a Japanese and an English locale (tests.cmake), naming the
// expected language, so that the first choice itself is made from them.
TEST (ProcessDisplayLanguage, FollowsTheEnvironmentOfTheProcess)
{
    const auto fromEnvironment = languageForName (systemDisplayLanguage());
    EXPECT_EQ (displayLanguage(), fromEnvironment);
    EXPECT_EQ (helpTextForKey ("kov"), helpTextForKey ("kov", fromEnvironment));

    if (const auto* expected = std::getenv ("NORDAVEL_TEST_EXPECTED_LANGUAGE"))
    {
        EXPECT_EQ (fromEnvironment, std::string (expected) == "ja" ? HelpLanguage::japanese : HelpLanguage::english);
    }
}
