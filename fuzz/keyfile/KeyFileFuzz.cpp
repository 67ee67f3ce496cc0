// The key files on arbitrary bytes: the same bytes as the character's key
// file and as the install copy of "default.key", through the loaders, then a
// rebinding chosen by the first bytes and a save. Nothing halts; a character
// file the check refuses leaves the defaults (less the wheel keys of held
// commands); every key the table holds
// after a load of a consistent file stands in one row at most.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatMsgBox.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/UI/CmdTbl.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatSetMessageBoxQuiet(true);
  std::snprintf(ClientGetSettings().userName, sizeof(ClientGetSettings().userName), "Hero");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string character = KeyCharacterFilePath(false);
  const std::string defaults = KeyInstallDefaultsPath();
  if (character.empty() || defaults.empty()) std::abort();
  PlatMakeDirs(character.substr(0, character.rfind('/')).c_str());
  PlatMakeDirs(defaults.substr(0, defaults.rfind('/')).c_str());
  if (!PlatFileWriteAtomic(character.c_str(), data, size)) std::abort();
  if (!PlatFileWriteAtomic(defaults.c_str(), data, size)) std::abort();

  KeyBindingsResetBuiltIn();
  const bool consistent = KeyCharacterFileIsConsistent(data, static_cast<u32>(size));
  LoadCharacterKeyBindings();
  const KeyBindingRecord* rows = KeyBindingsTable();
  if (!consistent) {
    // The defaults, less the wheel bindings the mouse hooks drop from held commands.
    const KeyBindingRecord* d = DefaultKeyBindingsTable();
    for (u32 i = 0; i < KEY_BINDING_ROWS; ++i) {
      if (rows[i].command != d[i].command || rows[i].slot != d[i].slot) std::abort();
      const bool dropped = rows[i].key == KEY_NONE && (d[i].key == KEY_WHEEL_FORWARD || d[i].key == KEY_WHEEL_BACKWARD);
      if (rows[i].key != d[i].key && !dropped) std::abort();
    }
  }
  if (consistent) {
    std::vector<u8> seen(65536);
    for (u32 i = 0; i < KEY_BINDING_ROWS; ++i) {
      if (rows[i].key == KEY_NONE) continue;
      if (seen[rows[i].key]++) std::abort();
    }
  }

  if (size >= 4) {
    u32 message = 0;
    const u32 key = data[2] | (data[3] & 1u) << 8;
    KeyBindingSet(data[0] % 60, data[1] % 3, key, &message);
    if (message != 0 && message != KEY_MSG_NOT_BINDABLE && message != KEY_MSG_WHEEL_ON_HELD) std::abort();
  }
  SaveKeyBindings();
  LoadDefaultKeyBindings(1);
  LoadCharacterKeyBindings();
  return 0;
}
