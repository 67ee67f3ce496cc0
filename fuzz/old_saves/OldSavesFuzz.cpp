// Characters of the older layouts built from the fuzzer's bytes: a version
// from 71 to 91, the header's counts and sizes, stats, version-71 item
// records or raw item bytes, corpses and a mercenary block, then bytes of the
// image overwritten at chosen places. Each is loaded the way a joining
// client's image is, in a classic and an expansion game: the load ends with
// a result, a refused character leaves no unit, and an accepted one writes a
// current image that loads again.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CharLab.h"
#include "DataHost.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

// The input read front to back; zeros once it runs out.
struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  u8 Next() { return at < size ? data[at++] : 0; }
  u16 Next16() { return static_cast<u16>(Next() | Next() << 8); }
  u32 Next32() { return static_cast<u32>(Next16() | static_cast<u32>(Next16()) << 16); }
  bool Left() const { return at < size; }
};

const char* const kCodes[] = {"hp1", "mp1", "cap", "lsd", "buc", "jav", "rin", "amu", "gld", "box"};

std::vector<u8> Build(Bytes& in) {
  vqsrv::CharOldOptions o;
  const u8 head = in.Next();
  o.version = 71 + head % 21;
  o.nClass = in.Next() % 8;
  o.act = in.Next();
  o.charFlags = in.Next();
  const u8 shape = in.Next();
  if (shape & 1) o.headerSize = static_cast<u16>(128 + in.Next() % 5);
  if (shape & 2) o.statCount = static_cast<u16>(in.Next() % 20);
  if (shape & 4) o.skillSlots = static_cast<u16>(in.Next() % 40);
  o.cutAfterQuests = (shape & 8) != 0;
  o.key0 = in.Next();
  o.key1 = in.Next();
  o.left = in.Next();
  o.right = in.Next();
  for (u32& s : o.stats) s = (shape & 16) ? in.Next32() : in.Next();
  // Items: version-71 records by kind, or raw bytes behind the list's mark.
  const u8 items = in.Next() % 6;
  std::vector<u8> list = {'J', 'M', items, 0};
  for (u8 i = 0; i < items; ++i) {
    const u8 kind = in.Next();
    std::vector<u8> r;
    if (kind % 3 == 0)
      r = vqsrv::CharOldFullRecord(kCodes[in.Next() % 10], in.Next() % 12, in.Next() % 6, in.Next() % 4);
    else if (kind % 3 == 1)
      r = vqsrv::CharOldOldestRecord(static_cast<i8>(in.Next()), in.Next() % 16);
    else
      for (u8 n = in.Next() % 40; n; --n) r.push_back(in.Next());
    list.insert(list.end(), r.begin(), r.end());
  }
  o.items = list;
  o.corpses = in.Next() % 4;
  o.merc.clear();
  for (u8 n = in.Next() % 24; n; --n) o.merc.push_back(in.Next());
  if (o.merc.empty()) o.merc.push_back(0);
  std::vector<u8> image = vqsrv::CharOldImage(o);
  // The rest: (place, byte) pairs written over the image.
  while (in.Left() && !image.empty()) {
    const u16 at = in.Next16();
    image[at % image.size()] = in.Next();
  }
  if (image.size() > SAVE_IMAGE_MAX) image.resize(SAVE_IMAGE_MAX);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("old_saves");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Bytes in{data, size};
  const std::vector<u8> image = Build(in);
  if (image.empty()) return 0;
  char name[16];
  u8 cls = 0;
  vqsrv::CharImageName(image, name, &cls);
  if (!std::strcmp(name, "Nobody")) std::strcpy(name, "Olda");
  vqsrv::CharGameKind kinds[2];
  kinds[1].expansion = true;
  for (const vqsrv::CharGameKind& kind : kinds) {
    std::vector<u8> again;
    {
      vqsrv::CharGame game(kind, name, cls);
      Unit* unit = nullptr;
      const u32 result = game.Load(image.data(), static_cast<u32>(image.size()), &unit);
      FuzzCheck((result == 0) == (unit != nullptr));
      FuzzCheck(ClientGetPlayerUnit(game.Client(), 0) == unit);
      if (unit) again = game.Write(unit);
    }
    if (again.empty()) continue;
    vqsrv::CharGame game(kind, name, cls);
    Unit* unit = nullptr;
    FuzzCheck(game.Load(again.data(), static_cast<u32>(again.size()), &unit) == 0);
  }
  return 0;
}
