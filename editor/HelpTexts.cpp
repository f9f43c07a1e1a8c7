#include "HelpTexts.h"

#include <cstdlib>

// The Japanese texts are written as UTF-8 escapes so that every compiler reads
// them alike, whatever it takes the source encoding to be.
const std::array<HelpText, 7> helpTexts { {
    { "trim",
      "TRIM \xe2\x80\x95 \xe5\x85\xa5\xe5\x8a\x9b\xe3\x81\xae\xe9\x9f\xb3\xe9\x87\x8f\xe3\x82\x92\xe4\xb8\x8a\xe3\x81\x92"
      "\xe4\xb8\x8b\xe3\x81\x92\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82LEARN \xe3\x81\xa7\xe8\x87\xaa\xe5\x8b\x95"
      "\xe7\x9a\x84\xe3\x81\xab\xe6\xb1\xba\xe3\x81\xbe\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x99",
      "TRIM - Raises or lowers the input level. LEARN sets it for you" },
    { "learn",
      "LEARN \xe2\x80\x95 \xe6\x9b\xb2\xe3\x82\x92\xe6\xb5\x81\xe3\x81\x97\xe3\x81\xa6\xe6\x8a\xbc\xe3\x81\x99\xe3\x81\xa8"
      "\xe5\xb9\xb3\xe5\x9d\x87\xe3\x83\xac\xe3\x83\x99\xe3\x83\xab\xe3\x82\x92\xe6\xb8\xac\xe3\x82\x8a\xe3\x80\x81\xe7\xb7"
      "\x91\xe3\x81\xae\xe7\xb7\x9a\xe3\x81\xab\xe5\x90\x88\xe3\x81\x86\xe3\x82\x88\xe3\x81\x86\xe3\x81\xab\xe3\x83\x88\xe3"
      "\x83\xaa\xe3\x83\xa0\xe3\x82\x92\xe5\x9b\xba\xe5\xae\x9a\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99",
      "LEARN - Play the song and press: measures the average level and locks the trim to the green line" },
    { "phase",
      "\xc3\x98 \xe2\x80\x95 \xe4\xbd\x8d\xe7\x9b\xb8\xe3\x82\x92\xe5\x8f\x8d\xe8\xbb\xa2\xe3\x81\x97\xe3\x81\xbe\xe3\x81"
      "\x99",
      "\xc3\x98 - Flips the polarity" },
    { "meterIn",
      "IN \xe2\x80\x95 \xe3\x83\x88\xe3\x83\xaa\xe3\x83\xa0\xe5\x89\x8d\xe3\x81\xae\xe5\xb9\xb3\xe5\x9d\x87\xe3\x83\xac\xe3"
      "\x83\x99\xe3\x83\xab\xef\xbc\x88VU\xef\xbc\x89\xe3\x80\x82\xe7\xb7\x91\xe3\x81\xae\xe7\xb7\x9a\xe3\x81\x8c 0 VU = "
      "-18 dBFS",
      "IN - Average level before the trim (VU). The green line is 0 VU = -18 dBFS" },
    { "meterOut",
      "OUT \xe2\x80\x95 \xe3\x83\x88\xe3\x83\xaa\xe3\x83\xa0\xe5\xbe\x8c\xe3\x81\xae\xe5\xb9\xb3\xe5\x9d\x87\xe3\x83\xac"
      "\xe3\x83\x99\xe3\x83\xab\xef\xbc\x88VU\xef\xbc\x89\xe3\x80\x82\xe7\xb7\x91\xe3\x81\xae\xe7\xb7\x9a\xe3\x81\xab\xe6"
      "\x8f\x83\xe3\x81\x88\xe3\x81\xb0\xe5\xae\x8c\xe4\xba\x86",
      "OUT - Average level after the trim (VU). Done when it sits on the green line" },
    { "clip",
      "CLIP \xe2\x80\x95 -0.2 dBFS \xe3\x82\x92\xe8\xb6\x85\xe3\x81\x88\xe3\x82\x8b\xe3\x81\xa8 2 \xe7\xa7\x92\xe7\x82\xb9"
      "\xe7\x81\xaf\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99",
      "CLIP - Lights for 2 seconds above -0.2 dBFS" },
    { "kov",
      "Kov \xe7\x89\x88\xe3\x81\xae\xe6\xa9\x9f\xe8\x83\xbd\xe3\x81\xa7\xe3\x81\x99",
      "Kov version feature" },
} };

const HelpText& defaultHelpText = helpTexts[1];

juce::String helpTextForKey (const juce::String& key)
{
    return helpTextForKey (key, displayLanguage());
}

juce::String helpTextForKey (const juce::String& key, HelpLanguage language)
{
    // juce::String's == compares code point by code point, case included.
    for (const auto& row : helpTexts)
        if (key == row.key)
            return localisedText (row.japanese, row.english, language);

    return {};
}

juce::String localisedText (const char* japanese, const char* english)
{
    return localisedText (japanese, english, displayLanguage());
}

juce::String localisedText (const char* japanese, const char* english, HelpLanguage language)
{
    const auto* chosen = language == HelpLanguage::japanese ? japanese : english;
    return chosen != nullptr ? juce::String::fromUTF8 (chosen) : juce::String();
}

HelpLanguage languageForName (const juce::String& languageName)
{
    const auto name = languageName.trim().toLowerCase();

    if (name == "ja" || name.startsWith ("ja-") || name.startsWith ("ja_"))
        return HelpLanguage::japanese;

    return HelpLanguage::english;
}

juce::String posixDisplayLanguage()
{
    const auto variable = [] (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value).trim() : juce::String();
    };

    // LANGUAGE lists preferences, best first; empty entries state none.
    juce::String name;

    for (const auto& entry : juce::StringArray::fromTokens (variable ("LANGUAGE"), ":", {}))
        if (name.isEmpty())
            name = entry.trim();

    for (const auto* fallback : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (name.isEmpty())
            name = variable (fallback);

    // language[_territory][.codeset][@modifier]
    name = name.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false).trim();

    if (name.isEmpty() || name == "C" || name == "POSIX")
        return "en";

    return name;
}

juce::String systemDisplayLanguage()
{
   #if JUCE_LINUX
    // The framework's answer here is a locale's display name ("Japanese-Japan")
    // and it switches the process locale to get it.
    return posixDisplayLanguage();
   #else
    return juce::SystemStats::getDisplayLanguage();
   #endif
}

HelpLanguage displayLanguage()
{
    // Asked once per process; later windows keep the first answer.
    static const auto language = languageForName (systemDisplayLanguage());
    return language;
}
