/*
 * Appends text and numbers to a fixed buffer, then writes the line out in one go. Each insertion
 * operator copies or formats into the free space and keeps one byte back for the newline. write
 * adds that newline, sends the whole line to standard output, flushes, and empties the buffer so
 * the object can be reused.
 */
#include "DiagnosticLine.h"

#include <charconv>
#include <iostream>

namespace
{
    // The standard stream's default float precision.
    constexpr int significantDigits = 6;
}

DiagnosticLine& DiagnosticLine::operator<< (const char* piece) noexcept
{
    // One place stays free for the end of line.
    while (*piece != '\0' && length < capacity - 1)
        text[length++] = *piece++;

    return *this;
}

DiagnosticLine& DiagnosticLine::operator<< (int number) noexcept
{
    // If a number does not fit in the space left, the conversion reports an error and the number
    // is dropped whole rather than cut; the length stays unchanged.
    const auto result = std::to_chars (text + length, text + capacity - 1, number);

    if (result.ec == std::errc())
        length = static_cast<std::size_t> (result.ptr - text);

    return *this;
}

DiagnosticLine& DiagnosticLine::operator<< (float number) noexcept
{
    const auto result = std::to_chars (text + length, text + capacity - 1, number,
                                       std::chars_format::general, significantDigits);

    if (result.ec == std::errc())
        length = static_cast<std::size_t> (result.ptr - text);

    return *this;
}

DiagnosticLine& DiagnosticLine::operator<< (bool state) noexcept
{
    return *this << (state ? "1" : "0");
}

void DiagnosticLine::write() noexcept
{
    text[length++] = '\n';
    std::cout.write (text, static_cast<std::streamsize> (length));
    std::cout.flush();
    length = 0;
}
