#pragma once

#include <cstddef>

// The engine's diagnostic output: plain lines on standard output, written on whichever thread runs
// the operation, the audio thread included. A line is assembled in a fixed buffer and handed over
// in one write followed by a flush, so nothing is allocated and lines that several plug-in
// instances write at once never interleave inside a line. Numbers look as the standard stream's
// default formatting prints them: floats with up to six significant digits, bools as 1 or 0.
class DiagnosticLine
{
public:
    DiagnosticLine& operator<< (const char* text) noexcept;
    DiagnosticLine& operator<< (int number) noexcept;
    DiagnosticLine& operator<< (float number) noexcept;
    DiagnosticLine& operator<< (bool state) noexcept;

    // Ends the line and writes it to standard output.
    void write() noexcept;

private:
    // Room for the longest line the engine writes, with plenty to spare; anything beyond is cut.
    static constexpr std::size_t capacity = 256;

    char text[capacity] {};
    std::size_t length = 0;
};

template <typename... Pieces>
void writeDiagnosticLine (const Pieces&... pieces) noexcept
{
    DiagnosticLine line;
    (line << ... << pieces);
    line.write();
}
