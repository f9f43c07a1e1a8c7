#include "StateText.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short by the end of the text.
bool isStrictUtf8 (const unsigned char* s, size_t n)
{
    for (size_t i = 0; i < n;)
    {
        const unsigned c = s[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        unsigned low = 0x80, high = 0xbf;   // the allowed range of the second byte

        if (c >= 0xc2 && c <= 0xdf)       length = 2;
        else if (c == 0xe0)               { length = 3; low = 0xa0; }
        else if (c == 0xed)               { length = 3; high = 0x9f; }
        else if (c >= 0xe1 && c <= 0xef)  length = 3;
        else if (c == 0xf0)               { length = 4; low = 0x90; }
        else if (c >= 0xf1 && c <= 0xf3)  length = 4;
        else if (c == 0xf4)               { length = 4; high = 0x8f; }
        else                              return false;

        if (n - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexDigit (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool startsWithNoCase (const char* p, const char* end, const char* word)
{
    const auto n = std::strlen (word);

    if ((size_t) (end - p) < n)
        return false;

    for (size_t i = 0; i < n; ++i)
    {
        auto c = p[i];

        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

        if (c != word[i])
            return false;
    }

    return true;
}

// The scan of the markup. It only looks for what the parser mishandles; the
// parser still decides whether the document is well-formed.
class MarkupScan
{
public:
    MarkupScan (const char* begin, const char* endOfText) : p (begin), end (endOfText) {}

    bool run()
    {
        skipSpace();

        // The declaration is the one processing instruction allowed.
        if (startsWith ("<?xml") && ! skipPast ("?>", 0))
            return false;

        int depth = 0;

        while (p < end)
        {
            if (*p == '&')
            {
                if (! entity())
                    return false;

                continue;
            }

            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->", 4))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>", 9))
                    return false;
            }
            else if (startsWith ("<!") || startsWith ("<?"))
            {
                return false;   // DOCTYPE, other declarations, processing instructions
            }
            else if (startsWith ("</"))
            {
                if (depth == 0 || ! skipPast (">", 0))
                    return false;

                --depth;
            }
            else
            {
                ++p;
                bool opened = false;

                if (! startTag (opened))
                    return false;

                if (opened && ++depth > nordavel::maxStateNesting)
                    return false;
            }
        }

        return true;
    }

private:
    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    // Past the first s that begins at least from bytes into the construct, as
    // the parser looks for it.
    bool skipPast (const char* s, size_t from)
    {
        const std::string_view rest (p, (size_t) (end - p));
        const auto at = rest.find (s, from);

        if (at == std::string_view::npos)
            return false;

        p += at + std::strlen (s);
        return true;
    }

    void skipSpace()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    std::string_view name()
    {
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        return { start, (size_t) (p - start) };
    }

    // One of the five predefined entities or a character reference to a
    // character that UTF-8 can hold; p is at the '&'.
    bool entity()
    {
        ++p;

        for (const char* predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWithNoCase (p, end, predefined))
            {
                p += std::strlen (predefined);
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;

        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        const int base = hex ? 16 : 10;

        if (hex)
            ++p;

        long code = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const int d = hexDigit (*p);

            if (d < 0 || d >= base || digits >= 8)
                return false;

            code = code * base + d;
        }

        if (p == end || digits == 0)
            return false;

        ++p;
        return code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }

    // After the '<' of a start tag: its name, then attributes, each named
    // once, up to "/>" or ">".
    bool startTag (bool& opened)
    {
        if (name().empty())
            return false;

        attributes.clear();

        for (;;)
        {
            skipSpace();

            if (startsWith ("/>") || startsWith (">"))
            {
                opened = *p == '>';
                p += opened ? 1 : 2;
                return namesDiffer();
            }

            const auto attribute = name();

            // The tree reads a "base64:" attribute as binary data under the name
            // without the prefix, allocating the size its text claims.
            if (attribute.empty() || attribute.substr (0, 7) == "base64:")
                return false;

            attributes.push_back (attribute);

            skipSpace();

            if (p == end || *p != '=')
                return false;

            ++p;
            skipSpace();

            if (p == end || (*p != '"' && *p != '\''))
                return false;

            const char quote = *p++;

            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    if (! entity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            if (p == end)
                return false;

            ++p;
        }
    }

    // No attribute of the element just read is named twice.
    bool namesDiffer()
    {
        std::sort (attributes.begin(), attributes.end());
        return std::adjacent_find (attributes.begin(), attributes.end()) == attributes.end();
    }

    const char* p;
    const char* end;
    std::vector<std::string_view> attributes;
};
} // namespace

bool nordavel::isAcceptableStateText (const char* text, size_t size)
{
    if (text == nullptr || size == 0 || size > maxStateTextBytes
        || ! isStrictUtf8 (reinterpret_cast<const unsigned char*> (text), size))
        return false;

    // The parser sees the text up to its first 0.
    const auto* nul = static_cast<const char*> (std::memchr (text, 0, size));
    return MarkupScan (text, nul != nullptr ? nul : text + size).run();
}
