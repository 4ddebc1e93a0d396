#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
    // Gives this process a fresh HOME so that preset files and plug-in folders stay out of the
    // user's own; removed again when the tests end.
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

    private:
        std::filesystem::path path;
    };
}

int main (int argc, char** argv)
{
    TemporaryHome home;
    testing::InitGoogleTest (&argc, argv);

    // Parameter trees, timers and plug-in instances expect a message manager; it must also be
    // gone before static destruction starts.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
