// The start options on arbitrary bytes: the text before the first zero byte
// is "Vq.ini", the rest is the command line. Words after a dash are kept
// under the length that ends the program. Every option field then holds what
// its type allows (a flag 0 or 1, a text ended inside its field), the host's
// table pointer is never set from outside, and a second parse of the same
// line changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Exe/Options.h"
#include "Platform/PlatFile.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/OptionsInput.h"

namespace {

void Check(const StartOptions& o) {
  const OptionRow* rows = OptionsGetTable();
  const u8* base = reinterpret_cast<const u8*>(&o);
  for (int i = 0; i < OPTION_ROW_COUNT; ++i) {
    const OptionRow& r = rows[i];
    if (r.offset < 0) continue;
    if (r.offset + r.width > static_cast<int>(sizeof(StartOptions))) std::abort();
    const u8* f = base + r.offset;
    if (r.type == OPTION_FLAG && *f > 1) std::abort();
    if (r.type == OPTION_TEXT && !std::memchr(f, 0, static_cast<std::size_t>(r.width))) std::abort();
  }
  if (o.comInt) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  fuzzoptions::Input input;
  if (!fuzzoptions::Split(data, size, &input)) return 0;
  const std::size_t iniSize = input.iniSize;
  std::string line = input.line;

  static const std::string ini = FuzzRoot() + "/Vq.ini";
  if (!PlatFileWriteAtomic(ini.c_str(), text, iniSize)) std::abort();
  StartOptions o;
  std::memset(&o, 0, sizeof(o));
  OptionsReadIniFrom(&o, ini.c_str());
  Check(o);
  OptionsParseCommandLine(line.c_str(), &o);
  Check(o);
  StartOptions again = o;
  OptionsParseCommandLine(line.c_str(), &again);
  if (std::memcmp(&o, &again, sizeof(o)) != 0) std::abort();
  return 0;
}
