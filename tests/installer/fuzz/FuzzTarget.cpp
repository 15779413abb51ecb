// One libFuzzer target; FUZZ_ENTRY_NAME names the entry point it drives (FuzzEntries.h).
#include "FuzzEntries.h"

#include <cstdlib>
#include <cstring>

namespace
{
const FuzzEntry& entry()
{
    for (size_t i = 0; i < fuzzEntryCount; ++i)
        if (std::strcmp(fuzzEntries[i].name, FUZZ_ENTRY_NAME) == 0)
            return fuzzEntries[i];
    std::abort(); // the build named an entry that does not exist
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzEntry& target = entry();
    if (!target.run(data, size))
        std::abort();
    return 0;
}
