#pragma once

#include <string>
#include <vector>

// Runs a program from an argument vector (searched on PATH, never through a shell) and waits
// for it. Answers its exit status, 128 + the signal that ended it, or 127 when it could not start.
class KWProcessSpawner
{
public:
    virtual ~KWProcessSpawner() = default;
    virtual int runAndWait(const std::vector<std::string>& arguments) = 0;
};

class KWPosixSpawner : public KWProcessSpawner
{
public:
    int runAndWait(const std::vector<std::string>& arguments) override;
};
