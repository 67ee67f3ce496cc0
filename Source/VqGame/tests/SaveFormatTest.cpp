// The character image's header, its checksum and fingerprint, the skill
// slots and the reader's header checks against the joining game.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqTest.h"

namespace {

// Builds character images in memory and holds the save code to exact bytes and exact refusal
// codes. Sample gives a header with telling values, and Image turns a header into a byte buffer
// with its size and checksum filled in. The format tests work on such buffers alone, while the
// header checks also need a locked game and a client named Testa, the name Sample stores, because
// the image is compared with both. A test that patches an image afterwards has to store the
// checksum again, or the checksum refusal answers before the one it is after.
class SaveFormat : public srvtest::ServerFixture {};

// SAVE_CHAR_NEW is the only character flag set, so an unedited header passes in a classic softcore
// game and a test case adds just the bits it is about.
SaveHeader Sample() {
  SaveHeader h{};
  h.dwMagic = SAVE_MAGIC;
  h.dwVersion = SAVE_VERSION;
  h.dwSize = SAVE_HEADER_BYTES;
  h.dwFlags = 1;
  std::strcpy(h.szName, "Testa");
  h.dwCharFlags = SAVE_CHAR_NEW;
  h.nClass = 3;
  h.nStatMaskWidth = SAVE_STAT_MASK_WIDTH;
  h.nSkillSlots = 30;
  h.nLevel = 9;
  h.dwEnterValue = 0x01020304;
  h.dwTime = 1700000000;
  h.dwReserved = 0xFFFFFFFF;
  // Key 1 becomes skill 7, side 1, item 1 and key 2 becomes skill 14, side 0, item 2, so a swapped
  // field or a wrong stride shows in the bytes.
  for (u32 i = 0; i < SAVE_HOT_KEYS; ++i) h.aHotKeys[i] = {static_cast<i16>(i == 3 ? -1 : i * 7), static_cast<u8>(i & 1), static_cast<u16>(i)};
  // The loop left side 1 and item 3 in this key; an empty one carries neither.
  h.aHotKeys[3] = {-1, 0, 0};
  // Skills 0xFFF down to 0xFFC with positions 0, 2, 4 and 6. The slots after them stay zero, which
  // means skill 0 and not an empty slot; empty is -1.
  for (u32 i = 0; i < 4; ++i) h.aSkills[i] = {static_cast<i16>(0xFFF - i), 0, static_cast<u16>(i * 2)};
  for (u32 i = 0; i < SAVE_APPEARANCE; ++i) h.abAppearance[i] = static_cast<u8>(i), h.abColours[i] = static_cast<u8>(0xF0 | i);
  h.abLastAct[1] = SAVE_ACT_VISITED | 2;
  h.dwMapSeed = 0xA1B2C3D4;
  h.dwMercFlags = SAVE_MERC_DEAD;
  h.dwMercSeed = 0x55667788;
  h.wMercNameIndex = 12;
  h.wHirelingId = 3;
  h.dwMercExperience = 123456;
  h.bHeaderByte = 0x5A;
  return h;
}

// A header-only image (for game flags f) with a true checksum.
std::vector<u8> Image(SaveHeader h, u32 extra = 0) {
  std::vector<u8> image(SAVE_HEADER_BYTES + extra, 0x11);
  // The size has to be set before the header is written, and the checksum stored last because it
  // covers the header and the section bytes. This replaces whatever dwSize the caller gave, so a
  // wrong size can only be patched into the finished bytes.
  h.dwSize = static_cast<u32>(image.size());
  SaveHeaderWrite(h, image.data());
  PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
  return image;
}

TEST_F(SaveFormat, HeaderFieldsSitAtTheirOffsetsAndReadBack) {
  const SaveHeader h = Sample();
  // Filled with 0xEE so that a byte the writer skips stays visible; the zero checks on the unused
  // ranges below depend on it.
  std::vector<u8> image(SAVE_HEADER_BYTES, 0xEE);
  SaveHeaderWrite(h, image.data());
  EXPECT_EQ(KLoad32(&image[0]), 0xAA55AA55u);
  EXPECT_EQ(KLoad32(&image[4]), 96u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[20])), "Testa");
  EXPECT_EQ(image[40], 3);
  EXPECT_EQ(KLoad32(&image[44]), 0x01020304u);
  // The second of three act bytes that start at 168: the visited bit 0x80 with act value 2.
  EXPECT_EQ(image[168 + 1], 0x82);
  // Packed: the map seed starts at an odd offset.
  EXPECT_EQ((std::vector<u8>(image.begin() + 171, image.begin() + 175)), (std::vector<u8>{0xD4, 0xC3, 0xB2, 0xA1}));
  EXPECT_EQ(KLoad16(&image[183]), 12u);
  EXPECT_EQ(KLoad16(&image[185]), 3u);
  EXPECT_EQ(KLoad32(&image[187]), 123456u);
  EXPECT_EQ(image[207], 0x5A);
  // Hot key 3 is empty: word 0xFFFF, no position.
  EXPECT_EQ(KLoad32(&image[56 + 12]), 0x0000FFFFu);
  // Hot key 1: skill 7 on side 1 from item 1.
  EXPECT_EQ(KLoad16(&image[56 + 4]), 0x8007u);
  // The upper half of the four-byte key holds the item, apart from the word with skill and side.
  EXPECT_EQ(KLoad16(&image[56 + 6]), 1u);
  for (u32 i = 191; i < 207; ++i) EXPECT_EQ(image[i], 0) << i;
  for (u32 i = 208; i < SAVE_HEADER_BYTES; ++i) EXPECT_EQ(image[i], 0) << i;
  SaveHeader back;
  SaveHeaderRead(image.data(), &back);
  std::vector<u8> again(SAVE_HEADER_BYTES);
  SaveHeaderWrite(back, again.data());
  // This buffer began as zeros and the other as 0xEE, so they match only if the writer sets every
  // header byte and the reader loses no stored field.
  EXPECT_EQ(again, image);
  EXPECT_EQ(back.aHotKeys[3].nSkill, -1);
  EXPECT_EQ(back.aSkills[0].nSkill, 0xFFF);
  // A name without its end within 16 bytes is cut at byte 35.
  std::memset(&image[20], 'n', 16);
  SaveHeaderRead(image.data(), &back);
  // The name field is bytes 20 to 35; the terminator takes the last of its 16 bytes, which leaves
  // 15 letters.
  EXPECT_EQ(std::string(back.szName), std::string(15, 'n'));
}

