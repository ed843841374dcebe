#pragma once
// Where the game's content is: beside an installed program (<prefix>/share/snack-sprint/assets
// next to <prefix>/bin), else the source tree it was built from. SNACK_SPRINT_ASSETS overrides both.
#include <string>

namespace app {
std::string AssetsFolder(const char* argv0);
}
