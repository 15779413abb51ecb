// The committed regression corpus, replayed through the fuzz targets' entry points by the
// ordinary tests: every input the fuzzers kept must still hold every promise.
#include "FuzzEntries.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                files.push_back(folder + "/" + e->d_name);
        closedir(dir);
    }
    return files;
}
} // namespace

TEST(FuzzCorpus, EveryKeptInputStillHolds)
{
    for (size_t i = 0; i < fuzzEntryCount; ++i)
    {
        const FuzzEntry& entry = fuzzEntries[i];
        const std::vector<std::string> inputs = filesIn(std::string(TAVRO_FUZZ_CORPUS) + "/" + entry.name);
        EXPECT_FALSE(inputs.empty()) << "no corpus for " << entry.name;
        for (const std::string& input : inputs)
        {
            const std::vector<unsigned char> bytes = readBytes(input);
            EXPECT_TRUE(entry.run(bytes.data(), bytes.size())) << entry.name << ": " << input;
        }
    }
}
