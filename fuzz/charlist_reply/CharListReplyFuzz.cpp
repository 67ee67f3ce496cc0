// The fuzzer's bytes as a realm's character-list reply, for a live realm
// and for a retired one (whose characters' local files are deleted), then
// replayed from the cache. Whatever the bytes, the list holds no more rows
// than the reply's records and the two special rows, a replay gives the same
// list, and nothing outside the temporary save folder is touched.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VqGame/PLAYER/PlrSave.h"
#include "VqLaunch/Src/CharList.h"
#include "fuzz/FuzzRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Folder() { return FuzzRoot() + "/save/"; }

std::vector<std::string> Names() {
  std::vector<std::string> v;
  for (CharacterListEntry* e = CharacterListGet()->head; e; e = e->next) v.push_back(e->name);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fs::create_directories(Folder());
  std::ofstream(FuzzRoot() + "/Outside.vqs") << "keep";
  PlrSaveSetFolder(Folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const u32 length = static_cast<u32>(size);
  const i32 most = size >= 9 ? static_cast<i32>(data[7] | data[8] << 8) : 0;
  for (const char* realm : {"East", "Grey Moor"}) {
    RealmCharacterListCacheClear();
    CharacterListClear();
    RealmCharacterListReply(realm, data, length, 1);
    FuzzCheck(CharacterListGet()->count <= most + 2);
    const std::vector<std::string> first = Names();
    CharacterListClear();
    if (RealmCharacterListReplayCached(realm)) FuzzCheck(Names() == first);
    CharacterListClear();
  }
  RealmCharacterListCacheClear();
  // The only save file outside the save folder is the one put there.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(FuzzRoot()))
    if (e.path().extension() == ".vqs" && e.path().string().rfind(Folder(), 0) != 0)
      FuzzCheck(e.path().filename() == "Outside.vqs");
  FuzzCheck(fs::exists(FuzzRoot() + "/Outside.vqs"));
  return 0;
}
