// Talks to the module through the raw VST3 interfaces, below JUCE's hosting layer, to check what
// a host's scan sees: the factory, its classes and their IDs, the parameter list, units and programs.
#include "HostFixture.h"

// The SDK's own host classes first: JUCE's header undefines the object macros they rely on.
#include <public.sdk/source/vst/hosting/hostclasses.h>
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "JuceEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace Steinberg;

namespace
{
    // String128 is a fixed array of UTF-16 units. It is read as a JUCE UTF-16 pointer up to its
    // terminating zero.
    juce::String toString (const Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    // Packs the 16 TUID bytes into four 32-bit words, earliest byte most significant. Bytes AB CD
    // EF 01 give the word "ABCDEF01". Words are separated by single spaces.
    juce::String classIdWords (const TUID id)
    {
        juce::String words;
        for (int word = 0; word < 4; ++word)
        {
            uint32 value = 0;
            for (int byte = 0; byte < 4; ++byte)
                value = (value << 8) | (uint8) id[word * 4 + byte];
            // toHexString drops leading zeros, so the padding turns 0x1234 into "00001234".
            words << (word > 0 ? " " : "") << juce::String::toHexString ((juce::int64) value).toUpperCase().paddedLeft ('0', 8);
        }
        return words;
    }

    // Multiplies by 31 and adds each byte, wrapping at 32 bits, then clears the top bit so the
    // result lies in 0..0x7fffffff. For "ab": 97, then 97 × 31 + 98 = 3105.
    uint32 hashedParameterID (const char* id)
    {
        uint32 hash = 0;
        for (auto* c = id; *c != 0; ++c)
            hash = hash * 31 + (uint32) (unsigned char) *c;
        return hash & 0x7fffffffu;
    }

    // The loaded module, entered and left the way a Linux host does it.
    class Module
    {
    public:
        Module()
        {
            const auto library = VelorineHost::bundle().getChildFile ("Contents/x86_64-linux/Velorine.so");
            // RTLD_NOW resolves every symbol at load time, so an unresolved one makes dlopen fail
            // here. RTLD_LOCAL keeps the library's symbols out of the global namespace.
            handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
                return;

            // ModuleEntry receives the library handle. Its result is stored so that ModuleExit
            // runs only after a successful entry.
            if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
                entered = moduleEntry (handle);

            // If the symbol is missing, factory stays null, which SetUp asserts against.
            if (auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory")))
                factory = getFactory();
        }

        ~Module()
        {
            // Teardown runs in reverse: the factory reference is dropped first, then ModuleExit is
            // called, and dlclose runs last, since the factory's code lives in the library.
            if (factory != nullptr)
                factory->release();

            if (handle != nullptr)
            {
                if (auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")); moduleExit != nullptr && entered)
                    moduleExit();
                dlclose (handle);
            }
        }

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
    };

    template <typename Interface>
    Interface* query (FUnknown* object)
    {
        Interface* result = nullptr;
        // On success queryInterface hands back an added reference, which the caller must release.
        // ScopedRelease or the ConnectedPlugin destructor does this. A null object or a failed
        // query gives null.
        if (object != nullptr && object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) == kResultOk)
            return result;
        return nullptr;
    }

    template <typename Interface>
    Interface* create (IPluginFactory& factory, int classIndex)
    {
        // Neither call's return code is checked. object stays null unless createInstance writes to
        // it, so callers test the returned pointer.
        PClassInfo info;
        factory.getClassInfo (classIndex, &info);
        Interface* object = nullptr;
        factory.createInstance (info.cid, Interface::iid, reinterpret_cast<void**> (&object));
        return object;
    }

    struct ScopedRelease
    {
        FUnknown* object;
        // Drops one reference at scope exit. A null object is skipped.
        ~ScopedRelease() { if (object != nullptr) object->release(); }
    };

    // A component and its controller, initialised with a host context and connected to each
    // other the way a host sets up a plug-in that is not a single component: the framework's
    // controller learns its parameters, units and programs only through that connection.
    class ConnectedPlugin
    {
    public:
        // Class index 0 is expected to be the component and index 1 the controller, the order
        // OffersTheComponentAndTheController checks.
        explicit ConnectedPlugin (IPluginFactory& factory)
            : component (create<Vst::IComponent> (factory, 0)),
              controller (create<Vst::IEditController> (factory, 1))
        {
            // If either instance is missing, neither is initialised or connected.
            if (component == nullptr || controller == nullptr)
                return;

            component->initialize (host);
            controller->initialize (host);

            componentPoint = query<Vst::IConnectionPoint> (component);
            controllerPoint = query<Vst::IConnectionPoint> (controller);

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                // Connected in both directions, because each side sends messages to the other.
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        ~ConnectedPlugin()
        {
            // Disconnected first, while both objects are still initialised.
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            // Each connection point came from query and holds its own reference.
            for (FUnknown* point : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint })
                if (point != nullptr)
                    point->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }

            // The host context goes last, after both objects it was given to are terminated.
            host->release();
        }

        Vst::HostApplication* host = new Vst::HostApplication();
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
    };
}

class Factory : public testing::Test
{
protected:
    void SetUp() override
    {
        juceEnvironment();
        // dlerror reports the loader's message when dlopen failed.
        ASSERT_NE (module.handle, nullptr) << dlerror();
        ASSERT_TRUE (module.entered);
        ASSERT_NE (module.factory, nullptr);
    }

