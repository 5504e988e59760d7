#pragma once

#include "ParamFactory.h"
#include "blocks/VoiceTable.h"

#include <params/ParamHolder.h>

#include <string_view>

namespace quenz
{
/**
 * A group of parameters whose members make their parameters themselves, one line each, and
 * register as they are made:
 *     Param<PercentParameter> length = make.percent ("length", " length", 0.41f);
 * Members are initialised in declaration order, so a group declares its parameters in the
 * host's order; a nested group declared among them takes its place in that order when it joins
 * (make.join, or a nested ParamGroup built on this one).
 *
 * `unregistered` makes parameters with the same names and leaves them owned by their members:
 * for the effect blocks, which a voice registers block by block in its own order (addBlocks),
 * and for the few parameters a group registers later or never.
 *
 * Like every ParamHolder, a group is neither copyable nor movable.
 */
struct ParamGroup : qlib::params::ParamHolder
{
    /** A voice's group, with the voice's identifier and display prefixes; parent adds it. */
    ParamGroup (qlib::params::ParamHolder& parent, Voice voice);

    /** A group with the given prefixes and name, drawing on parent's arena; parent adds it. */
    ParamGroup (qlib::params::ParamHolder& parent, std::string_view idPrefix, std::string_view displayPrefix, std::string_view groupName = {});

    /**
     * A group with parent's prefixes and the given name that joins parent at once, in the
     * place its declaration takes among parent's members.
     */
    ParamGroup (ParamGroup& parent, std::string_view groupName);

    /** Registers the parameters of effect blocks, block after block, each in its own order. */
    template <typename... Blocks>
    void addBlocks (Blocks&... blocks)
    {
        (blocks.registerParameters (*this), ...);
    }

    const ParamFactory make; // registers in this group
    const ParamFactory unregistered; // registers nowhere
};
} // namespace quenz
