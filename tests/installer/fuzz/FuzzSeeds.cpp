// Writes seed inputs for the fuzz target into the folder given as the argument.
#include "FuzzInput.h"
#include "KWBundleWriter.h"
#include "KWData.h"
#include "KWLZCodec.h"
#include "KWPackageWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void save(const std::string& path, unsigned char mode, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fputc(mode, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    const std::string text = "The stereo field places the signal; the stereo field spreads the signal.";

    KWData plain, packed;
    plain.alloc(text.size(), false);
    std::memcpy(plain.getPtr(), text.data(), text.size());
    KWLZCodec().encode(&plain, &packed, nullptr, nullptr, 0.0);
    save(dir + "/stream", fuzzStream, std::vector<unsigned char>(packed.getPtr(), packed.getPtr() + packed.getSize()));
    save(dir + "/roundtrip", fuzzRoundTrip, std::vector<unsigned char>(text.begin(), text.end()));

    KWPackageWriter w;
    w.addScript(false, "pre.sh", "true");
    w.addDirectory("Tavro.vst3");
    w.addFile("Tavro.vst3/Contents/bin", std::vector<unsigned char>(text.begin(), text.end()));
    std::vector<unsigned char> package;
    w.build(package);
    save(dir + "/package", fuzzPackage, package);
    w.formatVersion = 2;
    w.archiveOffset = 72;
    std::vector<unsigned char> layout2;
    w.build(layout2);
    save(dir + "/package2", fuzzPackage, layout2);

    KWBundleWriter bundle;
    bundle.addPackage(package);
    bundle.addPackage(layout2);
    std::vector<unsigned char> bytes;
    bundle.build(bytes);
    save(dir + "/bundle", fuzzBundle, bytes);
    return 0;
}
