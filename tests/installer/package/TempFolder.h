#pragma once

#include <map>
#include <string>
#include <vector>

// A fresh folder below the system's temporary folder, removed with everything in it (links are
// removed, never followed; the removal walks descriptors, so trees deeper than a path can name
// go too).
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return root; }
    std::string operator/(const std::string& relative) const { return root + "/" + relative; }

private:
    std::string root;
};

std::vector<unsigned char> readBytes(const std::string& path);
std::string readText(const std::string& path);
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> bytesOf(const std::string& text);
int modeOf(const std::string& path); // permission bits, -1 when absent (links not followed)
bool isDirectory(const std::string& path);
bool isLink(const std::string& path);

// Every entry below a folder: relative path -> "d 755", "f 644 <size>", "l <target>".
std::map<std::string, std::string> snapshot(const std::string& folder);
