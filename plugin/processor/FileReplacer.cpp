#include "processor/FileReplacer.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileReplacer::renameOver (const juce::File& written, const juce::File& target)
{
    // rename replaces the target in one step: there is no moment without a file in its place.
    return std::rename (written.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool FileReplacer::replaceWith (const juce::File& target, const juce::MemoryBlock& data, const ReplaceFunction& replace)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Named like the target with "_temp" and a random number; removed again unless it was moved.
    juce::TemporaryFile temp (target);
    const auto tempPath = temp.getFile().getFullPathName();

    constexpr mode_t readableByAll = 0644;
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, readableByAll);
    if (fd < 0)
        return false;

    bool ok = true;
    size_t done = 0;
    while (ok && done < data.getSize())
    {
        const auto n = ::write (fd, static_cast<const char*> (data.getData()) + done, data.getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += (size_t) n;
    }
    // On disk before it replaces anything.
    ok = ok && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;
    if (! ok)
        return false;

    for (int attempt = 0; attempt < moveAttempts; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (moveRetryMilliseconds);
        if (replace (temp.getFile(), target))
            return true;
    }
    return false;
}
