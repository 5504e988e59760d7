# The changes we make to JUCE 7.0.5's VST3 and VST2 wrappers, all here.
#
# The plug-in client module (juce_audio_plugin_client) is copied into the build tree, its two
# wrapper sources patched by exact text replacement, and the plug-in targets compile the copy:
# only they use the module. Each replacement must find its text exactly once, else the
# configuration stops: a JUCE whose text changed under a patch is never built unpatched.
#
# VST3 (VST3/juce_VST3_Wrapper.cpp):
#   - sysex never reaches the processor (JUCE makes each dump a MidiMessage on the heap, on the
#     audio thread; the plug-in has no use for it);
#   - a host's size (onSize) goes through the editor's limits, as checkSizeConstraint answers
#     it, and that answer rounds to whole sizes as the editor's own corner does (364 × 219 is
#     the smallest, not 364 × 220);
#   - a host's content scale is taken from 1 to quenz_largest_content_scale;
#   - the processor's note names (qlib::plugin::MidiNoteNames) are the pitch names of its
#     program list (IUnitInfo);
#   - a parameter value that is no number (NaN, an infinity) changes nothing, whether the host
#     sends it to the edit controller or with a block's parameter changes;
#   - the edit controller's values follow the processor's after a load applied later than the
#     host's setState (the processor then reports its parameters changed, updateHostDisplay), and
#     the host is told to read them again; setComponentState takes the processor's values
#     without setting them back.
# VST2 (VST/juce_VST_Wrapper.cpp):
#   - only MIDI messages reach the processor: no sysex (a dump without data crashes JUCE, and
#     dumps would take heap room on the audio thread), nor does a missing event list crash;
#   - a host's content scale is taken as in VST3;
#   - effGetMidiKeyName answers the processor's note names.

# A larger scale would ask X11 for a window it cannot make (BadAlloc), which ends the host.
set(quenz_largest_content_scale "4.0f")

