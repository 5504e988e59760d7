#include "FileAccess.h"

#include <plugin/Paths.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quenz
{
namespace
{
    [[noreturn]] void fail (const juce::String& what, const juce::File& file, const juce::String& reason = {})
    {
        auto message = what + " " + file.getFullPathName();
        if (reason.isNotEmpty())
            message += ": " + reason;
        throw std::runtime_error (message.toStdString());
    }

    /** A hidden sibling of target that does not exist yet. */
    juce::File temporarySibling (const juce::File& target)
    {
        auto& random = juce::Random::getSystemRandom();
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidate = target.getSiblingFile ("." + target.getFileName() + "_temp"
                                                          + juce::String::toHexString (random.nextInt()));
            if (! candidate.exists())
                return candidate;
        }
        fail ("cannot find a temporary name beside", target);
    }

    void writeWholeFile (const juce::File& file, std::string_view bytes)
    {
        juce::FileOutputStream stream { file, 32768 };
        if (stream.failedToOpen())
            fail ("cannot write", file, stream.getStatus().getErrorMessage());
        if (! stream.write (bytes.data(), bytes.size()))
            fail ("cannot write", file, stream.getStatus().getErrorMessage());
        stream.flush();
        if (stream.getStatus().failed())
            fail ("cannot write", file, stream.getStatus().getErrorMessage());
    }
} // namespace

std::filesystem::path toFilesystemPath (const juce::File& file)
{
#if JUCE_WINDOWS
    return { file.getFullPathName().toWideCharPointer() };
#else
    return { file.getFullPathName().toStdString() };
#endif
}

void replaceFileAtomically (const juce::File& target, std::string_view bytes)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed())
            fail ("cannot create folder", folder, created.getErrorMessage());
    }

    const auto temporary = temporarySibling (target);
    try
    {
        writeWholeFile (temporary, bytes);

        // One rename: the old file stays whole until the new one is complete. (juce::File's
        // replace falls back to deleting the target and copying, which is not that.)
        std::error_code error;
        std::filesystem::rename (toFilesystemPath (temporary), toFilesystemPath (target), error);
        if (error)
            fail ("cannot replace", target, error.message());
    }
    catch (...)
    {
        temporary.deleteFile();
        throw;
    }
}

std::string readFileBounded (const juce::File& file, std::size_t maxBytes)
{
    // Texts without the path: callers name the file in their own message.
    const auto tooLarge = [maxBytes] {
        throw std::runtime_error ("the file is larger than " + std::to_string (maxBytes) + " bytes");
    };

    // Only a regular file (a link is followed): opening a named pipe would wait for a writer
    // that never comes, and a device may never end.
    const auto status = qlib::plugin::paths::getFileStatus (file);
    if (! status.exists)
        throw std::runtime_error ("there is no such file");
    if (status.isFolder)
        throw std::runtime_error ("it is a folder, not a file");
    if (! status.isRegularFile)
        throw std::runtime_error ("it is not a regular file (a named pipe, a device or a socket)");

    juce::FileInputStream stream { file };
    if (stream.failedToOpen())
        throw std::runtime_error ("cannot open the file: " + stream.getStatus().getErrorMessage().toStdString());

    // The length is only a hint (the file may change meanwhile): reading stops one byte past the
    // limit, which is how a file that is too large shows.
    const auto length = std::max<juce::int64> (stream.getTotalLength(), 0);
    if (static_cast<std::uint64_t> (length) > maxBytes)
        tooLarge();

    std::string bytes (static_cast<std::size_t> (length) + 1, '\0');
    std::size_t filled = 0;
    for (;;)
    {
        if (filled == bytes.size())
        {
            if (filled > maxBytes)
                tooLarge();
            bytes.resize (std::min (filled * 2 + 4096, maxBytes + 1));
        }
        const auto wanted = std::min<std::size_t> (bytes.size() - filled, std::size_t { 1 } << 30);
        const auto read = stream.read (bytes.data() + filled, static_cast<int> (wanted));
        if (read <= 0)
            break;
        filled += static_cast<std::size_t> (read);
    }
    if (filled > maxBytes)
        tooLarge();
    if (stream.getStatus().failed())
        throw std::runtime_error ("cannot read the file: " + stream.getStatus().getErrorMessage().toStdString());
    bytes.resize (filled);
    return bytes;
}
} // namespace quenz
