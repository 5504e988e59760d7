/*
 * Reads a log file into messages, stripping each entry's "[time] [level] " prefix and keeping
 * unprefixed continuation lines as they are; blank lines are dropped.
 */
#include "LogReading.h"

namespace quenz::test
{
juce::StringArray readLogMessages (const juce::File& logFile)
{
    juce::StringArray lines;
    lines.addLines (logFile.loadFileAsString());
    juce::StringArray messages;
    for (const auto& line : lines)
    {
        // "[date time] [level] message"; continuation lines of multi-line messages have no prefix.
        if (line.startsWith ("["))
        {
            // Searches for "] " only after the first "]", so "[a] [b] msg" yields "msg"; without
            // it the whole line is kept.
            const auto afterLevel = line.indexOf (line.indexOf ("]") + 1, "] ");
            messages.add (afterLevel >= 0 ? line.substring (afterLevel + 2) : line);
        }
        else if (line.isNotEmpty())
        {
            messages.add (line);
        }
    }
    return messages;
}

int findMessage (const juce::StringArray& messages, const juce::String& prefix, int from)
{
    // A negative start is treated as 0.
    for (int i = juce::jmax (0, from); i < messages.size(); ++i)
        if (messages[i].startsWith (prefix))
            return i;
    return -1;
}
} // namespace quenz::test
