// What a launcher run logged of its screens.
#pragma once

#include <string>

namespace vqtest {

// The screens a run opened, in order, from its "Launcher: screen" lines.
std::string LauncherScreens(const std::string& log);

// When the launcher's movies end in an input script's full-screen run: the
// two logos and the introduction, each skipped by Escape as a player does.
constexpr unsigned kPastTheMoviesMs = 1500;

// An input script run after the movies: their skips first, then every line
// of the script later by kPastTheMoviesMs.
std::string PastTheMovies(const std::string& script);

}  // namespace vqtest
