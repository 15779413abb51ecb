#pragma once

#include "KWByteOrder.h"

#include <cstddef>
#include <cstdint>

// Byte layout of the bundle, package and archive records. All integers are big-endian 32-bit.
// A KWPackage pointer always points at the first byte of a package record; its fields are
// read through the offsets below, never through the struct's members directly.
struct KWPackage
{
    unsigned char bytes[1];
};

namespace KWLayout
{
constexpr uint32_t bundleMagic = kw_magic('k', 'w', 'b', 'd');
constexpr uint32_t packageMagic = kw_magic('k', 'w', 'p', 'k');
constexpr uint32_t archiveMagic = kw_magic('k', 'w', 'a', 'r');
constexpr uint32_t nodeMagic = kw_magic('k', 'w', 'n', 'd');
constexpr uint32_t streamMagic = kw_magic('k', 'w', '7', '7');

constexpr size_t bundleHeaderSize = 16;
constexpr size_t bundleCountOffset = 8;
constexpr uint32_t maxPackageCount = 2048;

constexpr size_t packageMagicOffset = 0;
constexpr size_t packageDigestOffset = 4;
constexpr size_t packageDigestedFrom = 20; // the digest covers everything from here on
constexpr size_t packageFormatOffset = 20;
constexpr size_t packageKindOffset = 24;
constexpr size_t packagePlatformOffset = 28;
constexpr size_t packageLengthOffset = 32;
constexpr size_t packageVersionOffset = 36; // four numbers
constexpr size_t packageHeaderSize = 52;    // layout 1: the archive follows here
constexpr size_t packageArchiveOffsetField = 64; // layout 2
constexpr size_t packageLayout2HeaderSize = 68;
constexpr size_t minPackageSize = 97;

constexpr size_t archiveHeaderSize = 8;
constexpr size_t archiveCountOffset = 4;

constexpr size_t nodeHeaderSize = 20;
constexpr size_t nodeSizeOffset = 4;
constexpr size_t nodeTypeOffset = 8;
constexpr size_t nodeModeOffset = 12;
constexpr size_t nodeNameLengthOffset = 16;

constexpr size_t streamHeaderSize = 8;
} // namespace KWLayout

enum KWNodeType : int32_t
{
    kwNodeDirectory = 0,
    kwNodeFile = 1,
    kwNodePreInstallScript = 2,
    kwNodePostInstallScript = 3,
};

enum KWComponentKind : int32_t
{
    kwKindBrandFolder = 0,
    kwKindAudioUnit = 1,
    kwKindAAX = 2,
    kwKindVST2 = 3,
    kwKindVST3 = 4,
    kwKindWPAPI = 5,
    kwKindDocumentation = 6,
    kwKindCustomData = 7,
};

enum KWPlatform : int32_t
{
    kwPlatformMacOS = 0,
    kwPlatformWin = 1,
    kwPlatformWin64 = 2,
    kwPlatformWin32 = 3,
    kwPlatformVenueAAX = 4,
    // Packages built on Linux: the catalogue shows no platform suffix for it.
    kwPlatformLinux = 5,
};

inline const unsigned char* kw_bytes(const KWPackage* package)
{
    return reinterpret_cast<const unsigned char*>(package);
}

inline int32_t kw_packageField(const KWPackage* package, size_t offset)
{
    return kw_readI32(kw_bytes(package) + offset);
}
