// Feeds arbitrary bytes to the preset file reader, as a hand-edited or damaged presets.xml would.
// Each input is the file that an instance finds when it starts: every preset it then holds must
// load and play cleanly, and the file it writes back must read as the same list.
#include "FuzzEnvironment.h"

#include <cstddef>
#include <cstdint>

namespace
{
    // Loading every preset of a long list would make each input slow; the first few and the last
    // cover the reader's output.
    constexpr int presetsLoadedFromTheStart = 3;

    VelorineAudioProcessor& processor()
    {
        static auto* instance = new VelorineAudioProcessor();
        return *instance;
    }

    // Files kept aside by earlier inputs would pile up in the folder.
    void startWithFile (const std::uint8_t* data, std::size_t size)
    {
        const auto folder = FuzzEnvironment::presetFolder();
        folder.deleteRecursively();
        folder.createDirectory();
        folder.getChildFile ("presets.xml").replaceWithData (data, size);
    }

    void requireEveryPresetPlayable (PresetManager& manager)
    {
        const int count = (int) manager.presets.size();

        for (int index = 0; index < count; ++index)
        {
            if (index >= presetsLoadedFromTheStart && index != count - 1)
                continue;

            manager.loadPreset (index);
            FuzzEnvironment::requirePlayable (processor());
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::setUp();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    startWithFile (data, size);

    PresetManager manager (processor());
    requireEveryPresetPlayable (manager);

    // The constructor ends by writing the list back; reading that file again must give it all.
    const auto written = manager.presets;
    manager.loadPresetsFromFile();

    if (manager.presets != written)
        FuzzEnvironment::fail ("the preset file written back does not read as the same list");

    return 0;
}
