/*
 * Implements the plug-in processor. The constructor wires the humanizer, swing, drum voices,
 * mixer, trigger counters and voice presets to the parameter state, then hands them to audioBlock,
 * which does each block's work; processSynth only forwards the buffers and the play head.
 * Construction also loads the shared global settings, logs diagnostics and sets up presets.
 * Destruction stops background work before saving those settings. The other overrides answer host
 * queries: bus layouts, note names for MIDI and CLAP, the single program's name, and CLAP preset
 * loads from file paths.
 */
#include "Quenz.h"

#include <plugin/PluginDiagnosticInfo.h>

#include "presets/FactoryFiles.h"
#include "presets/FolderListing.h"
#include "presets/PresetLoading.h"

#include "NoteNames.h"

namespace quenz
{
// One stereo main output, enabled by default, plus sixteen stereo outputs, disabled by default,
// named "Bus 1" to "Bus 16". That makes 17 buses, the count isBusesLayoutSupported accepts outside
// AAX.
juce::AudioProcessor::BusesProperties Quenz::createBusLayout()
{
    auto layout = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    for (int bus = 1; bus <= 16; ++bus)
        layout = layout.withOutput ("Bus " + juce::String (bus), juce::AudioChannelSet::stereo(), false);
    return layout;
}

qlib::plugin::LogFileParams Quenz::getLogFileParams()
{
    qlib::plugin::LogFileParams params;
    params.logFileSubDir = "VeskAudio/Quenz/Logs";
    params.logFileNameRoot = "Quenz_Log_";
    params.logFileExtension = ".log";
    params.maxNumLogFiles = 50;
    params.flushPeriodMilliseconds = 2000;
    params.checkForCrashes = true;
    return params;
}

namespace
{
    // Gathers the four humanize values from the parameter group, in the field order of
    // HumanizeContext::Parameters.
    HumanizeContext::Parameters humanizerParameters (HumanizerParams& group)
    {
        return { group.humanize.get(), group.humanize_time_x.get(), group.humanize_accent_x.get(), group.humanize_params_x.get() };
    }
} // namespace

// Initializers run in declaration order, and state belongs to the base, so it is built first.
// humanizeContext, midiSwing and drumVoices then exist before mixer, triggerCounters, voicePresets
// and audioBlock take references to them. Reordering the members in Quenz.h would hand these
// references objects not yet built.
Quenz::Quenz (EditorFactory makeEditor)
    : SynthBase (createBusLayout()),
      editorFactory (makeEditor),
      logger (getLogFileParams()),
      cpuFeatures (CPU_Features::get_shared_instance()),
      presetDatabase (presets::PresetDatabase::getSharedInstance()),
      humanizeContext { juce::Random {}, humanizerParameters (state.params.humanizer) },
      midiSwing (state.params.swing),
      drumVoices (state.params.drumVoices, &humanizeContext),
      mixer (*this, state.params.mixer, drumVoices, state, state.nonParams),
      triggerCounters (drumVoices.voices),
      voicePresets (drumVoices.voices, state.nonParams),
      audioBlock (hostTempo,
                  humanizeContext,
                  midiSwing,
                  VoiceBank::of (drumVoices),
                  mixer,
                  BlockSettings { *state.params.drumVoices.velocity_mode,
                                  *state.params.drumVoices.velocity_low_trigger,
                                  state.nonParams.voice_pitch_states })
{
    // Loaded once per process: a second instance finds it loaded already.
    state::load_global_state (*state.global_state);

    juce::Logger::writeToLog (qlib::plugin::PluginDiagnosticInfo::getDiagnosticsString (*this));
    qlib::plugin::log ("Total parameter count: {}", state.params.count());

    // Presets never keep an instance from loading: whatever fails is logged, and the state
    // keeps the values it has.
    try
    {
        presets::installFactoryFiles();
        presets::initializePresets (*presetDatabase, state);
    }
    catch (const std::exception& e)
    {
        // Only std::exception is caught here; any other throw still ends construction.
        qlib::plugin::log ("Unable to initialize presets: {}", e.what());
    }
}

Quenz::~Quenz()
{
    // A host may delete the instance on its own thread while JUCE's messages run on another:
    // first stop everything the message thread could still start here, waiting for what runs.
    state.shutDown();
    triggerCounters.shutDown();
    logger.stopFlushTimer();

    // Every instance writes the machine-wide settings as it goes, before anything is torn down.
    if (state.global_state != nullptr)
        state::save_global_state (*state.global_state);
}

juce::AudioProcessorEditor* Quenz::createEditor()
{
    // Without a factory there is no editor; hasEditor makes the same test.
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

void Quenz::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    audioBlock.prepare (sampleRate, samplesPerBlock);
}

void Quenz::reset()
{
    SynthBase::reset();
    // The base resets first, then the block's own processing state.
    audioBlock.reset();
}

juce::AudioProcessorParameter* Quenz::getBypassParameter() const
{
    return state.params.mixer.bypass.get();
}

bool Quenz::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto isStereo = [] (const juce::AudioChannelSet& set) { return set == juce::AudioChannelSet::stereo(); };

