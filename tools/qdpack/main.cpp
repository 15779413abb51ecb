// qdpack: packs folder trees into installer packages and packages into a bundle.
//
//   qdpack package -o OUT --kind K [--platform P] [--version A.B.C.D] [--layout 1|2]
//                  [--level L] [--tree PATH[=NAME]]... [--pre SCRIPT] [--post SCRIPT]
//   qdpack bundle -o QDData.qdbundle PACKAGE...
//   qdpack list BUNDLE
#include "KWBundleReader.h"
#include "KWBundleWriter.h"
#include "KWPackageWriter.h"
#include "PrintableText.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int usage()
{
    std::fputs("usage:\n"
               "  qdpack package -o OUT --kind K [--platform P] [--version A.B.C.D] [--layout 1|2]\n"
               "                 [--level L] [--tree PATH[=NAME]]... [--pre SCRIPT]... [--post SCRIPT]...\n"
               "  qdpack bundle -o BUNDLE PACKAGE...\n"
               "  qdpack list BUNDLE\n",
               stderr);
    // Status 2 means a bad command line; failures while reading, packing or writing return 1.
    return 2;
}

// Accepts a whole decimal integer and nothing else: an empty string, a leading space or plus sign,
// trailing characters and values outside 32 bits all fail. After a failure value may still have
// changed: "12a" stores 12 and returns false.
bool parseInt(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// A plain decimal number such as 0.5, read the same way whatever the locale.
bool parseLevel(const std::string& text, double& value)
{
    // For "0.25" the 2 is weighted 0.1 and the 5 is weighted 0.01, as scale shrinks tenfold per
    // digit after the dot. Signs, exponents and a second dot are refused, and a lone dot fails
    // because no digit was seen.
    double whole = 0, scale = 1;
    bool seenDot = false, seenDigit = false;
    for (const char c : text)
    {
        if (c == '.' && !seenDot)
            seenDot = true;
        else if (c >= '0' && c <= '9')
        {
            seenDigit = true;
            if (seenDot)
                whole += (c - '0') * (scale /= 10);
            else
                whole = whole * 10 + (c - '0');
        }
        else
            return false;
    }
    value = whole;
    return seenDigit;
}

// Takes one to four dotted numbers and fills the missing ones with 0, so "1.2" becomes 1.2.0.0. A
// start beyond the end of the text marks that the last part has been read.
bool parseVersion(const std::string& text, int32_t version[4])
{
    size_t start = 0;
    for (int i = 0; i < 4; ++i)
    {
        version[i] = 0;
        if (start > text.size())
            continue;
        const size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!parseInt(part, version[i]))
            return false;
        // One past the size, not the size itself, signals the end. With "1." start becomes 2,
        // equal to the size, so the next round still parses an empty part and fails.
        start = dot == std::string::npos ? text.size() + 1 : dot + 1;
    }
    // A fifth part leaves start inside the text, so "1.2.3.4.5" is refused.
    return start > text.size();
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The stream buffer iterators copy the bytes without skipping white space. Earlier contents of
    // the vector are replaced, and an empty file gives an empty vector.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string baseName(std::string path)
{
    // Trailing slashes go first, so "a/b/" yields "b" and not an empty name. The size check stops
    // at a lone "/", for which the result is empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes what the writer built to output: the exit status of the command.
template <class Writer>
int writeOut(Writer& writer, const std::string& output)
{
    // Writer can be any type with writeFile and error, which lets both the package and the bundle
    // command end here.
    if (!writer.writeFile(output))
    {
        std::fprintf(stderr, "qdpack: %s\n", writer.error().c_str());
        return 1;
    }
    return 0;
}

// Options act on the writer as they are read, so trees and scripts are added in command-line
// order, and a repeated single-value option keeps its last value. The output is not written until
// the whole line has been accepted.
int packageCommand(int argc, char** argv)
{
    KWPackageWriter writer;
    std::string output;
    bool haveKind = false;
    for (int i = 0; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Every option takes a value, so an argument left alone at the end is a usage error
        // whatever it is.
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "-o")
            output = value;
        else if (arg == "--kind")
            ok = haveKind = parseInt(value, writer.kind);
        else if (arg == "--platform")
            ok = parseInt(value, writer.platform);
        else if (arg == "--version")
            ok = parseVersion(value, writer.version);
        else if (arg == "--layout")
        {
            int32_t layout = 0;
            ok = parseInt(value, layout) && (layout == 1 || layout == 2);
            // Stored even when refused; the check of ok below then ends the command before
            // anything is written.
            writer.formatVersion = layout;
        }
        else if (arg == "--level")
            ok = parseLevel(value, writer.level);
        else if (arg == "--tree")
        {
            // The first equals sign splits the value: "a/b=c=d" means path "a/b" and name "c=d".
            // Without one, substr takes the whole value as the path and the name is its last
            // component.
            const size_t eq = value.find('=');
            const std::string path = value.substr(0, eq);
            const std::string name = eq == std::string::npos ? baseName(path) : value.substr(eq + 1);
            if (!writer.addTree(path, name))
            {
                std::fprintf(stderr, "qdpack: %s\n", writer.error().c_str());
                return 1;
            }
        }
        else if (arg == "--pre" || arg == "--post")
        {
            std::vector<unsigned char> text;
            if (!readFile(value, text))
            {
                std::fprintf(stderr, "qdpack: cannot read %s\n", value.c_str());
                return 1;
            }
            if (!writer.addScript(arg == "--post", baseName(value), std::string(text.begin(), text.end())))
            {
                std::fprintf(stderr, "qdpack: %s\n", writer.error().c_str());
                return 1;
            }
        }
        else
            return usage();
        if (!ok)
        {
            std::fprintf(stderr, "qdpack: bad value for %s: %s\n", arg.c_str(), value.c_str());
            return 2;
        }
    }
    // Checked after the loop because -o and --kind may stand anywhere among the options.
    if (output.empty() || !haveKind)
        return usage();
    return writeOut(writer, output);
}

// Packages reach the writer in command-line order, and -o may stand before, between or after them.
// The first unreadable file ends the command with nothing written.
int bundleCommand(int argc, char** argv)
{
    KWBundleWriter writer;
    std::string output;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
        {
            output = argv[++i];
            continue;
        }
        std::vector<unsigned char> bytes;
        if (!readFile(argv[i], bytes))
        {
            std::fprintf(stderr, "qdpack: cannot read %s\n", argv[i]);
            return 1;
        }
        // The vector is declared inside the loop, so its contents can be moved away and each
        // package starts with a fresh one.
        writer.addPackage(std::move(bytes));
    }
    if (output.empty())
        return usage();
    return writeOut(writer, output);
}

