// Decodes any bytes as a language library; one that decodes must answer every
// message id and accelerator lookup without reading outside its image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/LangLib.h"
#include "Corbel/Src/LangLibFormat.h"
#include "fuzz/FuzzRoot.h"

namespace {

u32 Get32(const uint8_t* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > LANG_LIB_MAX_FILE_SIZE) return 0;
  LangLibrary* library = LangLibDecode(data, static_cast<u32>(size));
  if (!library) return 0;
  // The ids the records name, their neighbours, and a few fixed ones.
  char text[64];
  u32 messages = Get32(data + 8), tables = Get32(data + 12);
  for (u32 i = 0; i < messages && i < 256; ++i) {
    u32 id = Get32(data + LANG_LIB_HEADER_SIZE + i * LANG_LIB_MESSAGE_SIZE);
    FuzzCheck(LangLibGetMessage(library, id, text, sizeof(text)));
    FuzzCheck(std::strlen(text) < sizeof(text) && text[0] != 0);
    // A one-byte buffer holds only the terminator.
    FuzzCheck(LangLibGetMessage(library, id, text, 1) && text[0] == 0);
    LangLibGetMessage(library, id + 1, text, sizeof(text));
  }
  const u32 fixed[] = {0, 1, 0x0FFF0001, 0xFFFFFFFF};
  for (u32 id : fixed) LangLibGetMessage(library, id, text, sizeof(text));
  const u8* t = data + LANG_LIB_HEADER_SIZE + messages * LANG_LIB_MESSAGE_SIZE;
  for (u32 i = 0; i < tables && i < 64; ++i) {
    const LangAccelTable* table = LangLibFindAccelerators(library, Get32(t + i * LANG_LIB_TABLE_SIZE));
    FuzzCheck(table != nullptr);
    u32 count = LangAccelCount(table);
    FuzzCheck(count > 0);
    for (u32 j = 0; j < count && j < 256; ++j) {
      LangAccel a = LangAccelGet(table, j);
      FuzzCheck(a.key != 0 && (a.flags & ~LANG_ACCEL_ALL_FLAGS) == 0);
      u16 command = LangAccelTranslate(table, a.flags, a.key);
      (void)command;
    }
  }
  FuzzCheck(LangLibFindAccelerators(library, 0xFFFFFFFF) == nullptr || tables > 0);
  LangLibClose(library);
  return 0;
}