    // With AAX, any mix of stereo or disabled auxiliaries passes, for example the main output plus
    // buses 1 and 5. A missing or disabled input bus is allowed.
    if (wrapperType == wrapperType_AAX)
    {
        // AAX hosts enable any subset of the auxiliary outputs.
        if (! layout.inputBuses.isEmpty() && ! layout.inputBuses.getReference (0).isDisabled())
            return false;
        if (layout.outputBuses.isEmpty() || ! isStereo (layout.outputBuses.getReference (0)))
            return false;
        // Only buses present both in the requested layout and in this processor are checked.
        // Requested buses beyond the processor's count are not examined.
        for (int bus = 1; bus < juce::jmin (layout.outputBuses.size(), getBusCount (false)); ++bus)
        {
            const auto& set = layout.outputBuses.getReference (bus);
            if (! set.isDisabled() && ! isStereo (set))
                return false;
        }
        return true;
    }

    // Elsewhere: the main output alone, or all seventeen outputs, every one stereo; no input.
    if (! layout.inputBuses.isEmpty())
        return false;
    const auto numOutputs = layout.outputBuses.size();
    // Example: 1 output (main only) or 17 outputs (main plus 16) pass if every one is stereo; 5
    // outputs fail even if all are stereo.
    if (numOutputs != 1 && numOutputs != 17)
        return false;
    return std::all_of (layout.outputBuses.begin(), layout.outputBuses.end(), isStereo);
}

std::optional<juce::String> Quenz::getNameForMidiNoteNumber (int note, int)
{
    // The name is copied with its explicit length, so the view need not end in a terminator.
    if (const auto name = getVoiceNoteName (note))
        return juce::String (name->data(), name->size());
    return std::nullopt;
}

const juce::String Quenz::getProgramName (int index)
{
    // Only program 0 exists; every other index gets an empty name.
    if (index != 0)
        return {};
    const auto name = state.currentPresetName();
    return name.empty() ? juce::String ("Default") : juce::String::fromUTF8 (name.data(), (int) name.size());
}

bool Quenz::noteNameGet (int index, qlib::clap::clap_note_name* noteName) noexcept
{
    // Valid indices run from 0 to twice the voice count minus one: two entries per voice.
    if (noteName == nullptr || index < 0 || index >= noteNameCount())
        return false;

    // Index 2v names entry v's upper note and 2v+1 its lower note. Index 5, for example, is entry
    // 2's lower note.
    const auto& facts = voiceTable[(std::size_t) (index / 2)];
    // The array is zeroed first, so the bytes after the copied name are terminators.
    std::fill (std::begin (noteName->name), std::end (noteName->name), '\0');
    std::copy (facts.noteName.begin(), facts.noteName.end(), noteName->name);
    // By CLAP's convention, -1 for port and channel means the name holds on every port and
    // channel.
    noteName->port = -1;
    noteName->key = (std::int16_t) (index % 2 == 0 ? facts.upperNote : facts.lowerNote);
    noteName->channel = -1;
    return true;
}

bool Quenz::presetLoadFromLocation (std::uint32_t locationKind, const char* location, const char*) noexcept
{
    // Only file locations are handled; other kinds report failure.
    if (locationKind != qlib::clap::presetLocationFile)
        return false;

    try
    {
        // The location is a full path in UTF-8.
        const std::string_view text = location != nullptr ? location : "";
        // Text that is not UTF-8 is logged in printable form rather than as raw bytes.
        if (! presets::isValidUtf8Text (text))
        {
            qlib::plugin::log ("Unable to load preset file {}: the location is not UTF-8 text", presets::printableText (text));
            return false;
        }
        const auto path = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        // Relative paths are refused, so only a full path reaches the state's loader.
        if (! juce::File::isAbsolutePath (path))
        {
            qlib::plugin::log ("Unable to load preset file {}: the location is not a full path", path.toStdString());
            return false;
        }
        // The state's own load result is what the host receives.
        return state.loadPresetFromFile (juce::File (path));
    }
    catch (const std::exception& e)
    {
        // Exceptions may not leave this noexcept hook, so they are logged and reported as a failed
        // load.
        qlib::plugin::log ("Unable to load preset file: {}", e.what());
        return false;
    }
}

void Quenz::processSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Each block goes straight to audioBlock, together with the host's current play head, which
    // JUCE may return as null.
    audioBlock.process (buffer, midi, getPlayHead());
}
} // namespace quenz