set(quenz_juce_wrapper_modules "${CMAKE_BINARY_DIR}/juce-wrappers")
set(quenz_juce_client_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(quenz_juce_client_copy "${quenz_juce_wrapper_modules}/juce_audio_plugin_client")
# The patched sources are written only when their text changes: a new time stamp alone would
# rebuild the wrappers at every configuration.
file(COPY "${quenz_juce_client_source}" DESTINATION "${quenz_juce_wrapper_modules}"
    PATTERN "juce_VST3_Wrapper.cpp" EXCLUDE
    PATTERN "juce_VST_Wrapper.cpp" EXCLUDE)

# Replaces old by new (after @quenz_...@ substitution) in the text held by text_var.
function(quenz_patch_juce_text text_var file old new)
    string(FIND "${${text_var}}" "${old}" first)
    string(FIND "${${text_var}}" "${old}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's ${file} no longer holds this text exactly once; review the patch "
            "in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}:\n${old}")
    endif()
    string(CONFIGURE "${new}" new @ONLY)
    string(REPLACE "${old}" "${new}" patched "${${text_var}}")
    set(${text_var} "${patched}" PARENT_SCOPE)
endfunction()

# --- VST3 ----------------------------------------------------------------------------------------
set(quenz_vst3_wrapper "VST3/juce_VST3_Wrapper.cpp")
file(READ "${quenz_juce_client_source}/${quenz_vst3_wrapper}" quenz_vst3_text)

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[#include <juce_audio_processors/format_types/juce_VST3Common.h>
]==]
[==[#include <juce_audio_processors/format_types/juce_VST3Common.h>
#include <plugin/MidiNoteNames.h>
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[    tresult PLUGIN_API hasProgramPitchNames (Vst::ProgramListID, Steinberg::int32) override                                     { return kNotImplemented; }
    tresult PLUGIN_API getProgramPitchName (Vst::ProgramListID, Steinberg::int32, Steinberg::int16, Vst::String128) override    { return kNotImplemented; }
]==]
[==[    // Quenz: the processor's note names are the pitch names of its one program list, which
    // hosts such as Ardour show in their piano rolls.
    tresult PLUGIN_API hasProgramPitchNames (Vst::ProgramListID listId, Steinberg::int32 programIndex) override
    {
        return quenzNoteNames (listId, programIndex) != nullptr ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API getProgramPitchName (Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                            Steinberg::int16 midiPitch, Vst::String128 name) override
    {
        if (auto* names = quenzNoteNames (listId, programIndex))
            if (const auto noteName = names->getNameForMidiNoteNumber ((int) midiPitch, 1))
            {
                toString128 (name, *noteName);
                return kResultTrue;
            }

        return kResultFalse;
    }

    qlib::plugin::MidiNoteNames* quenzNoteNames (Vst::ProgramListID listId, Steinberg::int32 programIndex) const
    {
        if (listId != static_cast<Vst::ProgramListID> (programParamID)
            || ! isPositiveAndBelow ((int) programIndex, audioProcessor->getNumPrograms()))
            return nullptr;

        return dynamic_cast<qlib::plugin::MidiNoteNames*> (audioProcessor.get());
    }
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[        if (isMidiInputBusEnabled && data.inputEvents != nullptr)
            MidiEventList::toMidiBuffer (midiBuffer, *data.inputEvents);
]==]
[==[        if (isMidiInputBusEnabled && data.inputEvents != nullptr)
        {
            // Quenz: the host's events as JUCE reads them, with every sysex dump passed over
            // before JUCE would make it a MidiMessage on the heap.
            struct WithoutSysEx final : public Vst::IEventList
            {
                explicit WithoutSysEx (Vst::IEventList& hostEvents) : events (hostEvents) {}

                tresult PLUGIN_API queryInterface (const TUID, void** obj) override
                {
                    *obj = nullptr;
                    return kNoInterface;
                }
                Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
                Steinberg::uint32 PLUGIN_API release() override { return 1; }

                Steinberg::int32 PLUGIN_API getEventCount() override { return events.getEventCount(); }
                tresult PLUGIN_API getEvent (Steinberg::int32 index, Vst::Event& e) override
                {
                    // JUCE passes over an event it cannot get.
                    const auto result = events.getEvent (index, e);
                    return result == kResultOk && e.type == Vst::Event::kDataEvent ? kResultFalse : result;
                }
                tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

                Vst::IEventList& events;
            };

            WithoutSysEx withoutSysEx { *data.inputEvents };
            MidiEventList::toMidiBuffer (midiBuffer, withoutSysEx);
        }
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[            if (newSize != nullptr)
            {
                rect = convertFromHostBounds (*newSize);
]==]
[==[            if (newSize != nullptr)
            {
                // Quenz: the size taken is what checkSizeConstraint answers for the host's (which
                // getSize then reports): a host that sets a huge one without asking would make
                // X11 fail to make the window, which ends the host.
                auto sizeToTake = *newSize;

                if (component != nullptr)
                    checkSizeConstraint (&sizeToTake);

                rect = convertFromHostBounds (sizeToTake);
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[                        auto constrainedRect = component->getLocalArea (editor, Rectangle<float> (width, height))
                                                  .getSmallestIntegerContainer();
]==]
[==[                        // Quenz: whole sizes to the nearest, as the editor's constrainer rounds
                        // them, not up.
                        auto constrainedRect = component->getLocalArea (editor, Rectangle<float> ((float) roundToInt (width),
                                                                                                  (float) roundToInt (height)))
                                                  .getSmallestIntegerContainer();
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[            applyScaleFactor (scaleFactor.withHost (scaleToApply));
]==]
[==[            // Quenz: a scale that is no number above 0 is refused, others are taken from 1 to the largest.
            if (! (std::isfinite (scaleToApply) && scaleToApply > 0))
                return kResultFalse;

            applyScaleFactor (scaleFactor.withHost (jlimit (1.0f, @quenz_largest_content_scale@, (float) scaleToApply)));
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[        bool setNormalized (Vst::ParamValue v) override
        {
            v = jlimit (0.0, 1.0, v);
]==]
[==[        bool setNormalized (Vst::ParamValue v) override
        {
            // Quenz: a value that is no number leaves the parameter as it was. The limit below
            // would make +inf 1 and -inf 0, and keep NaN as the value shown to the host.
            if (! std::isfinite (v))
                return false;

            v = jlimit (0.0, 1.0, v);
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[                if (const auto change = getPointFromQueue (paramQueue, numPoints - 1))
                {
                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
]==]
[==[                if (const auto change = getPointFromQueue (paramQueue, numPoints - 1))
                {
                    // Quenz: as in the controller, a value that is no number changes nothing.
                    if (! std::isfinite (change->value))
                        continue;

                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[        void toString (Vst::ParamValue value, Vst::String128 result) const override
        {
            if (LegacyAudioParameter::isLegacy (&param))
]==]
[==[        // Quenz: the controller's value shown to the host becomes the processor's, without
        // setting the processor. Whether it changed.
        bool takeProcessorValue() { return Vst::Parameter::setNormalized ((Vst::ParamValue) param.getValue()); }

        void toString (Vst::ParamValue value, Vst::String128 result) const override
        {
            if (LegacyAudioParameter::isLegacy (&param))
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[                if (auto* param = dynamic_cast<Param*> (parameters.getParameterByIndex (i)))
                    if (param->updateParameterInfo() && (flags & Vst::kParamTitlesChanged) == 0)
                        flags |= Vst::kParamTitlesChanged;
]==]
[==[                if (auto* param = dynamic_cast<Param*> (parameters.getParameterByIndex (i)))
                {
                    if (param->updateParameterInfo() && (flags & Vst::kParamTitlesChanged) == 0)
                        flags |= Vst::kParamTitlesChanged;

                    // Quenz: the processor reports its parameters changed after a host's load
                    // that it applied later than the host's setState, without telling the
                    // controller of each value (that would be an edit to the host). The
                    // controller takes every value now, and the host reads them again.
                    if (param->takeProcessorValue())
                        flags |= Vst::kParamValuesChanged;
                }
]==])

quenz_patch_juce_text(quenz_vst3_text ${quenz_vst3_wrapper}
[==[                setParamNormalized (vstParamId, paramValue);
]==]
[==[                // Quenz: the controller takes the processor's value; it does not set it back, as
                // the parameter's setNormalized would (on the host's thread, while a load is
                // being applied on the message thread, that could put back a value from before it).
                if (auto* parameter = getParameterObject (vstParamId))
                    parameter->Vst::Parameter::setNormalized (paramValue);
]==])

# --- VST2 ----------------------------------------------------------------------------------------
set(quenz_vst2_wrapper "VST/juce_VST_Wrapper.cpp")
file(READ "${quenz_juce_client_source}/${quenz_vst2_wrapper}" quenz_vst2_text)

quenz_patch_juce_text(quenz_vst2_text ${quenz_vst2_wrapper}
[==[#include <juce_audio_processors/format_types/juce_VSTCommon.h>
]==]
[==[#include <juce_audio_processors/format_types/juce_VSTCommon.h>
#include <plugin/MidiNoteNames.h>
]==])

quenz_patch_juce_text(quenz_vst2_text ${quenz_vst2_wrapper}
[==[            case Vst2::effGetCurrentMidiProgram:    return handleGetCurrentMidiProgram (args);
]==]
[==[            case Vst2::effGetCurrentMidiProgram:    return handleGetCurrentMidiProgram (args);
            case quenzEffGetMidiKeyName:            return quenzHandleGetMidiKeyName (args);
]==])

quenz_patch_juce_text(quenz_vst2_text ${quenz_vst2_wrapper}
[==[    pointer_sized_int handlePreAudioProcessingEvents ([[maybe_unused]] VstOpCodeArguments args)
    {
       #if JucePlugin_WantsMidiInput || JucePlugin_IsMidiEffect
        VSTMidiEventList::addEventsToMidiBuffer ((Vst2::VstEvents*) args.ptr, midiEvents);
        return 1;
]==]
[==[    pointer_sized_int handlePreAudioProcessingEvents ([[maybe_unused]] VstOpCodeArguments args)
    {
       #if JucePlugin_WantsMidiInput || JucePlugin_IsMidiEffect
        // Quenz: the MIDI messages alone. A sysex dump without data (0 bytes at a null pointer)
        // crashes MidiBuffer::addEvent, and dumps, which the plug-in has no use for, would take
        // room in the block's MIDI buffer that could only come from the heap.
        if (const auto* events = static_cast<const Vst2::VstEvents*> (args.ptr))
            for (int i = 0; i < events->numEvents; ++i)
                // The list ends in a variable-length array.
                if (const auto* e = static_cast<Vst2::VstEvent* const*> (events->events)[i];
                    e != nullptr && e->type == Vst2::kVstMidiType)
                    midiEvents.addEvent (reinterpret_cast<const Vst2::VstMidiEvent*> (e)->midiData, 4, e->deltaFrames);

        return 1;
]==])

quenz_patch_juce_text(quenz_vst2_text ${quenz_vst2_wrapper}
[==[    pointer_sized_int handleIsParameterAutomatable (VstOpCodeArguments args)
]==]
[==[    // Quenz: effGetMidiKeyName (66, which FST knows by number only; index is the MIDI channel
    // from 0) names a key for a host's piano roll, from the processor's note names.
    static constexpr int32 quenzEffGetMidiKeyName = 66;

    pointer_sized_int quenzHandleGetMidiKeyName (VstOpCodeArguments args)
    {
        // The host's record: the program and the key it asks about, and room for the name.
        struct MidiKeyName
        {
            int32 thisProgramIndex, thisKeyNumber;
            char keyName[64];
            int32 reserved, flags;
        };

        auto* key = static_cast<MidiKeyName*> (args.ptr);
        auto* names = dynamic_cast<qlib::plugin::MidiNoteNames*> (processor.get());

        if (key == nullptr || names == nullptr)
            return 0;

        const auto name = names->getNameForMidiNoteNumber ((int) key->thisKeyNumber, (int) args.index + 1);

        if (! name.has_value())
            return 0;

        name->copyToUTF8 (key->keyName, sizeof (key->keyName));
        return 1;
    }

    pointer_sized_int handleIsParameterAutomatable (VstOpCodeArguments args)
]==])

quenz_patch_juce_text(quenz_vst2_text ${quenz_vst2_wrapper}
[==[       #if ! JUCE_MAC
        if (force || ! approximatelyEqual (scale, editorScaleFactor))
]==]
[==[       #if ! JUCE_MAC
        // Quenz: a scale that is no number above 0 is refused, others are taken from 1 to the largest.
        if (! (std::isfinite (scale) && scale > 0.0f))
            return 0;

        scale = jlimit (1.0f, @quenz_largest_content_scale@, scale);

        if (force || ! approximatelyEqual (scale, editorScaleFactor))
]==])

# --- The plug-in targets compile the copy ----------------------------------------------------------
foreach(quenz_wrapper IN ITEMS vst3 vst2)
    set(quenz_wrapper_path "${quenz_juce_client_copy}/${quenz_${quenz_wrapper}_wrapper}")
    file(WRITE "${quenz_wrapper_path}.patched" "${quenz_${quenz_wrapper}_text}")
    configure_file("${quenz_wrapper_path}.patched" "${quenz_wrapper_path}" COPYONLY)
endforeach()

foreach(quenz_format IN ITEMS VST3 VST)
    set(quenz_wrapper_target juce_audio_plugin_client_${quenz_format})
    get_target_property(quenz_wrapper_sources ${quenz_wrapper_target} INTERFACE_SOURCES)
    list(TRANSFORM quenz_wrapper_sources REPLACE "^${quenz_juce_client_source}/" "${quenz_juce_client_copy}/")
    set_property(TARGET ${quenz_wrapper_target} PROPERTY INTERFACE_SOURCES ${quenz_wrapper_sources})
    target_include_directories(${quenz_wrapper_target} BEFORE INTERFACE "${quenz_juce_wrapper_modules}")
endforeach()
