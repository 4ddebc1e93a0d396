/*
 * Tests the plug-in editor through a fixture that opens it on a fresh processor, makes it visible
 * and drains the message queue. It tears down in the reverse order: editor first, then the queue.
 * Controls are found among the editor's direct children by type or name, and their bounds,
 * defaults and parameter bindings are checked. Clicks and automation are driven through
 * triggerClick, direct mouseUp calls and setValueNotifyingHost. A host listener records what a
 * host would be told. A separate lifetime test opens and closes the editor fifty times while
 * another thread renders audio blocks.
 */
#include "editor/PluginEditor.h"
#include "ControlTestSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "StandardOutputCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    // Expected pixel colours for the rendering probes, compared within looksLike's default
    // tolerance of 24.
    const juce::Colour navyColour { 0xff232c45 };
    const juce::Colour innerDiscColour { 0xff495876 };
    const juce::Colour whiteKeyColour { 0xffffffff };

    // Normalised waveform values, passed straight to setValueNotifyingHost. Five buttons share the
    // steps 0, 0.25, 0.5, 0.75 and 1.
    constexpr float sine = 0.0f;
    constexpr float saw = 0.25f;
    constexpr float pulse = 1.0f;

    // Every child of a given type, in the order the editor added them.
    template <typename Type>
    std::vector<Type*> childrenOfType (juce::Component& parent)
    {
        std::vector<Type*> found;
        // Only direct children are searched, so controls nested inside another component are not
        // found.
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);
        return found;
    }

    template <typename Type>
    Type& childNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : childrenOfType<Type> (parent))
            if (child->getName() == name)
                return *child;

        // Records the failure, then throws, because there is no child to return a reference to.
        ADD_FAILURE() << "no child named " << name;
        throw std::runtime_error ("missing child");
    }

    // The component that a click at the point reaches is the control or one of its parts.
    bool takesTheMouseAt (juce::Component& parent, juce::Component& control, juce::Point<int> point)
    {
        // getComponentAt returns the innermost component under the point. A part nested inside the
        // control therefore counts through isParentOf.
        auto* hit = parent.getComponentAt (point);
        return hit == &control || control.isParentOf (hit);
    }

    // Records what a host would see of the parameters' values.
    struct HostRecorder : juce::AudioProcessorListener
    {
        // Runs on whichever thread changed the parameter, and keeps only the normalised value, in
        // arrival order.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float newValue) override { values.push_back (newValue); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<float> values;
    };

    // processor is declared before editor, so even without TearDown the editor would be destroyed
    // before the processor it refers to.
    class EditorTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            juceEnvironment();
            editor = std::make_unique<VelorineAudioProcessorEditor> (processor);
            // As in a host's window, so that hit tests find the children.
            editor->setVisible (true);
            // Runs the messages posted while the editor was built, so each test starts from a
            // settled editor.
            controls::dispatchPendingMessages();
        }

        void TearDown() override
        {
            // Closes the editor and then runs its queued messages while the processor still
            // exists.
            editor.reset();
            controls::dispatchPendingMessages();
        }

        void setWaveform (float normalised)
        {
            processor.parameters.getParameter (ParameterIDs::waveform)->setValueNotifyingHost (normalised);
        }

        // Names of the waveform buttons that are on, in the order they stand.
        juce::StringArray waveformButtonsOn()
        {
            juce::StringArray on;
            for (auto* button : childrenOfType<WaveformToggle> (*editor))
                if (button->getToggleState())
                    on.add (button->getName());
            return on;
        }

        // Both helpers take front() unchecked, so each assumes the editor has at least one child
        // of that type.
        juce::MidiKeyboardComponent& keyboard() { return *childrenOfType<juce::MidiKeyboardComponent> (*editor).front(); }
        VelorineSplashScreen& aboutPanel() { return *childrenOfType<VelorineSplashScreen> (*editor).front(); }

        VelorineAudioProcessor processor;
        std::unique_ptr<VelorineAudioProcessorEditor> editor;
    };
}

