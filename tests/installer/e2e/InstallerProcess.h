#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// The staged installer run as a process of its own, with its page reports read from its
// standard output.
class InstallerProcess
{
public:
    ~InstallerProcess();

    // Starts the program; again once the one started before has ended.
    bool start(const std::string& executable, const std::vector<std::string>& arguments);
    // Waits for a report of the page after those already waited for; false after the timeout or
    // when the program ended. The timeout is generous: an instrumented build on a loaded machine
    // can take seconds per page.
    bool waitForPage(int page, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for the end; the exit status, or -1 after the timeout (the program is then killed).
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const std::vector<int>& pages() const { return seen; }
    // Sends the running program a signal; false when it has ended.
    bool signal(int number);
    bool running() const { return pid > 0; }
    const std::string& errorOutput() const { return stderrText; }

private:
    bool readSome(int timeoutMs);
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    std::string buffer;
    std::string stderrText;
    std::vector<int> seen;
    size_t consumed = 0; // reports before this one have been waited for
};

// Runs a program and waits for it; its standard output comes back in output.
int runProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Sends the window what its close button sends (WM_DELETE_WINDOW); false without a display.
bool sendCloseRequest(unsigned long window);

// The pixels of a part of a window as the X server holds them; empty when it cannot be read.
std::vector<unsigned long> grabWindowArea(unsigned long window, int x, int y, int width, int height);
