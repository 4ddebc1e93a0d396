#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// The framework's XML parser mishandles two kinds of text: it steps past the end of text that is
// not valid UTF-8 (a stray lead byte makes it skip the terminating zero), and it loops forever on
// a processing instruction ("<?...?>") followed by text inside an element. The state block and
// the preset file are checked here before they reach it; neither kind occurs in what this program
// writes, whose only processing instruction is the XML declaration at the start.
namespace ParsableXml
{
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

        return true;
    }

    inline bool isSafeToParse (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        return isSafeToParse (utf8, (int) std::strlen (utf8));
    }
}
