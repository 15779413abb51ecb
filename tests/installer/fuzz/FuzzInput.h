#pragma once

// The first input byte chooses what the rest of the input is fed to.
enum FuzzMode : unsigned char
{
    fuzzStream = 0,     // "kw77" stream for decode
    fuzzPackage = 1,    // package record for verify, info and the node walk (digest fixed up)
    fuzzBundle = 2,     // bundle file for readBundle (each package's digest fixed up)
    fuzzRoundTrip = 3,  // plain data: encode, then decode must give it back
    fuzzModeCount = 4,
};
