#pragma once

#include <parameters/DrumVoicesParams.h>
#include <parameters/GlobalParams.h>
#include <parameters/MixerParams.h>
#include <params/ParamHolder.h>

namespace quenz::state
{
/**
 * The root of the parameter tree: an unnamed group that owns the arena all groups of the tree
 * draw on. Its groups, built in place in this order, which fixes the host's parameter order:
 *   1. DrumVoicesParams: the eighteen voice groups and the two velocity parameters (with the
 *      kick a length migration of older states, see StateMigration.h);
 *   2. HumanizerParams ("Humanizer"); 3. SwingParams ("Swing"); 4. MixerParams ("Mixer").
 * Groups are destroyed in the reverse order.
 */
struct ParamsState : qlib::params::ParamHolder
{
    ParamsState();
    ~ParamsState() override;

    // The parameter tree. A group added later goes in at its place in this list and in the
    // constructor's add(): every host index after it depends on the order.
    DrumVoicesParams drumVoices { *this };
    HumanizerParams humanizer { *this };
    SwingParams swing { *this };
    dsp::MixerParams mixer { *this };
};
} // namespace quenz::state
