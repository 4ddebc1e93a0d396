// Feeds arbitrary bytes to the processor's state restore, as a damaged project file would. After
// each input the instance must still play cleanly, and what it saves must restore to itself.
#include "FuzzEnvironment.h"

#include <cstddef>
#include <cstdint>

namespace
{
    VelorineAudioProcessor& processor()
    {
        // One instance for the whole run: construction reads and writes the preset file, which
        // would dominate the time per input.
        static auto* instance = new VelorineAudioProcessor();
        return *instance;
    }

    juce::MemoryBlock saved()
    {
        juce::MemoryBlock block;
        processor().getStateInformation (block);
        return block;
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
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    processor().setStateInformation (data, (int) size);
    FuzzEnvironment::requirePlayable (processor());

    const auto first = saved();
    processor().setStateInformation (first.getData(), (int) first.getSize());

    if (saved() != first)
        FuzzEnvironment::fail ("a saved state does not restore to the same bytes");

    return 0;
}