TEST_F(SaveFormat, SkillSlotsEncodeTheirSideAndRefuseWhatCannotBeStored) {
  const struct Case {
    SaveSkillSlot slot;
    // The two 16-bit halves of a stored slot. Bit 15 of the word is the side, so skill 54 (0x36)
    // on side 1 gives 0x8036. Skill -1 gives 0xFFFF and position 0, whatever side and position
    // came with it.
    u16 word, position;
  } cases[] = {
      {{-1, 1, 9}, 0xFFFF, 0},  {{0, 0, 0}, 0x0000, 0},      {{0, 1, 0}, 0x8000, 0},
      {{54, 1, 3}, 0x8036, 3},  {{0xFFF, 0, 0x7FFE}, 0x0FFF, 0x7FFE},
  };
  for (const Case& k : cases) {
    u8 b[4];
    SaveEncodeSkillSlot(k.slot, b);
    EXPECT_EQ(KLoad16(b), k.word) << k.slot.nSkill;
    EXPECT_EQ(KLoad16(b + 2), k.position) << k.slot.nSkill;
  }
  u8 b[4];
  // A refusal ends the process with exit code 255 instead of returning an error, so it has to run
  // in a child process. Skill -2 is refused although -1 is the empty slot.
  EXPECT_EXIT(SaveEncodeSkillSlot({static_cast<i16>(-2), 0, 0}, b), testing::ExitedWithCode(255), "");
  // Position 0x7FFE was stored above; one more is refused.
  EXPECT_EXIT(SaveEncodeSkillSlot({5, 0, 0x7FFF}, b), testing::ExitedWithCode(255), "");
}

