// Encode and decode throughput of the "kw77" codec on about 20 MB of machine code, beside
// gzip -6 and gzip -d on the same bytes. Level-0 encoding should keep up with gzip -6 and
// decoding should run at least twice as fast as gzip -d.
#include "KWData.h"
#include "KWLZCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures how fast a codec packs and unpacks a block of real machine code, and how small it gets,
// with the gzip program as the yardstick. corpus() gathers the bytes once, on first use, and keeps
// them both in memory and as a file in a new temporary folder. The codec benchmarks work in this
// process on the bytes in memory, while the gzip ones start a child through run() that reads the
// file, so their times include process start and file access. main runs the registered benchmarks
// first and removes the files last.
extern char** environ;

namespace
{
constexpr size_t targetSize = 20u << 20;

// Matches suffix anywhere in the name, so libz.so.1 counts as well as libz.so. A depth of 0 looks
// at dir alone, and a folder that cannot be opened adds nothing.
void findFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>& out, int depth)
{
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    while (const dirent* e = readdir(d))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = dir + "/" + name;
        struct stat st;
        // lstat reports a link as a link, so links to libraries are skipped: no file's bytes come
        // in twice that way, and a looping link is not followed.
        if (lstat(full.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && depth > 0)
            findFiles(full, suffix, out, depth - 1);
        else if (S_ISREG(st.st_mode) && name.size() >= suffix.size()
                 && name.find(suffix) != std::string::npos)
            out.push_back(full);
    }
    closedir(d);
}

struct Corpus
{
    std::vector<unsigned char> bytes;
    std::string source;
    std::string rawPath;
    std::string gzPath;
};

Corpus& corpus()
{
    static Corpus shared = [] {
        Corpus c;
        std::vector<std::string> files;
        findFiles(TAVRO_BENCH_PLUGIN_DIR, ".so", files, 8);
        c.source = files.empty() ? "system libraries" : "the built plug-in and system libraries";
        std::vector<std::string> system;
        findFiles("/usr/lib/x86_64-linux-gnu", ".so", system, 0);
        // readdir gives no fixed order; with sorted names the size limit below cuts at the same
        // system libraries each time.
        std::sort(system.begin(), system.end());
        files.insert(files.end(), system.begin(), system.end());
        for (const std::string& f : files)
        {
            if (c.bytes.size() >= targetSize)
                break;
            std::ifstream in(f, std::ios::binary);
            std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Takes only what still fits: with 19 MB held, a 5 MB file gives its first 1 MB. The
            // check above keeps the subtraction from going below zero.
            c.bytes.insert(c.bytes.end(), b.begin(), b.begin() + static_cast<long>(std::min(b.size(), targetSize - c.bytes.size())));
        }
        char dir[] = "/tmp/qdpackage-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            std::abort();
        c.rawPath = std::string(dir) + "/data.bin";
        c.gzPath = c.rawPath + ".gz";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a gzip child opens it.
        std::ofstream(c.rawPath, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                          static_cast<std::streamsize>(c.bytes.size()));
        return c;
    }();
    return shared;
}

// Runs a program with its standard output sent to a file; answers whether it exited with 0.
bool run(const std::vector<std::string>& args, const std::string& output)
{
    // The pointers refer to the strings in args, which must live until the spawn returns, and the
    // list has to end with a null.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void load(KWData& data, const std::vector<unsigned char>& bytes)
{
    data.alloc(bytes.size(), false);
    std::memcpy(data.getPtr(), bytes.data(), bytes.size());
}

void BM_Encode(benchmark::State& state)
{
    const Corpus& c = corpus();
    KWData in;
    load(in, c.bytes);
    KWLZCodec codec;
    size_t packedSize = 0;
    for (auto _ : state)
    {
        KWData out;
        // Benchmark arguments are whole numbers, so they count in halves here: Arg(0) passes 0.0
        // and Arg(2) passes 1.0.
        codec.encode(&in, &out, nullptr, nullptr, static_cast<double>(state.range(0)) / 2.0);
        packedSize = out.getSize();
        benchmark::DoNotOptimize(out.getPtr());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.bytes.size()));
    state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(c.bytes.size());
    state.SetLabel(c.source);
}

void BM_Decode(benchmark::State& state)
{
    const Corpus& c = corpus();
    KWData in, packed;
    load(in, c.bytes);
    KWLZCodec codec;
    // Packed once, before the timed loop, so that only decoding is timed.
    codec.encode(&in, &packed, nullptr, nullptr, 0.0);
    for (auto _ : state)
    {
        KWData out;
        if (!codec.decode(&packed, &out))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.getPtr());
    }
    // Counts unpacked bytes, as BM_GzipDecompress does, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.bytes.size()));
}

void BM_Gzip6(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state)
        if (!run({"gzip", "-6", "-c", c.rawPath}, c.gzPath))
            state.SkipWithError("gzip -6 failed");
    struct stat st;
    if (stat(c.gzPath.c_str(), &st) == 0)
        state.counters["ratio"] = static_cast<double>(st.st_size) / static_cast<double>(c.bytes.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.bytes.size()));
}

void BM_GzipDecompress(benchmark::State& state)
{
    const Corpus& c = corpus();
    // Makes its own input, so this benchmark also works when a filter leaves BM_Gzip6 out.
    if (!run({"gzip", "-6", "-c", c.rawPath}, c.gzPath))
        state.SkipWithError("gzip -6 failed");
    const std::string back = c.rawPath + ".back";
    for (auto _ : state)
        if (!run({"gzip", "-d", "-c", c.gzPath}, back))
            state.SkipWithError("gzip -d failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.bytes.size()));
}
} // namespace

// Wall time is used because gzip works in a child, whose CPU time is not part of this process's.
BENCHMARK(BM_Encode)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Gzip6)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_GzipDecompress)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Corpus& c = corpus();
    std::remove(c.gzPath.c_str());
    std::remove((c.rawPath + ".back").c_str());
    std::remove(c.rawPath.c_str());
    // rmdir removes only an empty folder, so it has to follow the removal of the files.
    rmdir(c.rawPath.substr(0, c.rawPath.rfind('/')).c_str());
    return 0;
}
