#pragma once

struct KWCommandLine;

// Runs the wizard in its window until it ends; answers the process's exit status.
int kwmain(const KWCommandLine& options);

// Tells the terminal that there is no display to open the window on.
void kwSayNoDisplay();
