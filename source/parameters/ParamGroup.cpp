/*
 * Builds groups whose two factories share the same prefixes: make registers into the group itself
 * and unregistered registers nowhere. A nested group copies its parent's factories, rebinds make
 * to itself, and adds itself to the parent at once.
 */
#include "ParamGroup.h"

namespace quenz
{
ParamGroup::ParamGroup (qlib::params::ParamHolder& parent, Voice voice)
    : ParamGroup (parent, getVoiceFacts (voice).parameterPrefix, getVoiceFacts (voice).displayName)
{
}

ParamGroup::ParamGroup (qlib::params::ParamHolder& parent, std::string_view idPrefix, std::string_view displayPrefix, std::string_view groupName)
    : qlib::params::ParamHolder (&parent, groupName, true),
      make (idPrefix, displayPrefix, *this),
      unregistered (idPrefix, displayPrefix)
{
}

ParamGroup::ParamGroup (ParamGroup& parent, std::string_view groupName)
    : qlib::params::ParamHolder (&parent, groupName, true),
      make (parent.make.registeringIn (*this)),
      unregistered (parent.unregistered)
{
    parent.add (*this);
}
} // namespace quenz
