#pragma once

#include <string>
#include <sys/types.h>

// A private X server for the OpenGL tests: started on a display number it picks itself
// (-displayfd), so parallel test runs never collide, and killed with the test process.
class XvfbServer
{
public:
    ~XvfbServer();

    // Starts the server and points DISPLAY at it. False, with the reason in error, when it fails.
    bool start (const std::string& executable);
    void stop();
    pid_t getPid() const noexcept { return pid; } // -1 when not running

    std::string error;

private:
    pid_t pid = -1;
};
