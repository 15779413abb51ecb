// Peak memory of "qdpack package" against the size of the package it writes, on a plug-in-like
// tree of machine code (system libraries): two large binaries, a few middle-sized ones and many
// small files, and on a single large file. The tree's size in MB comes from QDPACK_BENCH_MB
// (default 200); QDPACK names another qdpack to measure (default: the one built here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr size_t megabyte = 1u << 20;
constexpr size_t smallFileSize = 64 * 1024;
constexpr int walkDescriptors = 16;

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

std::vector<unsigned char> machineCode(size_t size)
{
    std::vector<std::string> files;
    const char* folder = "/usr/lib/x86_64-linux-gnu";
    if (DIR* d = opendir(folder))
    {
        while (const dirent* e = readdir(d))
        {
            const std::string name = e->d_name;
            if (name.find(".so") != std::string::npos)
                files.push_back(std::string(folder) + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    std::vector<unsigned char> bytes;
    for (const std::string& f : files)
    {
        if (bytes.size() >= size)
            break;
        struct stat st;
        if (lstat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        std::ifstream in(f, std::ios::binary);
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.empty())
        bytes.assign(1, 0);
    // Repeat what there is when the libraries are fewer than asked for.
    const size_t have = bytes.size();
    for (size_t i = have; i < size; ++i)
        bytes.push_back(bytes[i % have]);
    bytes.resize(size);
    return bytes;
}

void writeFile(const std::string& path, const unsigned char* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Tree
{
    std::string folder;
    size_t bytes = 0;
};

void writeTree(const Tree& tree, const std::vector<size_t>& sizes);

// sizes: the files of the tree, in bytes. The tree is made in a child process: a spawned
// program's peak resident size starts from the peak of the process that spawned it, which must
// therefore stay small.
Tree makeTree(const std::string& base, const std::vector<size_t>& sizes)
{
    Tree tree;
    tree.folder = base + "/Tavro.vst3";
    for (const size_t s : sizes)
        tree.bytes += s;
    const pid_t child = fork();
    if (child == 0)
    {
        writeTree(tree, sizes);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        tree.bytes = 0;
    return tree;
}

void writeTree(const Tree& tree, const std::vector<size_t>& sizes)
{
    mkdir(tree.folder.c_str(), 0755);
    const std::string bin = tree.folder + "/Contents";
    mkdir(bin.c_str(), 0755);
    const std::vector<unsigned char> code = machineCode(tree.bytes);
    size_t at = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        writeFile(bin + "/part" + std::to_string(i), code.data() + at, sizes[i]);
        at += sizes[i];
    }
}

// Runs qdpack and answers its peak resident size in bytes, 0 when it failed.
size_t peakOfQdpack(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return static_cast<size_t>(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

size_t treeMegabytes()
{
    const char* text = std::getenv("QDPACK_BENCH_MB");
    const long mb = text != nullptr ? std::strtol(text, nullptr, 10) : 200;
    return static_cast<size_t>(std::max(1L, mb));
}

void measure(benchmark::State& state, const std::vector<size_t>& sizes)
{
    const char* other = std::getenv("QDPACK");
    const std::string qdpack = other != nullptr && *other != '\0' ? other : TAVRO_QDPACK;
    char dir[] = "/tmp/qdpack-memory-XXXXXX";
    if (mkdtemp(dir) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const Tree tree = makeTree(dir, sizes);
    if (tree.bytes == 0)
    {
        nftw(dir, removeEntry, walkDescriptors, FTW_DEPTH | FTW_PHYS);
        state.SkipWithError("could not make the tree");
        return;
    }
    const std::string out = std::string(dir) + "/Tavro.qdpkg";
    size_t peak = 0;
    for (auto _ : state)
        peak = peakOfQdpack({qdpack, "package", "-o", out, "--kind", "4", "--tree", tree.folder});
    struct stat st;
    const size_t package = stat(out.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    if (peak == 0 || package == 0)
        state.SkipWithError("qdpack failed");
    state.counters["tree_MB"] = static_cast<double>(tree.bytes) / megabyte;
    state.counters["package_MB"] = static_cast<double>(package) / megabyte;
    state.counters["peak_MB"] = static_cast<double>(peak) / megabyte;
    state.counters["peak_per_package"] = package > 0 ? static_cast<double>(peak) / static_cast<double>(package) : 0.0;
    nftw(dir, removeEntry, walkDescriptors, FTW_DEPTH | FTW_PHYS);
}

void BM_PackTree(benchmark::State& state)
{
    const size_t total = treeMegabytes() * megabyte;
    std::vector<size_t> sizes = {total / 5, total / 5};
    for (int i = 0; i < 10; ++i)
        sizes.push_back(total * 3 / 100);
    const size_t rest = total - 2 * (total / 5) - 10 * (total * 3 / 100);
    for (size_t left = rest; left > 0; left -= std::min(left, smallFileSize))
        sizes.push_back(std::min(left, smallFileSize));
    measure(state, sizes);
}

void BM_PackOneFile(benchmark::State& state)
{
    measure(state, {treeMegabytes() * megabyte / 2});
}
} // namespace

BENCHMARK(BM_PackTree)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PackOneFile)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
