// The fuzzer's bytes as a save file in a temporary save folder: listed as the
// selection screen lists the folder, then converted to the expansion on a
// copy. Whatever the bytes, the list holds at most that one character, a
// conversion keeps the file's length and leaves a current header summed
// true, and no other file is touched.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/CharList.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "fuzz/FuzzRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Folder() { return FuzzRoot() + "/save/"; }

void Put(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

std::vector<u8> Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fs::create_directories(Folder());
  const u8 keep = 1;
  Put(FuzzRoot() + "/Outside.vqs", &keep, 1);
  PlrSaveSetFolder(Folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * SAVE_IMAGE_MAX) return 0;
  Put(Folder() + "Fuzzy.vqs", data, size);
  CharacterListClear();
  CharacterListLoadLocal();
  FuzzCheck(CharacterListGet()->count <= 1);
  CharacterListClear();

  Put(Folder() + "Copy.vqs", data, size);
  const bool converted = SaveFileSetExpansion("Copy");
  const std::vector<u8> after = Get(Folder() + "Copy.vqs");
  FuzzCheck(after.size() == size);
  if (converted && KLoad32(after.data() + 4) >= 92)
    FuzzCheck(KLoad32(after.data() + 12) == PlrSaveChecksum(after.data(), static_cast<u32>(after.size())));
  if (!converted && size) FuzzCheck(std::memcmp(after.data(), data, size) == 0);

  u32 files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(Folder())) {
    const std::string n = e.path().filename().string();
    FuzzCheck(n == "Fuzzy.vqs" || n == "Copy.vqs");
    ++files;
  }
  FuzzCheck(files == 2);
  FuzzCheck(Get(FuzzRoot() + "/Outside.vqs").size() == 1);
  fs::remove(Folder() + "Copy.vqs");  // the next input lists its own file alone
  return 0;
}
