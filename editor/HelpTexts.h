#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The info bar's help texts in English and Japanese, and the display-language
// choice between them. Message thread.

// One row of the help table: a hover key and its texts (NUL-terminated UTF-8).
struct HelpText
{
    const char* key;
    const char* japanese;
    const char* english;
};

// Every hover key with its texts, in lookup order.
extern const std::array<HelpText, 7> helpTexts;

// The "learn" row, which the info bar also shows when no key has a text.
extern const HelpText& defaultHelpText;

enum class HelpLanguage
{
    english,
    japanese
};

// The text of the key (exact, case-sensitive match) in the display language;
// empty for a key that is not in the table.
juce::String helpTextForKey (const juce::String& key);
juce::String helpTextForKey (const juce::String& key, HelpLanguage language);

// The Japanese text when the display language is Japanese, else the English
// one; a null pointer gives the empty text.
juce::String localisedText (const char* japanese, const char* english);
juce::String localisedText (const char* japanese, const char* english, HelpLanguage language);

// Japanese for "ja" and names beginning "ja-" or "ja_", after trimming and
// lower-casing; English for everything else.
HelpLanguage languageForName (const juce::String& languageName);

// The user's first preferred language as POSIX names it: the first entry of
// LANGUAGE, else LC_ALL, LC_MESSAGES, LANG, without encoding or modifier
// ("ja_JP.UTF-8" gives "ja_JP"). "en" when none is set, and for the C and
// POSIX locales, which state no preference. Reads the environment each call.
juce::String posixDisplayLanguage();

// The system's display-language name: the POSIX preference on Linux, the
// framework's answer elsewhere.
juce::String systemDisplayLanguage();

// The language of the help texts, chosen at the first call and kept for the
// life of the process.
HelpLanguage displayLanguage();
