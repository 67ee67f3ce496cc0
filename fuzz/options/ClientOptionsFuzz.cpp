// The client's start-up on arbitrary bytes: the text before the first zero
// byte is "Vq.ini", the rest is the command line. Both go through the option
// table, the client's appliers and the client's own parser (as the stored
// default command line). Nothing halts: a refused act is a refused start;
// afterwards every client text ends inside its buffer, the class is one of
// the seven, the game type is the option's, and no host table came from
// outside.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Exe/Options.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatMsgBox.h"
#include "VqClient/CORE/ClientAppliers.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqGame/GAME/Game.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/OptionsInput.h"

namespace {

template <std::size_t N>
void Ended(const char (&text)[N]) {
  if (!std::memchr(text, 0, N)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatSetMessageBoxQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  fuzzoptions::Input input;
  if (!fuzzoptions::Split(data, size, &input)) return 0;
  const std::size_t iniSize = input.iniSize;
  std::string line = input.line;
  // The commit test's 96 MiB (a switch starting with c) are not what this
  // target looks at.
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if ((line[i] == '-' || line[i] == '/') && (line[i + 1] == 'c' || line[i + 1] == 'C')) line[i + 1] = 'x';

  static const std::string ini = FuzzRoot() + "/Vq.ini";
  if (!PlatFileWriteAtomic(ini.c_str(), text, iniSize)) std::abort();
  static StartOptions o;
  std::memset(&o, 0, sizeof(o));
  OptionsReadIniFrom(&o, ini.c_str());
  OptionsParseCommandLine(line.c_str(), &o);

  ClientResetSettings();
  ClientSetHostInterface(nullptr);
  SrvSetStartAct(0);
  const u32 status = ApplyStartupSettings(&o);
  if (status != (o.act <= 5 ? 1u : 0u)) std::abort();
  if (status && o.act >= 1 && SrvGetStartAct() != o.act - 1) std::abort();
  ClientProcessCommandLineText(line.c_str());

  const ClientSettings& s = ClientGetSettings();
  Ended(s.serverAddress);
  Ended(s.serverAddressAlt);
  Ended(s.gameName);
  Ended(s.userName);
  Ended(s.realmName);
  if (s.characterClass > 6) std::abort();
  if (s.gameType != o.gameType) std::abort();
  if (ClientGetHostInterface()) std::abort();
  return 0;
}
