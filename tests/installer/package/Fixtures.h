#pragma once

#include "KWByteOrder.h"
#include "KWBundleWriter.h"
#include "KWPackage.h"
#include "KWPackageWriter.h"
#include "KWWIDataHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <sys/types.h>
#include <thread>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline Bytes build(const KWPackageWriter& writer)
{
    Bytes bytes;
    EXPECT_TRUE(writer.build(bytes)) << writer.error();
    return bytes;
}

inline Bytes bundleOf(const std::vector<Bytes>& packages)
{
    KWBundleWriter writer;
    for (const Bytes& p : packages)
        writer.addPackage(p);
    Bytes bundle;
    EXPECT_TRUE(writer.build(bundle)) << writer.error();
    return bundle;
}

inline const KWPackage* asPackage(const Bytes& bytes)
{
    return reinterpret_cast<const KWPackage*>(bytes.data());
}

inline bool verifies(const Bytes& package)
{
    KWErrorText error;
    return KWWIDataHelper::verifyPackage(asPackage(package), package.size(), error);
}

inline std::ostream& operator<<(std::ostream& out, const KWErrorText& error)
{
    return out << '"' << error.title << "\" / \"" << error.text << '"';
}

// A kind's install folder below the install root, without its leading "/".
inline std::string kindFolder(int kind)
{
    return KWWIDataHelper::getRootPath(kind, kwPlatformMacOS, "").substr(1);
}

// Position of the first node of the archive in a layout-1 package written by the writer.
constexpr size_t firstNodeAt = KWLayout::packageHeaderSize + KWLayout::archiveHeaderSize;

inline size_t findText(const Bytes& bytes, const std::string& text)
{
    for (size_t i = 0; i + text.size() <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], text.data(), text.size()) == 0)
            return i;
    ADD_FAILURE() << "not found: " << text;
    return 0;
}

// Replaces a node name with another of the same length and seals the package again.
inline void renameNode(Bytes& package, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    const size_t at = findText(package, from + std::string(1, '\0'));
    std::memcpy(&package[at], to.data(), to.size());
    KWPackageWriter::seal(package);
}

inline void putField(Bytes& bytes, size_t at, uint32_t value)
{
    kw_writeU32(bytes.data() + at, value);
}

// No such user on the machine: what they own belongs to "another user".
constexpr uid_t otherUser = 12345;

// Bytes that do not compress, the same in every run.
inline Bytes noiseBytes(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    return bytes;
}

// Waits, without a timed assertion on speed, until the condition holds or a generous limit passes.
template <typename Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
