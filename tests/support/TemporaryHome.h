#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Gives this process a fresh HOME so that preset files and plug-in folders stay out of the
// user's own; removed again when the object goes.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velorine-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    std::filesystem::path path;
};
