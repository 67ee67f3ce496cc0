// What a launcher run logged of its screens.
#pragma once

#include <string>

namespace vqtest {

// The screens a run opened, in order, from its "Launcher: screen" lines.
std::string LauncherScreens(const std::string& log);

}  // namespace vqtest
