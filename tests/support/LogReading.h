#pragma once

#include <juce_core/juce_core.h>

namespace quenz::test
{
/** The message part of each line of a log file (the text after the "[time] [level] " prefix). */
juce::StringArray readLogMessages (const juce::File& logFile);

/** Index of the first message at or after `from` that starts with `prefix`, or -1. */
int findMessage (const juce::StringArray& messages, const juce::String& prefix, int from = 0);
} // namespace quenz::test
