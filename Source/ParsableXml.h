#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// The framework's XML parser mishandles three kinds of text: it steps past the end of text that
// is not valid UTF-8 (a stray lead byte makes it skip the terminating zero) or that ends inside a
// numeric character reference ("&#x41" with no end), and it loops forever on a processing
// instruction ("<?...?>") followed by text inside an element. The state block and the preset file
// are checked here before they reach it; none of these occurs in what this program writes, whose
// only processing instruction is the XML declaration at the start.
namespace ParsableXml
{
    // The parser steps over the character after a reference's digits, so that must not be the end.
    inline bool endsInsideAReference (const char* text, const char* end)
    {
        for (auto* c = text; c + 1 < end; ++c)
        {
            if (c[0] != '&' || c[1] != '#')
                continue;

            auto* after = c + 2;

            if (after < end && (*after == 'x' || *after == 'X'))
                ++after;

            while (after < end && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *after) >= 0)
                ++after;

            if (after >= end)
                return true;
        }

        return false;
    }

    inline bool isSafeToParse (const char* text, int numBytes)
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

        const char* const end = text + length;
        const char* const declarationEnd = (length - position >= 2 && std::strncmp (text + position, "<?", 2) == 0)
                                               ? text + position + 2
                                               : text + position;

        for (auto* c = declarationEnd; c + 1 < end; ++c)
            if (c[0] == '<' && c[1] == '?')
                return false;

        return ! endsInsideAReference (text, end);
    }

    inline bool isSafeToParse (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        return isSafeToParse (utf8, (int) std::strlen (utf8));
    }
}
