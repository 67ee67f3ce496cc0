// The ignore list on arbitrary bytes: the bytes as its file, then adds,
// removals, lessons and questions read from the rest. Nothing halts; an
// accepted name or word is in its table afterwards; a reload after a rewrite
// gives the same tables.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "VqMulti/Chat/IgnoreList.h"
#include "fuzz/FuzzRoot.h"

namespace {

bool Holds(const std::vector<std::string>& table, const std::string& key) {
  for (const std::string& k : table)
    if (k.size() == key.size() && strncasecmp(k.c_str(), key.c_str(), k.size()) == 0) return true;
  return false;
}

IgnoreList* Load() {
  ChatCreateIgnoreList();
  return static_cast<IgnoreList*>(ChatGetIgnoreList());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  LogSetPrefix("VqFuzz");
  PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_CONFIG).c_str());
  return 0;
}

// Bytes: u16 file length, the file, then operations {code, length, text}.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  const size_t fileSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const std::string path = PlatGetFolder(PLAT_FOLDER_CONFIG) + "/ignorelist";
  FuzzCheck(PlatFileWriteAtomic(path.c_str(), data + 2, fileSize));
  IgnoreList* list = Load();
  FuzzCheck(list != nullptr);

  for (size_t at = 2 + fileSize; at + 2 <= size;) {
    const u8 code = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    const std::string text(reinterpret_cast<const char*>(data + at + 2), n);
    const char* t = text.c_str();  // cut at a zero byte, as a text is
    at += 2 + n;
    switch (code % 10) {
      case 0: {
        const std::string form = IgnoreStorageForm(t);
        if (list->AddIgnore(t)) FuzzCheck(Holds(list->Names(), form));
        break;
      }
      case 1: {
        const size_t before = list->Names().size();
        if (list->RemoveIgnore(t)) FuzzCheck(list->Names().size() + 1 == before);
        break;
      }
      case 2: list->IsIgnored(t); break;
      case 3:
        if (list->AddFilter(t)) FuzzCheck(Holds(list->Words(), t));
        break;
      case 4: list->RemoveFilter(t); break;
      case 5: list->IsFiltered(t); break;
      case 6: list->LearnAccount(t, static_cast<u32>(text.size() + 1)); break;
      case 7: {
        char out[20];
        if (list->LookupAccount(t, out, sizeof(out))) FuzzCheck(out[0] == '*');
        break;
      }
      case 8: list->ForgetAccounts(); break;
      case 9: list->SetPersistent(!list->IsPersistent()); break;
    }
  }

  // A removal rewrites the file from the tables.
  if (!list->IsPersistent()) list->SetPersistent(1);
  const char* probe = "\x01probe";
  list->AddIgnore(probe);
  list->RemoveIgnore(probe);
  const std::vector<std::string> names = list->Names(), words = list->Words();
  list = Load();
  FuzzCheck(list->Names() == names);
  FuzzCheck(list->Words() == words);
  ChatFreeIgnoreList();
  return 0;
}
