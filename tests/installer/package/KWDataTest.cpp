/*
 * Checks how a KWData buffer is sized, extended, written to a file and read back. One rule runs
 * through the tests: asking for size zero or for the size already in place returns false, and
 * repeating a read of the same length shows it too.
 */
#include "KWData.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The buffer must not already have the length of the text, or alloc returns false and nothing is
// copied. The NUL is not stored.
void fill(KWData& data, const char* text)
{
    ASSERT_TRUE(data.alloc(std::strlen(text), false));
    std::memcpy(data.getPtr(), text, std::strlen(text));
}
}

TEST(KWData, AllocRefusesZeroAndTheCurrentSize)
{
    KWData data;
    EXPECT_FALSE(data.alloc(0, false));
    EXPECT_EQ(data.getPtr(), nullptr);
    fill(data, "abcd");
    EXPECT_FALSE(data.alloc(4, false));
    EXPECT_EQ(std::memcmp(data.getPtr(), "abcd", 4), 0);
}

TEST(KWData, AllocKeepsThePrefixWhenAsked)
{
    KWData grow;
    fill(grow, "abcd");
    ASSERT_TRUE(grow.alloc(8, true));
    const unsigned char expected[8] = {'a', 'b', 'c', 'd', 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(grow.getPtr(), expected, 8), 0);

    KWData shrink;
    fill(shrink, "abcd");
    ASSERT_TRUE(shrink.alloc(2, true));
    EXPECT_EQ(shrink.getSize(), 2u);
    EXPECT_EQ(std::memcmp(shrink.getPtr(), "ab", 2), 0);

    KWData fresh;
    fill(fresh, "abcd");
    ASSERT_TRUE(fresh.alloc(3, false));
    // Without the keep flag the old bytes are gone even when the buffer shrinks: three zeros, not
    // abc.
    EXPECT_EQ(std::memcmp(fresh.getPtr(), "\0\0\0", 3), 0);
}

TEST(KWData, Append)
{
    KWData a, b, empty;
    fill(a, "ab");
    fill(b, "cde");
    EXPECT_FALSE(a.append(nullptr));
    EXPECT_FALSE(a.append(&empty));
    EXPECT_EQ(a.getSize(), 2u);
    ASSERT_TRUE(a.append(&b));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.getPtr()), a.getSize()), "abcde");
    // Source and target are the same buffer, so the five old bytes must survive until they have
    // been copied behind themselves.
    ASSERT_TRUE(a.append(&a));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.getPtr()), a.getSize()), "abcdeabcde");
}

TEST(KWData, FileInputAndOutput)
{
    TempFolder tmp;
    const std::string path = tmp / "data.bin";
    KWData empty;
    EXPECT_FALSE(empty.write(path.c_str(), false));
    // A mode of -1 means there is no such file: writing an empty buffer does not create one.
    EXPECT_EQ(modeOf(path), -1);

    KWData text;
    fill(text, "0123456789abcdefghijklmnopqrstuv"); // 32 bytes
    ASSERT_TRUE(text.write(path.c_str(), false));
    // The flag appends, so the file now has 32 + 32 = 64 bytes.
    ASSERT_TRUE(text.write(path.c_str(), true));
    EXPECT_EQ(readBytes(path).size(), 64u);

    KWData whole;
    // read takes everything from the given offset to the end. At 64 nothing is left, which counts
    // as a failure; at 60 the last four bytes remain.
    EXPECT_FALSE(whole.read(path.c_str(), 64));
    ASSERT_TRUE(whole.read(path.c_str(), 60));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(whole.getPtr()), 4), "stuv");

    KWData last;
    // The arguments are length and then offset: 48 + 16 = 64 ends exactly at the end of the file,
    // while 17 bytes would go one past it.
    ASSERT_TRUE(last.readPartial(path.c_str(), 16, 48));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(last.getPtr()), 16), "ghijklmnopqrstuv");
    KWData beyond;
    EXPECT_FALSE(beyond.readPartial(path.c_str(), 17, 48));
    EXPECT_EQ(beyond.getSize(), 0u);
    // A second read of the same length into the same buffer fails: the size is unchanged.
    EXPECT_FALSE(last.readPartial(path.c_str(), 16, 0));
    EXPECT_FALSE(last.readPartial(path.c_str(), 0, 0));
    EXPECT_FALSE(last.readPartial((tmp / "missing").c_str(), 4, 0));
    EXPECT_FALSE(last.readPartial(path.c_str(), 4, -1));
}
