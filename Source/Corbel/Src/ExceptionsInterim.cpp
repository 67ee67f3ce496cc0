// Interim symbol engine: none is loaded, so crawls stay without symbols.
#include <cstring>
#include <string>

#include "Corbel/Src/Exceptions.h"
#include "Platform/PlatProcess.h"

bool ExcLoadImageHelp() { return false; }

void ExcUnloadImageHelp() {}

bool ExcGetModuleFolder(char* buffer, u32 size) {
  if (!buffer || size == 0) return false;
  const std::string path = PlatGetExecutablePath();
  const std::size_t cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return false;
  // A ':' is kept and a slash is not: "D:tool" gives "D:" and "/srv/app/run" gives "/srv/app". The
  // check below counts the NUL too, so "/srv/app" needs 9 bytes.
  const std::size_t keep = path[cut] == ':' ? cut + 1 : cut;
  if (keep + 1 > size) return false;
  std::memcpy(buffer, path.data(), keep);
  buffer[keep] = 0;
  return true;
}
