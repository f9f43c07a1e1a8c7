#include "CommandLine.h"

namespace nordavelhost
{

// Options that take no value.
static bool isFlag (const juce::String& key)
{
    return key == "help" || key == "replay";
}

bool CommandLine::parse (const juce::StringArray& words, juce::String& error)
{
    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];

        if (word.startsWith ("--"))
        {
            auto key = word.substring (2);
            juce::String value;

            if (key.contains ("="))
            {
                value = key.fromFirstOccurrenceOf ("=", false, false);
                key = key.upToFirstOccurrenceOf ("=", false, false);
            }
            else if (! isFlag (key))
            {
                if (i + 1 >= words.size())
                {
                    error = "option --" + key + " needs a value";
                    return false;
                }

                value = words[++i];
            }

            options.emplace_back (key, value);
        }
        else if (command.isEmpty())
        {
            command = word;
        }
        else if (bundlePath.isEmpty())
        {
            bundlePath = word;
        }
        else
        {
            error = "unexpected argument '" + word + "'";
            return false;
        }
    }

    return true;
}

bool CommandLine::has (const juce::String& key) const
{
    for (auto& [k, v] : options)
        if (k == key)
            return true;

    return false;
}

juce::String CommandLine::get (const juce::String& key, const juce::String& fallback) const
{
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == key)
            return it->second;

    return fallback;
}

juce::StringArray CommandLine::getAll (const juce::String& key) const
{
    juce::StringArray result;

    for (auto& [k, v] : options)
        if (k == key)
            result.add (v);

    return result;
}

bool CommandLine::getNumber (const juce::String& key, double fallback, double& result, juce::String& error) const
{
    result = fallback;

    if (! has (key))
        return true;

    const auto text = get (key).trim();

    if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
    {
        error = "option --" + key + " needs a number, got '" + text + "'";
        return false;
    }

    result = text.getDoubleValue();
    return true;
}

bool CommandLine::getSettings (const juce::String& key, std::vector<Setting>& result, juce::String& error) const
{
    for (auto& text : getAll (key))
    {
        if (! text.contains ("="))
        {
            error = "--" + key + " needs name=value, got '" + text + "'";
            return false;
        }

        result.push_back ({ text.upToFirstOccurrenceOf ("=", false, false).trim(),
                            text.fromFirstOccurrenceOf ("=", false, false).trim() });
    }

    return true;
}

bool CommandLine::checkKnown (const juce::StringArray& knownKeys, juce::String& error) const
{
    for (auto& [k, v] : options)
    {
        if (! knownKeys.contains (k))
        {
            error = "unknown option --" + k + " for '" + command + "'";
            return false;
        }
    }

    return true;
}

} // namespace nordavelhost