TEST_F(SaveFormat, ChecksumRotatesAndAddsWithItsOwnFieldAsZero) {
  EXPECT_EQ(PlrSaveChecksum(nullptr, 0), 0u);
  // The sum turns left one bit before each byte is added: 1, then 2 + 2 = 4, then 8 + 3 = 11.
  const u8 three[3] = {1, 2, 3};
  EXPECT_EQ(PlrSaveChecksum(three, 3), 11u);
  // The top bit comes round to bit 0.
  std::vector<u8> ones(40, 0);
  // Bytes 12 to 15 count as zero but still turn the sum. Leaving them out would give 35 turns
  // instead of 39 and put the bit at 42 modulo 32 = 10.
  ones[0] = 0x80;
  // 0x80 shifted 39 times: bit 7 + 39 = 46, modulo 32 = bit 14.
  EXPECT_EQ(PlrSaveChecksum(ones.data(), 40), 1u << 14);
  std::vector<u8> image = Image(Sample());
  const u32 stored = KLoad32(&image[12]);
  EXPECT_EQ(PlrSaveChecksum(image.data(), static_cast<u32>(image.size())), stored);
  image[12] ^= 0xFF;
  EXPECT_EQ(PlrSaveChecksum(image.data(), static_cast<u32>(image.size())), stored) << "the field itself is not summed";
}

TEST_F(SaveFormat, FingerprintIgnoresOnlyTheFieldsThatChangeWithEveryWrite) {
  std::vector<u8> image = Image(Sample(), 40);
  const u32 n = static_cast<u32>(image.size());
  const u32 base = PlrSaveFingerprint(image.data(), n);
  // Offsets inside the four fields left out, each four bytes long: 12 is the checksum and 171 the
  // map seed.
  for (u32 at : {12u, 13u, 48u, 51u, 52u, 55u, 171u, 174u}) {
    std::vector<u8> v = image;
    v[at] ^= 0x5A;
    EXPECT_EQ(PlrSaveFingerprint(v.data(), n), base) << at;
  }
  // Mostly the bytes right beside those fields, such as 11 and 16 around the checksum, so a range
  // one byte too wide fails here. The last offset lies in the section bytes.
  for (u32 at : {0u, 11u, 16u, 47u, 56u, 170u, 175u, 334u, 335u, n - 1}) {
    std::vector<u8> v = image;
    // A change within a single byte always alters a CRC-32, so no chance collision can upset the
    // comparison.
    v[at] ^= 0x5A;
    EXPECT_NE(PlrSaveFingerprint(v.data(), n), base) << at;
  }
  // Zeroing the fields by hand gives the plain CRC-32.
  std::vector<u8> z = image;
  for (u32 at : {12u, 48u, 52u, 171u}) std::memset(&z[at], 0, 4);
  EXPECT_EQ(base, static_cast<u32>(crc32(crc32(0L, Z_NULL, 0), z.data(), n)));
  // Before version 92 nothing is left out; a short image is read only as far as it goes.
  KStore32(&image[4], 91);
  EXPECT_EQ(PlrSaveFingerprint(image.data(), n), static_cast<u32>(crc32(crc32(0L, Z_NULL, 0), image.data(), n)));
  KStore32(&image[4], 96);
  // The image ends two bytes into the checksum field at 12, so only the two 9s are zeroed and
  // nothing past byte 13 may be touched.
  const u8 shortOne[14] = {0x55, 0xAA, 0x55, 0xAA, 96, 0, 0, 0, 1, 2, 3, 4, 9, 9};
  const u8 zeroed[14] = {0x55, 0xAA, 0x55, 0xAA, 96, 0, 0, 0, 1, 2, 3, 4, 0, 0};
  EXPECT_EQ(PlrSaveFingerprint(shortOne, 14), static_cast<u32>(crc32(crc32(0L, Z_NULL, 0), zeroed, 14)));
}

