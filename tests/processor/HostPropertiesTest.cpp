/*
 * Checks what the processor reports to hosts: its tail length, its MIDI and CLAP note names, where
 * the bypass parameter sits, and CLAP preset loading. It also checks which bus layouts are
 * accepted for a VST3 and for an AAX wrapper, and that deleting through each base class runs the
 * destructor fully. The layout helpers build BusesLayout values from stereo inputs, a stereo main
 * output and sixteen optional aux outputs. makeFor creates an instance that sees itself as built
 * by a given wrapper.
 */
#include <gtest/gtest.h>

#include <processor/Quenz.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Adds numInputs stereo input buses, then the given output sets in order.
Layout makeLayout (int numInputs, std::initializer_list<juce::AudioChannelSet> outputs)
{
    Layout layout;
    for (int i = 0; i < numInputs; ++i)
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
    for (const auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}

// Always yields 17 outputs: the stereo main bus, then aux buses 1 to 16. Each aux bus is auxSet if
// its number is listed, otherwise disabled. For example, {3, 7} gives buses 3 and 7 as auxSet and
// the other fourteen disabled.
Layout mainPlusAux (std::initializer_list<int> enabledAux, juce::AudioChannelSet auxSet = juce::AudioChannelSet::stereo())
{
    Layout layout = makeLayout (0, { juce::AudioChannelSet::stereo() });
    for (int bus = 1; bus <= 16; ++bus)
        layout.outputBuses.add (std::find (enabledAux.begin(), enabledAux.end(), bus) != enabledAux.end() ? auxSet
                                                                                                          : juce::AudioChannelSet::disabled());
    return layout;
}

// Every aux bus enabled as stereo, so all 17 outputs are stereo.
Layout allSeventeen()
{
    return mainPlusAux ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
}

/** Builds the processor as a given plug-in format's wrapper would. */
std::unique_ptr<quenz::Quenz> makeFor (juce::AudioProcessor::WrapperType type)
{
    // The AudioProcessor constructor reads this setting to decide its wrapperType. Resetting it
    // right after keeps later instances in the same process from inheriting it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto plugin = std::make_unique<quenz::Quenz>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return plugin;
}
} // namespace

TEST (HostProperties, TailAndMidiNoteNames)
{
    quenz::Quenz plugin;
    EXPECT_EQ (plugin.getTailLengthSeconds(), 2.0);

    // Two key ranges name the same voices: 36 and 60 are both "kick a", and 53 and 77 are both
    // "crash". The notes just outside those ranges (35, 54, 59, 78) and -1 have no name. Each note
    // is checked on channels 1 and 10, so the channel must not change the answer.
    const std::vector<std::pair<int, std::optional<juce::String>>> cases {
        { 36, "kick a" },
        { 53, "crash" },
        { 60, "kick a" },
        { 77, "crash" },
        { 43, "tom l" },
        { 70, "rimshot" },
        { 35, std::nullopt },
        { 54, std::nullopt },
        { 59, std::nullopt },
        { 78, std::nullopt },
        { -1, std::nullopt },
    };
    for (const auto& [note, name] : cases)
        for (const auto channel : { 1, 10 })
            EXPECT_EQ (plugin.getNameForMidiNoteNumber (note, channel), name) << note;
}

TEST (HostProperties, TheHostsBypassIsTheLastOfOurOwnParameters)
{
    quenz::Quenz plugin;
    const auto& parameters = plugin.getParameters();
    // 1041 parameters, with the bypass at index 1040, the last one.
    ASSERT_EQ (parameters.size(), 1041);
    auto* bypass = plugin.getBypassParameter();
    ASSERT_EQ (bypass, parameters[1040]);
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID&> (*bypass).paramID, "bypass");
}

