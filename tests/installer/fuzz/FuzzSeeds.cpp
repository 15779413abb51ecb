// Writes well-formed inputs for the fuzz targets into FOLDER/<target>/, so the fuzzers start
// from real records: qdpackage_fuzz_seeds FOLDER
#include "FuzzEntries.h"
#include "KWBundleWriter.h"
#include "KWData.h"
#include "KWLZCodec.h"
#include "KWPackageWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// The folder dir itself must exist, since mkdir makes only the last level. An already existing
// target folder makes mkdir fail harmlessly, so seeds can be written again over old ones.
void save(const std::string& dir, const std::string& target, const std::string& name,
          const std::vector<unsigned char>& bytes)
{
    const std::string folder = dir + "/" + target;
    mkdir(folder.c_str(), 0755);
    FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    const std::string text = "The stereo field places the signal; the stereo field spreads the signal.";
    const std::vector<unsigned char> plainText(text.begin(), text.end());

    KWData plain, packed;
    plain.alloc(text.size(), false);
    std::memcpy(plain.getPtr(), text.data(), text.size());
    KWLZCodec().encode(&plain, &packed, nullptr, nullptr, 0.0);
    // The stream seed is the encoder's own output, so the stream target starts from input with a
    // consistent header and length.
    save(dir, "stream", "seed-stream", std::vector<unsigned char>(packed.getPtr(), packed.getPtr() + packed.getSize()));
    // Saved unencoded, since this target encodes for itself. The text starts with "T", 84, and 84
    // % 4 = 0 selects level 0 there.
    save(dir, "roundtrip", "seed-text", plainText);

    KWPackageWriter w;
    w.addScript(false, "pre.sh", "true");
    w.addDirectory("Tavro.vst3");
    w.addFile("Tavro.vst3/Contents/bin", plainText);
    w.addScript(true, "Tavro.vst3/post.sh", "true");
    std::vector<unsigned char> package;
    w.build(package);
    // The same writer builds a second time with only these two fields changed, which gives the
    // same nodes in another layout.
    w.formatVersion = 2;
    w.archiveOffset = 72;
    std::vector<unsigned char> layout2;
    w.build(layout2);
    // A fresh writer keeps the earlier nodes out of this package, which has another kind and one
    // deeply nested file.
    KWPackageWriter aax;
    aax.kind = 2;
    aax.addFile("Tavro.aaxplugin/Contents/__Pace_Eden.bundle/Contents/Resources/Signatures/codesign.dsig", plainText);
    std::vector<unsigned char> signature;
    aax.build(signature);
    // Both targets take a bare package record, so they share the seeds.
    for (const char* target : {"package", "install"})
    {
        save(dir, target, "seed-package", package);
        save(dir, target, "seed-layout2", layout2);
        save(dir, target, "seed-aax", signature);
    }

    KWBundleWriter bundle;
    bundle.addPackage(package);
    // With a second package the target's digest walk has to step over the first one by its length
    // field.
    bundle.addPackage(layout2);
    std::vector<unsigned char> bytes;
    bundle.build(bytes);
    save(dir, "bundle", "seed-bundle", bytes);
    return 0;
}
