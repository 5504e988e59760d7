/*
 * Holds only constructors: each group names itself and leaves its parameters to its member
 * initialisers, and rhythmNames lists its texts in SwingRhythm order.
 */
#include "GlobalParams.h"

namespace quenz
{
HumanizerParams::HumanizerParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, "", "", "Humanizer")
{
}

juce::StringArray SwingParams::rhythmNames()
{
    return { "1/8", "1/16" };
}

SwingParams::SwingParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, "", "", "Swing")
{
}
} // namespace quenz