    Module module;
};

TEST_F (Factory, NamesItsVendorWithUnicodeStrings)
{
    PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Quillfern");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 0x10);
}

TEST_F (Factory, OffersTheComponentAndTheController)
{
    struct Case { const char* category; const char* classId; };
    const Case cases[] = {
        { kVstAudioEffectClass, "ABCDEF01 9182FAEB 514C464E 56454C4E" },
        { kVstComponentControllerClass, "ABCDEF01 1234ABCD 514C464E 56454C4E" },
    };

    auto* factory2 = query<IPluginFactory2> (module.factory);
    ASSERT_NE (factory2, nullptr);
    ScopedRelease releaseFactory2 { factory2 };

    // Exactly two classes: the component and the controller.
    ASSERT_EQ (module.factory->countClasses(), (int32) std::size (cases));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].category);
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);

        EXPECT_STREQ (info.category, cases[i].category);
        EXPECT_STREQ (info.name, "Velorine");
        EXPECT_EQ (classIdWords (info.cid), cases[i].classId);
        EXPECT_EQ (info.classFlags, 2u);
        EXPECT_STREQ (info.subCategories, "Instrument|Synth");
        EXPECT_STREQ (info.vendor, "Quillfern");
        EXPECT_STREQ (info.version, "0.5.0");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
    }
}

TEST_F (Factory, ComponentRefuses64BitProcessingAndNamesItsBuses)
{
    auto* component = create<Vst::IComponent> (*module.factory, 0);
    ASSERT_NE (component, nullptr);
    ScopedRelease releaseComponent { component };
    // Initialised with no host context, unlike ConnectedPlugin. This test needs no controller
    // connection.
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    auto* processor = query<Vst::IAudioProcessor> (component);
    ASSERT_NE (processor, nullptr);
    ScopedRelease releaseProcessor { processor };

    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    // Anything other than kResultTrue passes, not only kResultFalse.
    EXPECT_NE (processor->canProcessSampleSize (Vst::kSample64), kResultTrue);
    EXPECT_EQ (processor->getLatencySamples(), 0u);
    EXPECT_EQ (processor->getTailSamples(), 0u);

    // No audio input bus and no event output bus.
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kOutput), 0);

    Vst::BusInfo bus;
    ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kOutput, 0, bus), kResultOk);
    EXPECT_EQ (toString (bus.name), "Output");
    EXPECT_EQ (bus.channelCount, 2);
    EXPECT_EQ (bus.busType, Vst::kMain);
    EXPECT_TRUE ((bus.flags & Vst::BusInfo::kDefaultActive) != 0);

    ASSERT_EQ (component->getBusInfo (Vst::kEvent, Vst::kInput, 0, bus), kResultOk);
    EXPECT_EQ (toString (bus.name), "MIDI Input");
    EXPECT_EQ (bus.channelCount, 16);

    TUID controllerId;
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    EXPECT_EQ (classIdWords (controllerId), "ABCDEF01 1234ABCD 514C464E 56454C4E");

    // Terminated before the two ScopedRelease objects drop their references on scope exit:
    // processor first, then component. A failed ASSERT above skips this call.
    component->terminate();
}

