#include "Fixtures.h"
#include "PrintableText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
struct QdpackRun
{
    // Stays -1 when the spawn fails or a signal ends the child; a real exit status is 0 to 255, so
    // the two cannot be confused.
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs qdpack with the arguments; its output goes through files in the folder.
QdpackRun qdpack(const TempFolder& tmp, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {TAVRO_QDPACK};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv only borrows these characters, so the strings must not change or move until the spawn
    // has returned.
    for (const std::string& a : all)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = tmp / "qdpack.out", err = tmp / "qdpack.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    QdpackRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitStatus = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, when the child has finished writing. If nothing was started the
    // files may be absent, and both texts are then empty.
    run.out = readText(out);
    run.err = readText(err);
    return run;
}
} // namespace

TEST(PrintableText, EscapesWhatCouldBreakALine)
{
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"Tavro VST3", "Tavro VST3"},
        {"Ta\nvro", "Ta\\nvro"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"}, // valid UTF-8 stays
        {"\xC2\x85next", "\\u0085next"},                 // C1 control
        {"a\xE2\x80\xA8z", "a\\u2028z"},                 // line separator
        {"bad\xFF\xFE", "bad\\xFF\\xFE"},                // not UTF-8
        {"\xC0\xAF", "\\xC0\\xAF"},                      // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},             // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},    // above U+10FFFF
        {"cut\xE2\x82", "cut\\xE2\\x82"},                // sequence cut short
        {"\xE2\x82z", "\\xE2\\x82z"},
        // Invisible characters that reorder or hide what a terminal shows.
        {"Tavro\xE2\x80\xAE" "3TSV", "Tavro\\u202E3TSV"},                 // right-to-left override
        {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x80\xAC", "\\u202A\\u202D\\u202C"}, // embeddings, pop
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},          // isolates
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},   // marks
        {"Ta\xE2\x80\x8Bv\xE2\x80\x8Cr\xE2\x80\x8Do", "Ta\\u200Bv\\u200Cr\\u200Do"}, // zero width
        {"\xE2\x81\xA0\xEF\xBB\xBF", "\\u2060\\uFEFF"},            // word joiner, BOM
        {"\xE2\x80\x8A\xE2\x81\xAA", "\xE2\x80\x8A\xE2\x81\xAA"}, // neighbours stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(printableText(c.in), c.out) << c.out;
}

// Each catalogue entry is one line of the listing, whatever its name holds.
TEST(Qdpack, ListShowsEachNameOnOneLine)
{
    TempFolder tmp;
    KWPackageWriter w;
    w.kind = kwKindVST3;
    w.addDirectory("Evil\nname\x1B[1A\xFF.vst3");
    KWPackageWriter plain;
    plain.kind = kwKindAudioUnit;
    plain.addDirectory("Tavro.component");
    writeBytes(tmp / "QDData.qdbundle", bundleOf({build(w), build(plain)}));

    const QdpackRun run = qdpack(tmp, {"list", tmp / "QDData.qdbundle"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.out.substr(start, end - start));
    // Two packages and the closing summary make three; a raw newline in the first name would make
    // four.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // Two blanks end the name column, so only the name part is compared.
    EXPECT_EQ(lines[0].substr(0, lines[0].find("  ")), "Evil\\nname\\x1B[1A\\xFF VST3 (MacOS)");
    EXPECT_EQ(lines[1].substr(0, lines[1].find("  ")), "Tavro AU (MacOS)");
    EXPECT_EQ(lines[2].find("Tavro 1.0.0: 2 package(s) verified"), 0u) << lines[2];
}

// A link in the tree is refused with its own text, and no package or temporary is left.
TEST(Qdpack, RefusesLinks)
{
    TempFolder tmp;
    ASSERT_EQ(mkdir((tmp / "Tavro.vst3").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/etc/passwd", (tmp / "Tavro.vst3/link").c_str()), 0);
    const QdpackRun run = qdpack(tmp, {"package", "-o", tmp / "out.qdpkg", "--kind", "4", "--tree", tmp / "Tavro.vst3"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "qdpack: links cannot be packed: " + (tmp / "Tavro.vst3/link") + "\n");
    EXPECT_EQ(modeOf(tmp / "out.qdpkg"), -1);
    // The snapshot covers every depth, so a leftover beside the output or inside the tree would
    // show.
    for (const auto& [path, kind] : snapshot(tmp.path()))
        EXPECT_EQ(path.find(".qdpart"), std::string::npos) << path;
}

// A file with a name outside the packed trees (a hard link) is refused with its own text; two
// names inside the trees are packed as two files.
TEST(Qdpack, RefusesHardLinksToFilesOutsideTheTree)
{
    TempFolder tmp;
    ASSERT_EQ(mkdir((tmp / "Tavro.vst3").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tmp / "Extra").c_str(), 0755), 0);
    writeBytes(tmp / "outside.txt", bytesOf("outside"));
    ASSERT_EQ(link((tmp / "outside.txt").c_str(), (tmp / "Tavro.vst3/inside.txt").c_str()), 0);
    const QdpackRun refused = qdpack(tmp, {"package", "-o", tmp / "out.qdpkg", "--kind", "4", "--tree", tmp / "Tavro.vst3"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err,
              "qdpack: hard links to files outside the tree cannot be packed: " + (tmp / "Tavro.vst3/inside.txt") + "\n");
    EXPECT_EQ(modeOf(tmp / "out.qdpkg"), -1);

    // Both names in the trees that are packed.
    ASSERT_EQ(unlink((tmp / "outside.txt").c_str()), 0);
    ASSERT_EQ(link((tmp / "Tavro.vst3/inside.txt").c_str(), (tmp / "Extra/again.txt").c_str()), 0);
    const QdpackRun packed = qdpack(tmp, {"package", "-o", tmp / "out.qdpkg", "--kind", "4", "--tree",
                                          tmp / "Tavro.vst3", "--tree", tmp / "Extra"});
    EXPECT_EQ(packed.exitStatus, 0) << packed.err;
    EXPECT_EQ(modeOf(tmp / "out.qdpkg"), 0644);
}