TEST_F (EditorTest, OpensAtItsFixedSizeWithTheKeyboardAlongTheBottom)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 375));
    EXPECT_FALSE (editor->isResizable());

    // Fifty pixels high at the bottom: 325 plus 50 gives 375. Its 20-pixel keys fit 40 white keys
    // across 800 pixels.
    EXPECT_EQ (keyboard().getBounds(), juce::Rectangle<int> (0, 325, 800, 50));
    EXPECT_EQ (keyboard().getKeyWidth(), 20.0f);
    // Before the about panel opens, the keyboard is the last child and so lies above every other
    // control.
    EXPECT_EQ (editor->getChildren().getLast(), &keyboard());

    // The about panel covers the whole editor but is hidden until the logo is clicked.
    EXPECT_EQ (aboutPanel().getBounds(), juce::Rectangle<int> (0, 0, 800, 375));
    EXPECT_FALSE (aboutPanel().isVisible());
}

TEST_F (EditorTest, PlacesEveryControlOnItsPanel)
{
    EXPECT_EQ (childrenOfType<Knob> (*editor).size(), 15u);
    EXPECT_EQ (childrenOfType<ImageToggle> (*editor).size(), 4u);
    EXPECT_EQ (childrenOfType<WaveformToggle> (*editor).size(), 5u);
    // ASSERT rather than EXPECT, because the lines below call front() on these lists.
    ASSERT_EQ (childrenOfType<PresetSelector> (*editor).size(), 1u);
    ASSERT_EQ (childrenOfType<ModeSelector> (*editor).size(), 1u);
    ASSERT_EQ (childrenOfType<ADSRVisualizer> (*editor).size(), 1u);

    EXPECT_EQ (childrenOfType<PresetSelector> (*editor).front()->getBounds(), juce::Rectangle<int> (255, 5, 250, 45));
    EXPECT_EQ (childrenOfType<ModeSelector> (*editor).front()->getBounds(), juce::Rectangle<int> (528, 5, 120, 45));
    EXPECT_EQ (childrenOfType<ADSRVisualizer> (*editor).front()->getBounds(), juce::Rectangle<int> (30, 105, 182, 85));

    // Left to right: Saw, Triangle, Sine, Square, Pulse, which is not the order of the choices.
    juce::StringArray leftToRight;
    for (auto* button : childrenOfType<WaveformToggle> (*editor))
        leftToRight.add (button->getName() + "@" + juce::String (button->getX()));
    // The buttons stand 55 pixels apart, for example 242 plus 55 gives 297.
    EXPECT_EQ (leftToRight.joinIntoString (" "), "Saw@242 Tri@297 Sin@352 Sqr@407 Pulse@462");

    EXPECT_EQ (childNamed<ImageToggle> (*editor, "FILTER").getBounds(), juce::Rectangle<int> (438, 199, 13, 13));
    EXPECT_EQ (childNamed<ImageToggle> (*editor, "Reverb").getBounds(), juce::Rectangle<int> (605, 240, 14, 14));

    // Where bounds overlap, the control added later takes the mouse: the filter-type box lies
    // over the resonance knob's lower part.
    auto* box = childrenOfType<juce::ComboBox> (*editor).front();
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (450, 270, 60, 28));
    // The point (480, 275) lies in both the box, from 450 to 510 across and 270 to 298 down, and
    // the resonance knob's place. The box wins because it was added later.
    EXPECT_TRUE (takesTheMouseAt (*editor, *box, { 480, 275 }));
}

TEST_F (EditorTest, ShowsTheParameterDefaults)
{
    EXPECT_EQ (waveformButtonsOn(), juce::StringArray ("Saw"));

    EXPECT_TRUE (childNamed<ImageToggle> (*editor, "FILTER").getToggleState());
    EXPECT_TRUE (childNamed<ImageToggle> (*editor, "Tremolo").getToggleState());
    EXPECT_FALSE (childNamed<ImageToggle> (*editor, "Chorus").getToggleState());
    EXPECT_TRUE (childNamed<ImageToggle> (*editor, "Reverb").getToggleState());

    auto* box = childrenOfType<juce::ComboBox> (*editor).front();
    EXPECT_EQ (box->getText(), "LP");
    EXPECT_EQ (box->getJustificationType().getFlags(), juce::Justification::centred);
}