TEST (HostProperties, ClapNoteNamesPairTheUpperAndLowerNoteOfEachVoice)
{
    quenz::Quenz plugin;
    EXPECT_TRUE (plugin.supportsNoteName());
    // 36 records, two per voice. The even index holds the upper key and the odd index the lower,
    // for example index 2 is "kick b" on 61 and index 3 is "kick b" on 37.
    ASSERT_EQ (plugin.noteNameCount(), 36);

    struct Case
    {
        int index;
        const char* name;
        int key;
    };
    for (const auto& c : { Case { 0, "kick a", 60 }, Case { 1, "kick a", 36 }, Case { 2, "kick b", 61 }, Case { 3, "kick b", 37 },
                           Case { 34, "crash", 77 }, Case { 35, "crash", 53 } })
    {
        qlib::clap::clap_note_name record;
        // Filling the name with 'x' first makes the string compare fail unless noteNameGet writes
        // a terminated name.
        std::fill (std::begin (record.name), std::end (record.name), 'x');
        ASSERT_TRUE (plugin.noteNameGet (c.index, &record));
        EXPECT_STREQ (record.name, c.name);
        EXPECT_EQ (record.key, c.key);
        EXPECT_EQ (record.port, -1);
        EXPECT_EQ (record.channel, -1);
    }

    qlib::clap::clap_note_name record {};
    // Index 36, one past the end, a negative index and a null record are all refused.
    EXPECT_FALSE (plugin.noteNameGet (36, &record));
    EXPECT_FALSE (plugin.noteNameGet (-1, &record));
    EXPECT_FALSE (plugin.noteNameGet (0, nullptr));
}

TEST (HostProperties, ClapPresetLoadTakesOnlyFiles)
{
    quenz::Quenz plugin;
    EXPECT_TRUE (plugin.supportsPresetLoad());
    // Only a file location is accepted, and even that fails without a path.
    EXPECT_FALSE (plugin.presetLoadFromLocation (qlib::clap::presetLocationPlugin, "anything", nullptr));
    EXPECT_FALSE (plugin.presetLoadFromLocation (qlib::clap::presetLocationFile, nullptr, nullptr));
}

TEST (HostProperties, BusLayoutsOutsideAax)
{
    // Outside AAX, only the stereo main bus alone or all seventeen stereo outputs pass. A partial
    // aux set, any input, a mono main bus or no outputs at all is refused.
    const auto plugin = makeFor (juce::AudioProcessor::wrapperType_VST3);
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (plugin->isBusesLayoutSupported (makeLayout (0, { stereo })));
    EXPECT_TRUE (plugin->isBusesLayoutSupported (allSeventeen()));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (mainPlusAux ({ 3, 7 })));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (makeLayout (1, { stereo })));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (makeLayout (0, { juce::AudioChannelSet::mono() })));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (makeLayout (0, {})));
}

TEST (HostProperties, BusLayoutsInAax)
{
    // AAX accepts any subset of stereo aux buses, including none, but not a mono aux bus or a mono
    // main bus.
    const auto plugin = makeFor (juce::AudioProcessor::wrapperType_AAX);

    EXPECT_TRUE (plugin->isBusesLayoutSupported (mainPlusAux ({ 3, 7 })));
    EXPECT_TRUE (plugin->isBusesLayoutSupported (allSeventeen()));
    EXPECT_TRUE (plugin->isBusesLayoutSupported (mainPlusAux ({})));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (mainPlusAux ({ 3 }, juce::AudioChannelSet::mono())));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (makeLayout (0, { juce::AudioChannelSet::mono() })));
    EXPECT_FALSE (plugin->isBusesLayoutSupported (makeLayout (0, {})));
}

TEST (HostProperties, DeletingThroughAnyBaseDestroysTheProcessorOnce)
{
    // Each path must run the whole destructor (the logger's last line) and release the
    // 64-byte aligned block the way it was allocated (the sanitizer build checks the release).
    const auto deleteThrough = [] (int path) {
        // Each path deletes through a different base pointer, which is only well-defined if that
        // base's destructor is virtual.
        auto* plugin = new quenz::Quenz();
        if (path == 0)
            delete static_cast<juce::AudioProcessor*> (plugin);
        else if (path == 1)
            delete static_cast<qlib::clap::clap_properties*> (plugin);
        else
            delete static_cast<qlib::clap::clap_juce_audio_processor_capabilities*> (plugin);
    };
    for (int path = 0; path < 3; ++path)
    {
        deleteThrough (path);
        // A null current logger after each path shows the destructor got as far as releasing the
        // logger.
        EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr) << path;
    }
}
