#pragma once

#include <string>

struct KWCommandLine;

// Runs the wizard in its window until it ends; answers the process's exit status.
int kwmain(const KWCommandLine& options);

// Tells the terminal that there is no display to open the window on.
void kwSayNoDisplay();

// Tells the user why the installer cannot go on: on the terminal, and in a message window when
// a display is there (a user who started it from a file manager sees no terminal).
void kwTellUser(const std::string& reason);
