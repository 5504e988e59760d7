#pragma once

#include <parameters/DrumVoicesParams.h>
#include <params/ParamHolder.h>

namespace quenz::test
{
/** The voice parameters as the plug-in's tree holds them: every voice group, under a root group. */
struct VoiceParamsTree
{
    VoiceParamsTree() { root.add (voices); }

    qlib::params::ParamHolder root;
    DrumVoicesParams voices { root };
};
} // namespace quenz::test