TEST_F(SaveFormat, HeaderChecksRefuseWithTheirCodesInOrder) {
  const u32 expansion = GAME_FLAG_EXPANSION;
  const struct Case {
    const char* what;
    // Difficulty sits from bit 12 up: 1 is nightmare, 2 is hell. Nightmare lets a classic
    // character in at progression 4 but refuses an expansion character at 4; hell accepts 8 in
    // classic and refuses 9 in expansion.
    u32 gameFlags;
    // Runs before the image is built, so size and checksum fit the edited header and the answer
    // comes from the edited field. Progression goes in from bit 8 up, so 3 << 8 is progression 3.
    void (*edit)(SaveHeader& h);
    // Section bytes after the header. A new character must have none, which is code 2.
    u32 extra;
    // 0 accepts. A code may stand for several causes: another name and an unsupported version both
    // give 7.
    u32 code;
  } cases[] = {
      {"a new classic character", 0, [](SaveHeader&) {}, 0, 0},
      {"a new character followed by sections", 0, [](SaveHeader&) {}, 10, 2},
      {"not new, with sections", 0, [](SaveHeader& h) { h.dwCharFlags = 0; }, 10, 0},
      {"the name in other case", 0, [](SaveHeader& h) { std::strcpy(h.szName, "tESTA"); }, 0, 0},
      {"another name", 0, [](SaveHeader& h) { std::strcpy(h.szName, "Testb"); }, 0, 7},
      {"version 91", 0, [](SaveHeader& h) { h.dwVersion = 91; }, 0, 7},
      {"version 97", 0, [](SaveHeader& h) { h.dwVersion = 97; }, 0, 7},
      {"version 92", 0, [](SaveHeader& h) { h.dwVersion = 92; }, 0, 0},
      {"class 6", 0, [](SaveHeader& h) { h.nClass = 6; }, 0, 0},
      {"class 7", 0, [](SaveHeader& h) { h.nClass = 7; }, 0, 4},
      {"expansion character, classic game", 0, [](SaveHeader& h) { h.dwCharFlags |= SAVE_CHAR_EXPANSION; }, 0, 8},
      {"classic character, expansion game", expansion, [](SaveHeader&) {}, 0, 9},
      {"dead hardcore", GAME_FLAG_HARDCORE,
       [](SaveHeader& h) { h.dwCharFlags |= SAVE_CHAR_HARDCORE | SAVE_CHAR_DIED; }, 0, 10},
      {"hardcore in a softcore game", 0, [](SaveHeader& h) { h.dwCharFlags |= SAVE_CHAR_HARDCORE; }, 0, 11},
      {"softcore in a hardcore game", GAME_FLAG_HARDCORE, [](SaveHeader&) {}, 0, 12},
      {"nightmare, progression 3", 1u << 12, [](SaveHeader& h) { h.dwCharFlags |= 3 << 8; }, 0, 13},
      {"nightmare, progression 4", 1u << 12, [](SaveHeader& h) { h.dwCharFlags |= 4 << 8; }, 0, 0},
      {"nightmare expansion, progression 4", (1u << 12) | expansion,
       [](SaveHeader& h) { h.dwCharFlags |= SAVE_CHAR_EXPANSION | 4 << 8; }, 0, 13},
      {"hell expansion, progression 9", (2u << 12) | expansion,
       [](SaveHeader& h) { h.dwCharFlags |= SAVE_CHAR_EXPANSION | 9 << 8; }, 0, 14},
      {"nightmare expansion, progression 9", (1u << 12) | expansion,
       [](SaveHeader& h) { h.dwCharFlags |= SAVE_CHAR_EXPANSION | 9 << 8; }, 0, 0},
      {"hell classic, progression 8", 2u << 12, [](SaveHeader& h) { h.dwCharFlags |= 8 << 8; }, 0, 0},
  };
  u32 n = 0;
  for (const Case& k : cases) {
    const std::string name = "g" + std::to_string(n++);
    // The game flags are fixed when the game is made, so each case gets its own game and client.
    const u32 handle = SrvCreateGameRecord(name.c_str(), 0, k.gameFlags, 0);
    KGAMEDATA* game = SrvLockGame(handle);
    ASSERT_NE(game, nullptr);
    ClientRecord* client = ClientCreate(game, Connect(), 0, "Testa", "acct");
    ASSERT_NE(client, nullptr);
    SaveHeader h = Sample();
    k.edit(h);
    const std::vector<u8> image = Image(h, k.extra);
    SaveHeader out;
    EXPECT_EQ(PlrSaveCheckHeader(game, client, image.data(), static_cast<u32>(image.size()), &out), k.code) << k.what;
    // Acceptance also gives the client the header's class, as the class 6 case shows against the
    // others with class 3.
    if (k.code == 0) EXPECT_EQ(ClientGetClass(client), h.nClass) << k.what;
    SrvUnlockGame(game);
    SrvCloseGame(handle);
  }
}