TEST_F (Factory, ControllerListsOwnBypassAndMidiControllerParameters)
{
    ConnectedPlugin plugin (*module.factory);
    auto* controller = plugin.controller;
    ASSERT_NE (controller, nullptr);

    const char* ownIds[] = { "masterLevel", "unisonAmount", "ampAttack", "ampDecay", "ampSustain", "ampRelease",
                             "cutoffFreq", "filterResonance", "filterType", "tremoloFreq", "tremoloDepth",
                             "chorusRate", "chorusDepth", "chorusMix", "waveform", "filterEnabled",
                             "tremoloEnabled", "chorusEnabled", "reverbEnabled", "reverbMix", "reverbDecay",
                             "voiceMode" };

    // 22 own parameters + 1 bypass + 16 channels × 130 controller numbers = 22 + 1 + 2080 = 2103.
    ASSERT_EQ (controller->getParameterCount(), 2103);

    Vst::ParameterInfo info;
    for (int i = 0; i < (int) std::size (ownIds); ++i)
    {
        SCOPED_TRACE (ownIds[i]);
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);
        EXPECT_EQ (info.id, hashedParameterID (ownIds[i]));
        EXPECT_EQ (info.unitId, 0);
        EXPECT_TRUE ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0);
    }

    // Index 22 follows the 22 own parameters at indices 0–21.
    ASSERT_EQ (controller->getParameterInfo (22, info), kResultOk);
    EXPECT_EQ (info.id, 0x62797073u);
    EXPECT_EQ (toString (info.title), "Bypass");
    EXPECT_TRUE ((info.flags & Vst::ParameterInfo::kIsBypass) != 0);

    for (int channel = 0; channel < 16; ++channel)
    {
        for (int number : { 0, 64, 129 })
        {
            // Index is 23 + channel × 130 + number. Channel 1, number 64 gives index 217 and ID
            // offset 194. The numbers 0, 64 and 129 test the first, a middle and the last of each
            // channel's 130 entries.
            ASSERT_EQ (controller->getParameterInfo (23 + channel * 130 + number, info), kResultOk);
            EXPECT_EQ (info.id, 0x6D636D00u + (uint32) (channel * 130 + number));
            // Channel numbers in the title count from 0.
            EXPECT_EQ (toString (info.title), "MIDI CC " + juce::String (channel) + "|" + juce::String (number));
            EXPECT_EQ (info.flags, 0);
            EXPECT_EQ (info.defaultNormalizedValue, 0.0);
        }
    }
}

TEST_F (Factory, OneUnitWithOneUnnamedProgram)
{
    ConnectedPlugin plugin (*module.factory);
    auto* controller = plugin.controller;
    ASSERT_NE (controller, nullptr);

    // Queried from the controller, whose units and programs depend on the connection
    // ConnectedPlugin sets up.
    auto* units = query<Vst::IUnitInfo> (controller);
    ASSERT_NE (units, nullptr);
    ScopedRelease releaseUnits { units };

    ASSERT_EQ (units->getUnitCount(), 1);
    Vst::UnitInfo unit;
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultOk);
    EXPECT_EQ (unit.id, 0);
    EXPECT_EQ (toString (unit.name), "Root Unit");
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    // The unit's program list ID must equal the list ID checked below.
    EXPECT_EQ ((uint32) unit.programListId, 0x70727374u);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list;
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ ((uint32) list.id, 0x70727374u);
    EXPECT_EQ (toString (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    // Brace initialisation zeroes the buffer, so toString reads an empty string if nothing is
    // written.
    Vst::String128 programName {};
    ASSERT_EQ (units->getProgramName (list.id, 0, programName), kResultOk);
    EXPECT_EQ (toString (programName), "");
}
