#pragma once

#include <juce_core/juce_core.h>

// The framework's XML parser mishandles some kinds of text: it steps past the end of text that
// is not valid UTF-8 (a stray lead byte makes it skip the terminating zero) or that ends inside a
// numeric character reference ("&#x41" with no end), it loops forever on a processing
// instruction ("<?...?>") followed by text inside an element, and it descends one call deeper
// for every element it opens, so elements nested a hundred thousand deep overflow the stack
// (also when they come from an entity that a document type declaration defines). The state block
// and the preset file are checked here before they reach it; none of these occurs in what this
// program writes, whose only processing instruction is the XML declaration at the start and
// whose elements nest three deep.
namespace ParsableXml
{
    // The text of a state block: numBytes at most, ending early at a zero byte.
    bool isSafeToParse (const char* text, int numBytes);
    bool isSafeToParse (const juce::String& text);

    // The framework reads a number's digits into a plain int as it goes, which overflows (undefined
    // behaviour) on an integer of ten digits or more and on a decimal exponent of that length. No
    // parameter or index needs such a number; texts holding one are not handed to it.
    bool isSafeToReadAsInt (const juce::String& text);
    bool isSafeToReadAsDouble (const juce::String& text);
}
