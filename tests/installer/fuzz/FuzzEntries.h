#pragma once

#include <cstddef>
#include <cstdint>

// The installer's entry points as the fuzz targets drive them, one target each. Each answers
// false when an input broke one of the promises checked here (the sanitizers catch the rest).
// The ordinary tests replay the committed corpus through the same functions.

// A "kw77" stream for decode: an accepted stream gives exactly its N bytes.
bool fuzzStream(const uint8_t* data, size_t size);
// A package record (its digest fixed up, so the input gets past it) for the verifier, the
// package information and the node walk: every node handed out has a safe relative name.
bool fuzzPackage(const uint8_t* data, size_t size);
// A bundle file (each package's digest fixed up) for the reader and the catalogue.
bool fuzzBundle(const uint8_t* data, size_t size);
// Plain data: encoded and decoded again it comes back unchanged (empty data, whose stream never
// decodes, is a node without content).
bool fuzzRoundTrip(const uint8_t* data, size_t size);
// A package record (digest fixed up) that the verifier accepts is installed into a fresh root:
// nothing appears beside the root, the file beside it keeps its bytes and mode, no temporary is
// left below it and no script copy outlives the install.
bool fuzzInstall(const uint8_t* data, size_t size);

// The entry points by name, as the targets and the corpus folders are named.
struct FuzzEntry
{
    const char* name;
    bool (*run)(const uint8_t* data, size_t size);
};
extern const FuzzEntry fuzzEntries[];
extern const size_t fuzzEntryCount;
