#pragma once

#include <cstdlib>

namespace tavrotest
{
// A processor built from the environment looks for presets in the user's data folder. Tests must
// not depend on what the person running them has installed there, so the data folder names a
// place that does not exist: such a processor starts as on a machine without presets, and tests
// that want presets give it a home of their own. Set before anything starts, and inherited by the
// programs a test starts.
inline void keepAwayFromUserFolders()
{
    setenv ("XDG_DATA_HOME", "/nonexistent/tavro-test-data", 1);
}
}