TEST_F(SaveFormat, DamagedImagesAreRefusedBeforeAnythingIsRead) {
  const u32 handle = Create("damaged");
  KGAMEDATA* game = SrvLockGame(handle);
  ClientRecord* client = ClientCreate(game, Connect(), 0, "Testa", "acct");
  SaveHeader out;
  // A new character with 20 section bytes, so code 2 is the answer of an undamaged image here: it
  // shows that the length, checksum and size checks were passed.
  std::vector<u8> image = Image(Sample(), 20);
  const u32 n = static_cast<u32>(image.size());
  EXPECT_EQ(PlrSaveCheckHeader(game, client, image.data(), n, &out), 2u);
  // A checksum edited by hand is refused; summed again the image passes.
  std::vector<u8> edited = image;
  edited[12] ^= 1;
  EXPECT_EQ(PlrSaveCheckHeader(game, client, edited.data(), n, &out), 6u);
  PlrSaveStoreChecksum(edited.data(), n);
  EXPECT_EQ(PlrSaveCheckHeader(game, client, edited.data(), n, &out), 2u);
  // A stored size that differs, with a true checksum.
  std::vector<u8> sized = image;
  KStore32(&sized[8], n + 1);
  PlrSaveStoreChecksum(sized.data(), n);
  // The checksum was stored again after the size was patched, so only the size can be at fault.
  EXPECT_EQ(PlrSaveCheckHeader(game, client, sized.data(), n, &out), 5u);
  // A cut image.
  EXPECT_EQ(PlrSaveCheckHeader(game, client, image.data(), SAVE_HEADER_BYTES - 1, &out), 4u);
  // One byte short, both the stored size and the checksum are wrong. The answer is 6 and not 5, so
  // the checksum is tested before the size; the header's length comes before both.
  EXPECT_EQ(PlrSaveCheckHeader(game, client, image.data(), n - 1, &out), 6u);
  EXPECT_EQ(PlrSaveCheckHeader(game, nullptr, image.data(), n, &out), 3u);
  // The client's flags are cleared before anything is checked.
  ClientSetCharFlags(client, CHAR_FLAG_HARDCORE);
  // Four bytes can't hold a header, so the call is refused, and the flags must be zero even then.
  PlrSaveCheckHeader(game, client, image.data(), 4, &out);
  EXPECT_EQ(ClientGetCharFlags(client), 0u);
  SrvUnlockGame(game);
}

TEST_F(SaveFormat, ReaderCodesBecomeTheClientsLoadResults) {
  // Several codes share a result: 2 and 4 both become 9, 1 and 6 become 14. The value -1 gives 1,
  // the same as codes 7 and 27.
  const std::pair<i32, u32> cases[] = {{0, 0},   {1, 14},  {2, 9},   {4, 9},   {6, 14},  {7, 1},  {8, 24},
                                       {9, 23},  {10, 21}, {13, 17}, {14, 18}, {15, 2},  {18, 4}, {21, 8},
                                       {23, 10}, {25, 26}, {26, 25}, {27, 1},  {-1, 1}};
  for (const auto& [code, result] : cases) EXPECT_EQ(PlrSaveResultOfCode(code), result) << code;
}

}  // namespace
