// vqsrv's character image commands: new header-only characters, recomputed
// sums and the header's fields as text.
#pragma once

#include <string>
#include <vector>

namespace vqsrv {

// Exit status 0 done, 1 bad arguments, 2 an image refused. Paths in args
// are absolute (the data host changes the working folder).
int RunChar(const std::vector<std::string>& args);
// Which of args are paths (made absolute by the caller before the data host starts).
bool CharArgIsPath(const std::vector<std::string>& args, std::size_t i);

}  // namespace vqsrv