TEST_F (EditorTest, SwitchesAndFilterTypeAreBoundToTheirParameters)
{
    auto& chorus = childNamed<ImageToggle> (*editor, "Chorus");
    // triggerClick posts the click, so the parameter changes only once the queue is run.
    chorus.triggerClick();
    controls::dispatchPendingMessages();
    // The switch is a boolean, so a raw value above 0.5 means on.
    EXPECT_TRUE (processor.parameters.getRawParameterValue (ParameterIDs::chorusEnabled)->load() > 0.5f);

    // Normalised 1.0 selects the last filter type, which the box must then show as "HP".
    processor.parameters.getParameter (ParameterIDs::filterType)->setValueNotifyingHost (1.0f);
    controls::dispatchPendingMessages();
    EXPECT_EQ (childrenOfType<juce::ComboBox> (*editor).front()->getText(), "HP");
}

TEST_F (EditorTest, ReleaseOverTheLogoOpensTheAboutPanel)
{
    struct Case { const char* name; juce::Point<int> down; juce::Point<int> up; bool opens; };
    // Together the cases bound the logo to x 650 to 789 and y 10 to 49, inclusive. The last case
    // shows that only the release point decides.
    const Case cases[] = {
        { "top-left corner", { 650, 10 }, { 650, 10 }, true },
        { "bottom-right corner", { 789, 49 }, { 789, 49 }, true },
        { "left of it", { 649, 30 }, { 649, 30 }, false },
        { "right of it", { 790, 30 }, { 790, 30 }, false },
        { "above it", { 700, 9 }, { 700, 9 }, false },
        { "below it", { 700, 50 }, { 700, 50 }, false },
        { "pressed on the background, released on the logo", { 560, 80 }, { 700, 30 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Hides the panel again, since an earlier case may have opened it.
        aboutPanel().setVisible (false);

        // Calls mouseUp directly, with release point up and press point down, instead of going
        // through a window.
        editor->mouseUp (controls::mouseEvent (*editor, c.up, c.down));

        EXPECT_EQ (aboutPanel().isVisible(), c.opens);
    }
}

TEST_F (EditorTest, OpenAboutPanelCoversTheKeyboardToo)
{
    editor->mouseUp (controls::mouseEvent (*editor, { 700, 30 }, { 700, 30 }));

    const auto& children = editor->getChildren();
    // The panel ends above the keyboard, though the keyboard was last before. A click at (400,
    // 350), on the keys, then reaches the panel.
    EXPECT_GT (children.indexOf (&aboutPanel()), children.indexOf (&keyboard()));
    EXPECT_TRUE (takesTheMouseAt (*editor, aboutPanel(), { 400, 350 }));
}

TEST_F (EditorTest, WaveformClickSendsTheButtonsValueAndTheButtonsFollow)
{
    // Starts from Sine, so that clicking Saw actually switches the radio group.
    setWaveform (sine);
    controls::dispatchPendingMessages();
    ASSERT_EQ (waveformButtonsOn(), juce::StringArray ("Sin"));

    HostRecorder host;
    processor.addListener (&host);
    childNamed<WaveformToggle> (*editor, "Saw").triggerClick();
    controls::dispatchPendingMessages();
    processor.removeListener (&host);

    // The radio group first switches Sine off, whose action sends its value again; then Saw's.
    EXPECT_EQ (host.values, (std::vector<float> { sine, saw }));
    EXPECT_EQ (waveformButtonsOn(), juce::StringArray ("Saw"));
}

TEST_F (EditorTest, ClickOnTheButtonThatIsOnSendsItsValueAgain)
{
    HostRecorder host;
    processor.addListener (&host);
    childNamed<WaveformToggle> (*editor, "Saw").triggerClick();
    controls::dispatchPendingMessages();
    processor.removeListener (&host);

    // A click on the button that is already on still sends exactly one value, and the selection
    // stays.
    EXPECT_EQ (host.values, (std::vector<float> { saw }));
    EXPECT_EQ (waveformButtonsOn(), juce::StringArray ("Saw"));
}

TEST_F (EditorTest, WaveformButtonsFollowAChangeMadeOnAnotherThread)
{
    HostRecorder host;
    processor.addListener (&host);

    std::thread automation ([this] { setWaveform (pulse); });
    // join ensures the parameter was set, and its update posted, before the buttons are checked.
    automation.join();

    // Nothing touches the buttons until the message thread runs the posted update.
    EXPECT_EQ (waveformButtonsOn(), juce::StringArray ("Saw"));

    controls::dispatchPendingMessages();
    processor.removeListener (&host);

    EXPECT_EQ (waveformButtonsOn(), juce::StringArray ("Pulse"));
    // The host hears the automation's own value once and nothing from the buttons following it.
    EXPECT_EQ (host.values, (std::vector<float> { pulse })) << "the update must not set the parameter again";
}

TEST_F (EditorTest, ClosingWithButtonUpdatesStillQueuedIsHarmless)
{
    std::thread automation ([this]
    {
        // Twenty changes cycle through all five waveform values, each posting a button update that
        // is still queued when the editor closes.
        for (int i = 0; i < 20; ++i)
            setWaveform (static_cast<float> (i % 5) / 4.0f);
    });
    automation.join();

    editor.reset();
    // Runs the stale updates after the editor is gone. Reaching SUCCEED without a crash is the
    // check.
    controls::dispatchPendingMessages();

    // A change after closing must reach no listener of the closed editor either.
    setWaveform (saw);
    controls::dispatchPendingMessages();
    SUCCEED();
}

TEST_F (EditorTest, RendersTheArtworkWithEveryControlInPlace)
{
    // The default-scale image is probed. The double-scale one is only saved for inspection.
    const auto image = renderComponent (*editor);
    saveRendering (renderComponent (*editor, 2.0f), "editor");

    ASSERT_EQ (image.getWidth(), 800);
    ASSERT_EQ (image.getHeight(), 375);

    struct Probe { const char* name; juce::Point<int> at; juce::Colour expected; };
    const Probe probes[] = {
        { "title band between the title and the preset box", { 230, 30 }, navyColour },
        { "centre of the attack knob", { 40, 265 }, innerDiscColour },
        { "centre of the master knob", { 740, 280 }, innerDiscColour },
        { "bottom of a white key", { 50, 370 }, whiteKeyColour },
    };

    for (const auto& p : probes)
    {
        SCOPED_TRACE (p.name);
        // On a miss, the message shows the actual colour with its alpha.
        EXPECT_TRUE (controls::looksLike (image.getPixelAt (p.at.x, p.at.y), p.expected))
            << image.getPixelAt (p.at.x, p.at.y).toDisplayString (true);
    }
}

// The host may open and close the view at any time while its audio thread renders.
TEST (EditorLifetime, OpensAndClosesFiftyTimesWhileBlocksRender)
{
    juceEnvironment();
    VelorineAudioProcessor processor;
    constexpr int blockSize = 256;
    // 256-sample blocks at 48 kHz, shared by the buffer on the audio thread.
    processor.prepareToPlay (48000.0, blockSize);

    // The engine's note lines would flood the test log.
    const StandardOutputCapture engineLines;
    // Shared between the two threads: stop ends the audio loop, blocks counts rendered blocks, and
    // allFinite is cleared by any NaN or infinite sample.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto& waveform = *processor.parameters.getParameter (ParameterIDs::waveform);
        auto& attack = *processor.parameters.getParameter (ParameterIDs::ampAttack);

        for (int i = 0; ! stop; ++i)
        {
            midi.clear();
            // Notes cycle through 48 to 71. Every seventh block, from block 0, also carries
            // all-notes-off.
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + i % 24, 0.8f), 0);
            if (i % 7 == 0)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            // Automation arriving with the block reaches the editor's listeners on this thread.
            waveform.setValueNotifyingHost (static_cast<float> (i % 5) / 4.0f);
            attack.setValueNotifyingHost (static_cast<float> (i % 10) / 10.0f);

            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int sample = 0; sample < blockSize; ++sample)
                    if (! std::isfinite (buffer.getSample (channel, sample)))
                        allFinite = false;
            ++blocks;
        }
    });

    // The openings overlap the rendering from its first block on.
    while (blocks == 0)
        std::this_thread::yield();

    for (int opening = 0; opening < 50; ++opening)
    {
        // The test owns the created editor through unique_ptr. While it is alive, the processor
        // must report it as active.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        controls::dispatchPendingMessages();
        editor.reset();
        controls::dispatchPendingMessages();
    }

    // Read before stopping, so it counts only blocks rendered while editors opened and closed.
    const int blocksWhileOpening = blocks;
    stop = true;
    audio.join();
    controls::dispatchPendingMessages();

    // After the last editor is destroyed, the processor must report none active.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_GT (blocksWhileOpening, 1);
    EXPECT_TRUE (allFinite.load());
}