int listCommand(int argc, char** argv)
{
    if (argc != 1)
        return usage();
    std::vector<PackageInfo> list;
    const int result = KWBundleReader::readBundle(list, argv[0]);
    InstallerModel model;
    // The catalogue is built only after a successful read, so entries collected before a failure
    // never reach the model.
    if (result == KWBundleReader::ok)
        KWBundleReader::buildCatalogue(&model, list);
    // Names come from the package: escaped, each stays on its own line.
    for (const PackageInfo& entry : model.packages)
        std::printf("%s  %d.%d.%d.%d  %lld bytes at %lld\n", printableText(entry.displayName).c_str(), entry.version[0],
                    entry.version[1], entry.version[2], entry.version[3],
                    static_cast<long long>(entry.packageLength), static_cast<long long>(entry.bundleOffset));
    // Reported through stderr and status 1, so a script can tell a refused bundle from one that
    // lists no packages.
    if (result != KWBundleReader::ok)
    {
        std::fprintf(stderr, "qdpack: %s: not a valid bundle (result %d)\n", argv[0], result);
        return 1;
    }
    std::printf("%s %s: %zu package(s) verified\n", printableText(model.productName).c_str(), model.productVersion.c_str(),
                model.packages.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    // The program and command names are skipped, so in the handlers argv[0] is the first argument
    // of the command itself and argc may be 0.
    if (command == "package")
        return packageCommand(argc - 2, argv + 2);
    if (command == "bundle")
        return bundleCommand(argc - 2, argv + 2);
    if (command == "list")
        return listCommand(argc - 2, argv + 2);
    return usage();
}
