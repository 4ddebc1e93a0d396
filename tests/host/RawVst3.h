#pragma once

// The module reached through the raw VST3 interfaces, below JUCE's hosting layer, the way a host
// other than JUCE's talks to it.
#include "HostFixture.h"

// The SDK's own host classes first: JUCE's header undefines the object macros they rely on.
#include <public.sdk/source/vst/hosting/hostclasses.h>
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <dlfcn.h>

namespace RawVst3
{
    using namespace Steinberg;

    inline juce::String toString (const Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    // The loaded module, entered and left the way a Linux host does it.
    class Module
    {
    public:
        Module()
        {
            const auto library = VelorineHost::bundle().getChildFile ("Contents/x86_64-linux/Velorine.so");
            handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
                return;

            if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
                entered = moduleEntry (handle);

            if (auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory")))
                factory = getFactory();
        }

        ~Module()
        {
            if (factory != nullptr)
                factory->release();

            if (handle != nullptr)
            {
                if (auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")); moduleExit != nullptr && entered)
                    moduleExit();
                dlclose (handle);
            }
        }

        Module (const Module&) = delete;
        Module& operator= (const Module&) = delete;

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
    };

    template <typename Interface>
    Interface* query (FUnknown* object)
    {
        Interface* result = nullptr;
        if (object != nullptr && object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) == kResultOk)
            return result;
        return nullptr;
    }

    template <typename Interface>
    Interface* create (IPluginFactory& factory, int classIndex)
    {
        PClassInfo info;
        factory.getClassInfo (classIndex, &info);
        Interface* object = nullptr;
        factory.createInstance (info.cid, Interface::iid, reinterpret_cast<void**> (&object));
        return object;
    }

    struct ScopedRelease
    {
        FUnknown* object;
        ~ScopedRelease() { if (object != nullptr) object->release(); }
    };

    // A component and its controller, initialised with a host context and connected to each
    // other the way a host sets up a plug-in that is not a single component: the framework's
    // controller learns its parameters, units and programs only through that connection.
    class ConnectedPlugin
    {
    public:
        explicit ConnectedPlugin (IPluginFactory& factory)
            : component (create<Vst::IComponent> (factory, 0)),
              controller (create<Vst::IEditController> (factory, 1))
        {
            if (component == nullptr || controller == nullptr)
                return;

            component->initialize (host.get());
            controller->initialize (host.get());

            componentPoint = query<Vst::IConnectionPoint> (component);
            controllerPoint = query<Vst::IConnectionPoint> (controller);

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        ~ConnectedPlugin()
        {
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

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
        }

        ConnectedPlugin (const ConnectedPlugin&) = delete;
        ConnectedPlugin& operator= (const ConnectedPlugin&) = delete;

        // The SDK's host context is not reference-counted (its release does nothing): owned here.
        std::unique_ptr<Vst::HostApplication> host = std::make_unique<Vst::HostApplication>();
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
    };
}
