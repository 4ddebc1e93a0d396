#include "ParsableXml.h"

#include <cstring>

namespace
{
    constexpr int longestSafeDigitRun = 9;

    // Leading zeros are skipped by the reader and never overflow.
    bool digitRunFitsAnInt (juce::String::CharPointerType c)
    {
        while (*c == '0')
            ++c;

        int digits = 0;

        while (c.isDigit())
        {
            ++c;

            if (++digits > longestSafeDigitRun)
                return false;
        }

        return true;
    }

    // Reads the markup the way the parser does, for the plain well-formed XML that this program
    // writes and a text editor keeps, and measures how deep its elements nest. Anything else a
    // document might hold (a document type declaration, markup inside a tag, a quote or a '<'
    // where XML allows none, an entity without its ';') makes the reading of the two uncertain,
    // so such text is refused rather than measured.
    class NestingReader
    {
    public:
        NestingReader (const char* startOfText, const char* endOfText) : textStart (startOfText), c (startOfText), end (endOfText) {}

        bool nestsNoDeeperThan (int deepest)
        {
            int depth = 0;

            for (;;)
            {
                if (! skipText())
                    return false;

                // At the end the parser stops too, and an element left open is an error of its own.
                if (c == end)
                    return true;

                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (depth == 0 || ! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    // Only the XML declaration, which opens the text: the parser never returns
                    // from a processing instruction followed by text inside an element.
                    if (c != textStart || ! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    if (depth == 0 || ! skipPast (">"))
                        return false;

                    if (--depth == 0)
                        return true; // the parser reads one element and stops at its end
                }
                else
                {
                    bool opensContent = false;

                    if (! readTag (opensContent))
                        return false;

                    if (! opensContent && depth == 0)
                        return true;

                    if (opensContent && ++depth > deepest)
                        return false;
                }
            }
        }

    private:
        const char* const textStart;
        const char* c;
        const char* const end;

        static bool isNameCharacter (char ch) noexcept
        {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
                || ch == '_' || ch == '-' || ch == ':' || ch == '.';
        }

        bool startsWith (const char* literal) const noexcept
        {
            const auto length = (std::ptrdiff_t) std::strlen (literal);
            return end - c >= length && std::memcmp (c, literal, (size_t) length) == 0;
        }

        bool skipPast (const char* terminator) noexcept
        {
            const auto length = std::strlen (terminator);

            for (; c < end; ++c)
            {
                if ((size_t) (end - c) >= length && std::memcmp (c, terminator, length) == 0)
                {
                    c += length;
                    return true;
                }
            }

            return false;
        }

        void skipSpace() noexcept
        {
            while (c < end && juce::CharacterFunctions::isWhitespace (*c))
                ++c;
        }

        bool readName() noexcept
        {
            const auto* start = c;

            while (c < end && isNameCharacter (*c))
                ++c;

            return c != start;
        }

        // The parser takes everything up to the next ';' as the entity's name, wherever it is, and
        // steps over the character after a numeric reference's digits: both must be there.
        bool readEntity() noexcept
        {
            ++c;

            if (c < end && *c == '#')
                ++c;

            if (! readName() || c == end || *c != ';')
                return false;

            ++c;
            return true;
        }

        // Text up to the next '<' or the end; false on an entity that the parser would read past.
        bool skipText() noexcept
        {
            while (c < end && *c != '<')
            {
                if (*c == '&')
                {
                    if (! readEntity())
                        return false;
                }
                else
                {
                    ++c;
                }
            }

            return true;
        }

        bool readQuotedValue() noexcept
        {
            const auto quote = *c++;

            while (c < end && *c != quote)
            {
                if (*c == '<')
                    return false;

                if (*c == '&')
                {
                    if (! readEntity())
                        return false;
                }
                else
                {
                    ++c;
                }
            }

            if (c == end)
                return false;

            ++c;
            return true;
        }

        // A start tag, from its '<' up to its '>' or "/>".
        bool readTag (bool& opensContent) noexcept
        {
            ++c;

            if (! readName())
                return false;

            for (;;)
            {
                const auto* beforeSpace = c;
                skipSpace();

                if (startsWith ("/>"))
                {
                    c += 2;
                    opensContent = false;
                    return true;
                }

                if (startsWith (">"))
                {
                    ++c;
                    opensContent = true;
                    return true;
                }

                if (c == beforeSpace || ! readName())
                    return false;

                skipSpace();

                if (c == end || *c++ != '=')
                    return false;

                skipSpace();

                if (c == end || (*c != '"' && *c != '\''))
                    return false;

                if (! readQuotedValue())
                    return false;
            }
        }
    };

    // This program's documents nest three deep; a hand-edited one has no reason to go further.
    constexpr int deepestNestingAccepted = 32;
}

namespace ParsableXml
{
    bool isSafeToParse (const char* text, int numBytes)
    {
        if (numBytes <= 0)
            return true;

        if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
            return false;

        // The checked text may end early at a zero byte, as the parser's text does.
        const auto length = (int) strnlen (text, (size_t) numBytes);
        int position = 0;

        while (position < length && juce::CharacterFunctions::isWhitespace (text[position]))
            ++position;

        return NestingReader (text + position, text + length).nestsNoDeeperThan (deepestNestingAccepted);
    }

    bool isSafeToParse (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        return isSafeToParse (utf8, (int) std::strlen (utf8));
    }

    bool isSafeToReadAsInt (const juce::String& text)
    {
        auto c = text.getCharPointer().findEndOfWhitespace();

        if (*c == '-')
            ++c;

        return digitRunFitsAnInt (c);
    }

    bool isSafeToReadAsDouble (const juce::String& text)
    {
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        {
            if (*c != 'e' && *c != 'E')
                continue;

            auto exponent = c + 1;

            if (*exponent == '-' || *exponent == '+')
                ++exponent;

            if (! digitRunFitsAnInt (exponent))
                return false;
        }

        return true;
    }
}
