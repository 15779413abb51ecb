/*
 * Gives a test its own folder and small helpers to fill and inspect it. The constructor makes a
 * uniquely named folder, and the destructor empties it depth first through open descriptors before
 * removing the folder itself. The inspection helpers use lstat, so a link is reported as a link
 * and not as what it points to.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Removes everything inside the open folder, then closes it.
void removeContents(int folder)
{
    // On success the stream owns the descriptor and closedir ends both; on failure it must be
    // closed here. Callers therefore hand it over and do not close it themselves.
    DIR* dir = fdopendir(folder);
    if (dir == nullptr)
    {
        close(folder);
        return;
    }
    // The names are gathered first, because deleting entries while readdir is still running can
    // disturb what it returns.
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    for (const std::string& name : names)
    {
        // Removes files and links, the link itself and not its target. It fails for a folder,
        // which is then opened, emptied and removed below.
        if (unlinkat(folder, name.c_str(), 0) == 0)
            continue;
        const int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
        {
            removeContents(child);
            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        }
    }
    closedir(dir);
}

void walk(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& out)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* e = readdir(dir))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = folder + "/" + name;
        const std::string rel = prefix.empty() ? name : prefix + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0)
            continue;
        char mode[16];
        // The type bits are masked off and the rest printed in octal, so 0755 gives "755".
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
        if (S_ISLNK(st.st_mode))
        {
            char target[4096];
            // readlink adds no terminator, so the returned length bounds the text; a failure
            // leaves an empty target.
            const ssize_t n = readlink(full.c_str(), target, sizeof target);
            out[rel] = "l " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        }
        else if (S_ISDIR(st.st_mode))
        {
            out[rel] = std::string("d ") + mode;
            walk(full, rel, out);
        }
        else
        {
            out[rel] = std::string("f ") + mode + " " + std::to_string(st.st_size);
        }
    }
    closedir(dir);
}
} // namespace

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so the pattern must be
    // a writable string.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qdpackage-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

TempFolder::~TempFolder()
{
    const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0)
        removeContents(folder);
    rmdir(root.c_str());
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty result, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

int modeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    // The empty prefix keeps a leading slash out of the keys; the folder itself is not listed.
    walk(folder, "", out);
    return out;
}
