/*
 * Gives install tests a temporary root, a context that points to it and a check on what happens
 * outside it. SetUp takes a snapshot of a sentinel folder beside the root and TearDown compares
 * it, so each test also proves that its installs stayed inside. install verifies before it
 * installs, and both steps write to the shared error, which tests read afterwards.
 */
#pragma once

#include "Fixtures.h"
#include "KWWIDataHelper.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>

inline const std::string vst3Folder = kindFolder(kwKindVST3);

// An install root with a sentinel folder beside it that no install may touch.
class Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = tmp / "root";
        sentinel = tmp / "sentinel";
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(sentinel.c_str(), 0755), 0);
        writeBytes(sentinel + "/keep.txt", bytesOf("keep"));
        chmod((sentinel + "/keep.txt").c_str(), 0600);
        before = snapshot(sentinel);
        context.installRoot = root;
        context.userName = "tester";
        context.homeDir = tmp.path();
        oldMask = umask(022);
    }

    void TearDown() override
    {
        EXPECT_EQ(snapshot(sentinel), before) << "the sentinel folder changed";
        EXPECT_EQ(modeOf(sentinel), 0755);
        // umask returns the mask it replaces, so this one call checks for 022 and puts the
        // caller's mask back.
        EXPECT_EQ(umask(oldMask), 022u) << "the file-creation mask changed";
    }

    bool install(const Bytes& package, const std::string& target = {})
    {
        // A failed check marks the test as failed, but the install still runs.
        EXPECT_TRUE(KWWIDataHelper::verifyPackage(asPackage(package), package.size(), error)) << error;
        return KWWIDataHelper::installPackage(asPackage(package), package.size(), target, error, context);
    }

    std::string inFolder(const std::string& relative) const { return root + "/" + vst3Folder + "/" + relative; }

    TempFolder tmp;
    std::string root, sentinel;
    std::map<std::string, std::string> before;
    KWInstallContext context;
    KWErrorText error;
    mode_t oldMask = 0;
};

inline KWPackageWriter plugin()
{
    KWPackageWriter w;
    w.kind = kwKindVST3;
    return w;
}
