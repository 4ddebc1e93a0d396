#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Collects what the code under test writes to std::cout (the diagnostic lines) for as long as it
// lives, then hands the stream back.
class StandardOutputCapture
{
public:
    StandardOutputCapture() : previous (std::cout.rdbuf (captured.rdbuf())) {}
    ~StandardOutputCapture() { std::cout.rdbuf (previous); }

    StandardOutputCapture (const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator= (const StandardOutputCapture&) = delete;

    std::string text() const { return captured.str(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream stream (captured.str());

        for (std::string line; std::getline (stream, line);)
            result.push_back (line);

        return result;
    }

    void clear() { captured.str ({}); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
