// The command-line parser on arbitrary text, over a set of every kind of
// option, positional arguments and callbacks, with response files (one that
// names itself) in a folder of its own. The first byte chooses whether the
// first word is dropped and whether an extra callback takes stray words.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Tessel/KCmd.h"
#include "fuzz/FuzzRoot.h"

namespace {

struct Vars {
  u32 a, b, flags, number, level;
  i32 offset;
  u16 small;
  char name[12];
  char path[40];
  char first[8];
  u32 count;
};
Vars gVars;
std::string gDir;

BOOL RefuseThirteen(const CMDPARAMS* p, const char* text) {
  if (!text) std::abort();
  return p->value != 13;
}
BOOL Extra(const char* word) { return word[0] != 'x'; }
void Error(const CMDERROR* e) {
  std::size_t n = std::strlen(e->message);
  if (!e->text || n == 0 || e->message[n - 1] != '\n') std::abort();
}

void Register() {
  KCmdDestroy();
  std::memset(&gVars, 0, sizeof(gVars));
  KCmdRegisterArg(KCMD_SWITCH, 1, "a", &gVars.a, 4, 1, 1, nullptr);
  KCmdRegisterArg(KCMD_SWITCH, 2, "b", &gVars.b, 4, 2, 2, RefuseThirteen);
  KCmdRegisterArg(KCMD_SWITCH | KCMD_DEFAULT_ON, 3, "fast", &gVars.flags, 4, 4, 4, nullptr);
  KCmdRegisterArg(KCMD_SWITCH | KCMD_CASE_SENSITIVE, 3, "F", &gVars.flags, 4, 8, 8, nullptr);
  KCmdRegisterArg(KCMD_NUMBER, 4, "n", &gVars.number, 4, 0, 0, nullptr);
  KCmdRegisterArg(KCMD_NUMBER, 4, "number", nullptr, 0, 0, 0, nullptr);
  KCmdRegisterArg(KCMD_NUMBER, 5, "level", &gVars.level, 4, 0, 0, RefuseThirteen);
  KCmdRegisterArg(KCMD_NUMBER | KCMD_SIGNED, 6, "offset", &gVars.offset, 4, 0, 0, nullptr);
  KCmdRegisterArg(KCMD_NUMBER, 7, "small", &gVars.small, 2, 0, 0, nullptr);
  KCmdRegisterArg(KCMD_STRING, 8, "name", gVars.name, sizeof(gVars.name), 0, 0, nullptr);
  KCmdRegisterArg(KCMD_STRING, 8, "nm", nullptr, 0, 0, 0, nullptr);
  KCmdRegisterArg(KCMD_STRING, 9, "path", gVars.path, sizeof(gVars.path), 0, 0, nullptr);
  KCmdRegisterArg(KCMD_STRING | KCMD_REQUIRED_ARG, 10, "first", gVars.first, sizeof(gVars.first), 0, 0, nullptr);
  KCmdRegisterArg(KCMD_NUMBER | KCMD_OPTIONAL_ARG, 11, "count", &gVars.count, 4, 0, 0, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  // Response files live in a folder of their own, the working folder while a
// line is parsed (libFuzzer itself works in the folder it was started in).
  std::string dir = FuzzRoot() + "/responses";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/a.rsp") << "-a -n 5 @b.rsp first";
  std::ofstream(dir + "/b.rsp") << "-name=\"from b\" -level:7";
  std::ofstream(dir + "/self.rsp") << "-b @self.rsp";
  gDir = dir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Register();
  char previous[4096];
  if (!getcwd(previous, sizeof(previous)) || chdir(gDir.c_str()) != 0) std::abort();
  KCmdProcessCommandLine(text.c_str(), data[0] & 1, (data[0] & 2) ? Extra : nullptr, Error);
  if (chdir(previous) != 0) std::abort();
  if (std::strlen(gVars.name) >= sizeof(gVars.name) || std::strlen(gVars.path) >= sizeof(gVars.path) ||
      std::strlen(gVars.first) >= sizeof(gVars.first))
    std::abort();
  return 0;
}
