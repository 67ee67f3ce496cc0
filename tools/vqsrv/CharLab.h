// Characters made, written and read back outside a server run: a fresh game
// of one kind with one client, random characters, the fixture images and
// the round trip. vqsrv, the tests, the benchmark and the fuzz target share it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;
struct Unit;
struct SaveLayout;

namespace vqsrv {

class UnitWorld;

struct CharGameKind {
  u8 type = 0;
  bool expansion = false;
  bool hardcore = false;
  bool ladder = false;
  u8 difficulty = 0;
};

// A game of the kind in a world of its own, holding one client of the name
// and class. One at a time (the server's tables are its own).
class CharGame {
 public:
  CharGame(const CharGameKind& kind, const char* name, u8 nClass = 0);
  ~CharGame();
  CharGame(const CharGame&) = delete;
  CharGame& operator=(const CharGame&) = delete;

  KGAMEDATA* Game() const;
  ClientRecord* Client() const { return m_client; }
  // The load result of the image (0: the unit at *out, the game's); the
  // reader's code at *code (-1 when the reader did not run).
  u32 Load(const u8* image, u32 length, Unit** out, i32* code = nullptr);
  // The image loaded into another fresh game of the same world (a client of
  // the same name), which is closed again: the load result.
  u32 LoadInFreshGame(const u8* image, u32 length);
  // A new character of the client's class, or null.
  Unit* NewCharacter();
  // The player's image (empty with the writer's code at *code).
  std::vector<u8> Write(Unit* player, u32* code = nullptr, SaveLayout* layout = nullptr);

 private:
  std::unique_ptr<UnitWorld> m_world;
  ClientRecord* m_client = nullptr;
};

// A header-only image of a new character (character flags bit 0 and more).
std::vector<u8> CharHeaderOnly(u8 nClass, const std::string& name, u32 charFlags);

// Fills the new player with a random level, stats within their limits, class
// skills, quest and waypoint marks and items on its pages, body and belt;
// with corpse a corpse holding items, with mercenary (expansion games) a
// mercenary with items. Every value is one a load keeps, so the image is a
// fixed point of a load.
struct RandomCharOptions {
  u32 items = 12;
  bool corpse = false;
  bool mercenary = false;
  bool golem = false;
};
void CharFillRandom(CharGame& game, Unit* player, u64 seed, const RandomCharOptions& options);
// A class whose skills include the golem's (-1 when none).
i32 CharGolemClass();

// A new character of the class whose first class skills have the levels
// given (one a slot, 0 for none), written whole; empty with why.
// A new character of the class with the gold and the kit's items in its grid,
// of an expansion game when asked.
std::vector<u8> CharWithGoods(u8 nClass, const std::string& name, i32 gold, const std::vector<std::string>& items,
                              bool expansion, std::string* why);
std::vector<u8> CharWithSkills(u8 nClass, const std::string& name, const std::vector<i32>& levels, std::string* why);
// A new character that reached the act (0-4) with the quest index words
// given (bit b of a word is bit b of its index) and the waypoints of the
// levels given found, of a classic or an expansion game, written whole; empty
// with why.
struct CharQuestWord {
  i32 nIndex;
  u16 wBits;
};
std::vector<u8> CharWithQuests(u8 nClass, const std::string& name, u8 act, const std::vector<CharQuestWord>& words,
                               bool expansion, std::string* why, const std::vector<i32>& waypointLevels = {});
// The image read as a joining client's character in a fresh game, put in its
// act's town, stepped by the game's frame and written again; empty with why.
std::vector<u8> CharLoadStepSave(const std::vector<u8>& image, u32 frames, std::string* why);
// The levels of the image's skill section, one a slot; empty when the image
// has no readable section up to it.
std::vector<u8> CharSkillSlots(const std::vector<u8>& image);

// An image of the older layouts (versions 71 to 91): the 130-byte header,
// empty quest, waypoint and introduction sections, the stats given (one a
// stat, 0 left out), the class's first skill at level 3, the item list
// bytes, empty corpses, the mercenary block (version 71: an empty one) and,
// above 72, the extra hot keys (key 10 is byte 0x9C) and above 81 the other
// weapon set's skills 5 and 6.
struct CharOldOptions {
  u32 version = 85;
  std::string name = "Olda";
  u32 charFlags = 0;
  u16 skillSlots = 30;
  u16 statCount = 16;
  u16 headerSize = 130;
  u8 nClass = 1;
  u8 act = 0;
  u8 key0 = 0xA0, key1 = 0xFF, left = 0, right = 0xFF;
  std::vector<u32> stats = std::vector<u32>(16, 0);
  std::vector<u8> items = {'J', 'M', 0, 0};
  u32 corpses = 0;
  bool cutAfterQuests = false;
  std::vector<u8> merc = {0};
};
std::vector<u8> CharOldImage(const CharOldOptions& options);
// A version-71 item record (a bit stream): the full one of a code at a grid
// cell of page 0, the oldest (25 bytes) by old item index into a belt slot.
std::vector<u8> CharOldFullRecord(const char* code, u32 x, u32 y, u32 sockets = 0);
std::vector<u8> CharOldOldestRecord(i32 oldIndex, u32 beltSlot);
// The name and class an image of either layout names ("Nobody" and 0 when
// it names none).
void CharImageName(const std::vector<u8>& image, char name[16], u8* nClass);

// The fixture images into dir (NAME.vqs); false with the reason.
bool CharWriteFixtures(const std::string& dir, std::string* why);

struct RoundTripResult {
  u32 count = 0;
  u32 mismatches = 0;
  std::string first;  // the first mismatch, as text
};
// count random characters written, read into a fresh game and written again.
RoundTripResult CharRoundTrip(u64 seed, u32 count);

}  // namespace vqsrv
