// The codec's start-up, its compressed-data setting, and the base names and
// paths of unit graphics.
#include <gtest/gtest.h>

#include <string>

#include "SpriteFixture.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"

namespace {

using spritetest::Token;

// Compressed data set through the registry value, as start-up reads it.
void SetCompressed(u32 on) {
  // The value must be written first, because the call after it reads the registry. Passing 1
  // allows compressed data, so the setting ends up equal to the argument.
  KRegSaveValue("Vharune II", "CompressedData", 0, on);
  VqCMPSetCompressedData(1);
}

TEST(CodecApi, CompressedDataFollowsTheRegistryAndTheAllowFlag) {
  vqtest::TempRoot root;
  SetCompressed(1);
  EXPECT_EQ(VqCMPGetCompressedData(), 1u);
  // Disallowing wins over the registry, which still holds 1 here.
  VqCMPSetCompressedData(0);
  EXPECT_EQ(VqCMPGetCompressedData(), 0u);
  SetCompressed(1);
  EXPECT_STREQ(VqCMPGetCelExtension(1), ".vcc");
  EXPECT_STREQ(VqCMPGetCelExtension(0), ".vc6");
  SetCompressed(0);
  // With the setting off, asking for the compressed extension still gives the plain one.
  EXPECT_STREQ(VqCMPGetCelExtension(1), ".vc6");
  {
    vqtest::TempRoot fresh;  // no value: the flag keeps what it had
    VqCMPSetCompressedData(1);
    // The 0 comes from the SetCompressed(0) above, made under the outer root.
    EXPECT_EQ(VqCMPGetCompressedData(), 0u);
  }
  // Switched back on because the next call expects the compressed extension.
  SetCompressed(1);
  char name[16];
  // The extension follows the formatted text: 8 characters and a NUL, well within 16.
  EXPECT_EQ(VqCMPAppendCelExtension(name, sizeof(name), 1, "%s\\x", "ab"), 1u);
  EXPECT_STREQ(name, "ab\\x.vcc");
  EXPECT_EQ(VqCMPAppendCelExtension(name, 8, 0, "%s", "abcd"), 0u);  // "abcd.vc6" needs 9
  // The buffer still held the previous name, so an empty string shows that a failed append clears
  // it.
  EXPECT_STREQ(name, "");
}

TEST(CodecApi, LowMemoryComesFromTheMemoryGiven) {
  struct Case {
    u32 available, low;
  };
  // The bound is exclusive: one below the threshold counts as low memory, the threshold itself
  // does not.
  const Case cases[] = {{CMP_LOW_MEMORY - 1, 1}, {CMP_LOW_MEMORY, 0}, {512u << 20, 0}};
  for (const Case& c : cases) {
    // Each pass pairs start-up with shutdown, so every amount is judged by a fresh start. The two
    // limits must read back as given, with nothing yet used.
    VqCMPInit(nullptr, 1 << 20, 65536, c.available);
    EXPECT_EQ(VqCMPIsLowMemory(), c.low) << c.available;
    EXPECT_EQ(VqCMPGetSpriteCacheLimit(), 1u << 20);
    EXPECT_EQ(VqCMPGetHeaderCacheLimit(), 65536u);
    EXPECT_EQ(VqCMPGetSpriteCacheUsed(), 0u);
    VqCMPShutdown(1);
  }
}

// Value initialisation zeroes the remaining fields, so class id and mode are 0 unless a test sets
// them afterwards.
CelContext Unit(u32 type, const char* unit, const char* component, const char* style, const char* mode,
                const char* weapon) {
  CelContext c{};
  c.tUnitInfo.eUnitType = type;
  c.tUnitInfo.dwUnitToken = Token(unit);
  c.tUnitInfo.dwComponentToken = Token(component);
  c.tUnitInfo.dwStyleToken = Token(style);
  c.tUnitInfo.dwModeToken = Token(mode);
  c.tUnitInfo.dwWClassToken = Token(weapon);
  return c;
}

// Only the pointer to the file name is stored, so the string must outlive the context; null stands
// for a unit without a name.
CelContext Named(u32 type, const char* file, u32 mode = 0, u32 overlay = 0, u8 unitFlags = 0) {
  CelContext c{};
  c.tUnitInfo.eUnitType = type;
  c.tUnitInfo.pszFileName = file;
  c.tUnitInfo.nMode = mode;
  c.tUnitInfo.nOverlayId = overlay;
  c.tUnitInfo.bUnitFlags = unitFlags;
  return c;
}

TEST(SpritePath, BaseNamesAndPaths) {
  vqtest::TempRoot root;
  // 300 characters exceed the 260 byte buffers below. The string is a named local because a case
  // keeps its c_str().
  const std::string longName(300, 'n');
  CelContext zeroToken = Unit(1, "ZM", "TR", "lit", "nu", "hth");
  // The first letter sits in the lowest byte. The name stops inside this token, so the mode and
  // weapon tokens that follow are dropped too: ZMTRli.
  zeroToken.tUnitInfo.dwStyleToken = 'l' | 'i' << 8;  // a NUL in its third byte ends the name
  CelContext monster243 = Unit(1, "FC", "TR", "lit", "nu", "hth");
  monster243.tUnitInfo.nClassId = 243;
  CelContext monster243Mode1 = monster243;
  monster243Mode1.tUnitInfo.nMode = 1;
  // Copied from the mode 1 context on purpose: 243 gets the compressed extension in that mode,
  // while 242 still gets the plain one.
  CelContext monster242 = monster243Mode1;
  monster242.tUnitInfo.nClassId = 242;
  CelContext object342 = Unit(2, "OB", "TR", "lit", "on", "hth");
  object342.tUnitInfo.nClassId = 342;
  struct Case {
    const char* name;
    CelContext ctx;
    u32 compressed;
    const char* base;  // null: no name
    const char* path;  // null: no path
    u32 animation;     // dwCelFlags bit 0 after the path
  };
  // In every row the animation bit agrees with the extension: 1 for .vcc, 0 for .vc6 or no path.
  // Rows with compressed data on that still expect .vc6 are the exceptions by class, mode, overlay
  // or unit type.
  const Case cases[] = {
      {"tokens of 2, 2, 3, 2 and 3 letters", Unit(0, "am", "hd", "lit", "nu", "hth"), 1, "amhdlitnuhth",
       "DATA\\GLOBAL\\CHARS\\am\\hd\\amhdlitnuhth.vcc", 1},
      {"a NUL ends the name", zeroToken, 1, "ZMTRli", "DATA\\GLOBAL\\MONSTERS\\ZM\\TR\\ZMTRli.vcc", 1},
      {"a player without compressed data", Unit(0, "am", "hd", "lit", "nu", "hth"), 0, "amhdlitnuhth",
       "DATA\\GLOBAL\\CHARS\\am\\hd\\amhdlitnuhth.vc6", 0},
      {"the one player kept as a cel", Unit(0, "OY", "TR", "lit", "TN", "hth"), 1, "OYTRlitTNhth",
       "DATA\\GLOBAL\\CHARS\\OY\\TR\\OYTRlitTNhth.vc6", 0},
      {"it in other case", Unit(0, "oy", "tr", "LIT", "tn", "HTH"), 1, "oytrLITtnHTH",
       "DATA\\GLOBAL\\CHARS\\oy\\tr\\oytrLITtnHTH.vc6", 0},
      {"monster 243 in mode 0", monster243, 1, "FCTRlitnuhth", "DATA\\GLOBAL\\MONSTERS\\FC\\TR\\FCTRlitnuhth.vc6", 0},
      {"monster 243 in mode 1", monster243Mode1, 1, "FCTRlitnuhth",
       "DATA\\GLOBAL\\MONSTERS\\FC\\TR\\FCTRlitnuhth.vcc", 1},
      {"monster 242 in any mode", monster242, 1, "FCTRlitnuhth", "DATA\\GLOBAL\\MONSTERS\\FC\\TR\\FCTRlitnuhth.vc6", 0},
      {"object 342", object342, 1, "OBTRlitonhth", "DATA\\GLOBAL\\OBJECTS\\OB\\TR\\OBTRlitonhth.vc6", 0},
      {"a missile", Named(3, "fireball"), 1, "fireball", "DATA\\GLOBAL\\MISSILES\\fireball.vcc", 1},
      {"a missile without compressed data", Named(3, "fireball"), 0, "fireball",
       "DATA\\GLOBAL\\MISSILES\\fireball.vc6", 0},
      {"a missile without a name", Named(3, nullptr), 1, nullptr, nullptr, 0},
      {"an item in mode 1", Named(4, "invaxe", 1), 1, "invaxe", nullptr, 0},
      {"an item on the floor", Named(4, "invaxe", 3), 1, "invaxe", "DATA\\GLOBAL\\items\\invaxe.vc6", 0},
      {"overlay 122", Named(6, "aura", 0, 122, 2), 1, "aura", "DATA\\GLOBAL\\OVERLAYS\\aura.vc6", 0},
      {"another overlay", Named(6, "aura", 0, 121, 2), 1, "aura", "DATA\\GLOBAL\\OVERLAYS\\aura.vcc", 1},
      {"an overlay without its flag", Named(6, "aura", 0, 121, 0), 1, nullptr, nullptr, 0},
      {"unit type 5", Unit(5, "am", "hd", "lit", "nu", "hth"), 1, nullptr, nullptr, 0},
      {"a name that does not fit", Named(3, longName.c_str()), 1, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each row before the path is built, since the choice of extension depends on it.
    SetCompressed(c.compressed);
    // A copy, because building the path changes dwCelFlags and the table is const.
    CelContext ctx = c.ctx;
    // Both buffers start non-empty, so an expected empty string proves that the failing call
    // cleared them.
    char base[260] = "x", path[260] = "x";
    EXPECT_EQ(VqCMPBuildSpriteName(&ctx, base), c.base ? 1u : 0u);
    EXPECT_STREQ(base, c.base ? c.base : "");
    // The path is built from the base name, so a row without one ends here.
    if (!c.base) continue;
    EXPECT_EQ(VqCMPBuildSpritePath(&ctx, base, path), c.path ? 1u : 0u);
    EXPECT_STREQ(path, c.path ? c.path : "");
    EXPECT_EQ(ctx.dwCelFlags & 1, c.animation);
  }
  // The setting is not tied to the temporary root, so the test leaves it switched on.
  SetCompressed(1);
}

}  // namespace
