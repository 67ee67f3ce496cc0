// Menu figures made from the sample kit's COF files and layer graphics:
// creation and its replacements, the draw order of every kit figure, the
// animation, markers, name plates, information boxes and broken kits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysInfo.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatTime.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinCompositeData.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinState.h"
#include "kit/Kit.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Five bytes hold the token's four characters and the terminator. Returning a std::string makes
// EXPECT_EQ compare and print the contents instead of an address.
std::string Text(u32 token) {
  char text[5];
  VqWinTokenText(token, text);
  return text;
}

// One renderer call of a figure pass.
struct Call {
  std::string kind;  // "image", "shadow", "rect"
  // Held by value, so the tests can still read the context, and load from a copy of it, after the
  // draw has returned.
  CelContext context;
  i32 x, y;
  u32 light, blend;
  const u8* remap;
};
// Calls gather here in the order they are made, across passes. A test that wants one pass alone
// has to clear the list just before it.
std::vector<Call> gCalls;

// Packs four characters with the first in the top byte: "VqDV" becomes 0x56714456. The step
// through u8 keeps a negative char from spreading sign bits over the higher bytes. The code must
// have at least four characters.
u32 Product(const char* code) {
  return static_cast<u32>(static_cast<u8>(code[0])) << 24 | static_cast<u32>(static_cast<u8>(code[1])) << 16 |
         static_cast<u32>(static_cast<u8>(code[2])) << 8 | static_cast<u8>(code[3]);
}

struct Line {
  std::string text;
  i32 x, y;
  u32 colour;
};
// Texts in drawing order, which lets the name test take the last one as the plate and the first
// one as the heading of the information box.
std::vector<Line> gLines;

// The context is copied whole, but of the remap table only the address is kept.
u32 RecordImage(CelContext* c, i32 x, i32 y, u32 light, u32 blend, const u8* remap) {
  gCalls.push_back({"image", *c, x, y, light, blend, remap});
  return 1;
}
void RecordShadow(CelContext* c, i32 x, i32 y) { gCalls.push_back({"shadow", *c, x, y, 0, 0, nullptr}); }
// A rectangle borrows the fields of an image call: x is its left edge, y its top and light its
// right edge. The bottom and the colour byte are dropped, so no test can check them through
// gCalls.
void RecordRect(i32 left, i32 top, i32 right, i32 bottom, u8, u32 blend) {
  gCalls.push_back({"rect", CelContext{}, left, top, static_cast<u32>(right), blend, nullptr});
  (void)bottom;
}
// Converts to UTF-8 so that the expected texts can be plain narrow literals.
void RecordText(const char16_t* text, i32 x, i32 y, u32 colour) {
  char utf[400];
  Unicode::toUtf(utf, text, sizeof(utf));
  gLines.push_back({utf, x, y, colour});
}

// Picks the layer draws out of the record and keeps their order. Marker cels also come through the
// image call, but with hCel set, so that field tells them apart. The list is built anew at each
// call and is a snapshot.
std::vector<Call> Images() {
  std::vector<Call> out;
  for (const Call& c : gCalls)
    if (c.kind == "image" && !c.context.hCel) out.push_back(c);
  return out;
}

// Log, file system and async loading start once for the whole suite, while archives, cel cache,
// renderer table and composite data are set up afresh for each test. A test can therefore close or
// swap the kit without affecting the next one.
class VqWinCompositeFigures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made before the services start and deleted after they stop, because the game log is read
    // from under this root's path.
    s_root = new vqtest::TempRoot;
    LogSetPrefix("Vq");
    LogManagerStart();
    SysFillSystemInfo();
    FileSystemStart(0, 0);
    AsyncDataStart(0);
  }
  static void TearDownTestSuite() {
    AsyncDataStop();
    LogManagerStop();
    KFileDestroy();
    delete s_root;
    s_root = nullptr;
  }
  void SetUp() override {
    Open(VQ_HARNESS_KIT);
    VqCMPInit(nullptr, 64u << 20, 4096, 0);
    // Copies the complete table and then replaces three entries, so calls that are not recorded
    // still have a function behind them and the table MemoryRenderer returns keeps its own
    // entries.
    m_renderer = *vqgfxtest::MemoryRenderer();
    m_renderer.DrawImage = RecordImage;
    m_renderer.DrawShadow = RecordShadow;
    m_renderer.DrawFilledRect = RecordRect;
    // The global is about to point into this fixture object, which lasts for one test only, so
    // TearDown has to put the old pointer back.
    m_saved = gpGfxRenderer;
    gpGfxRenderer = &m_renderer;
    gCalls.clear();
    gLines.clear();
    VqWinCompositeLoadData();
    // Pending lines must be in the file before its length is taken. Otherwise they would land
    // behind m_logStart and pass for output of the test.
    LogFlush();
    m_logStart = vqtest::GameLogText(s_root->Path()).size();
  }
  void TearDown() override {
    // Tests may leave units alive, as the flags test does. They go first, because the node count
    // below is only zero without them and the composite data must outlast its units.
    VqWinCompositeFreeAll();
    EXPECT_EQ(VqWinCompositeCofNodeCount(), 0u) << "every COF node goes with its last unit";
    VqWinCompositeSetMarkerCels(nullptr, nullptr);
    VqWinCompositeFreeData();
    VqWinSetTextRecorder(nullptr);
    gpGfxRenderer = m_saved;
    VqCMPShutdown(1);
    Close();
  }
  void Open(const std::string& folder) {
    PlatSetInstallFolder(folder.c_str());
    ASSERT_EQ(VqWinOpenDataArchives(), 1u) << folder;
    ASSERT_EQ(VqWinArchivesOpen(nullptr, nullptr, nullptr), 1u) << folder;  // the figures' own archive
    // Set only when both opens have succeeded. A failed ASSERT above returns from this helper
    // alone, not from the test that called it.
    m_open = true;
  }
  void Close() {
    // Some tests close the kit themselves and TearDown closes again; the flag turns the second
    // call into a no-op. The archives close in the reverse order of Open.
    if (m_open) {
      VqWinArchivesClose();
      VqWinCloseDataArchives();
    }
    m_open = false;
  }
  // Returns just the lines written since SetUp ended. The flush brings in those the test has only
  // now caused.
  std::string Log() const {
    LogFlush();
    return vqtest::GameLogText(s_root->Path()).substr(m_logStart);
  }
  // The bare figure: every look byte 0 and every colour byte 255. The test of all kit figures
  // shows that this look gives the weapon class hth. The result is null when creation is refused,
  // so callers check it before use.
  static VqWinComposite* Plain(u32 unitClass, u32 mode) {
    u8 look[16], colours[16];
    std::memset(look, 0, sizeof(look));
    std::memset(colours, 255, sizeof(colours));
    return VqWinCompositeCreate(unitClass, mode, look, colours);
  }

  static inline vqtest::TempRoot* s_root = nullptr;
  RendererInterface m_renderer{};
  RendererInterface* m_saved = nullptr;
  bool m_open = false;
  std::size_t m_logStart = 0;
};

// Every figure the menus make from the kit draws the layers its COF lists, in
// the COF's order for each direction and frame, and every layer's graphic is
// there to load: the same frame a direct draw of that layer would find.
TEST_F(VqWinCompositeFigures, EveryKitFigureDrawsItsCofLayersInOrder) {
  // A one-handed sword in the right hand, a shield beside it.
  VqWinSetAppearanceRow(40, {VqWinMakeToken("ssd"), 4, 30, 4});
  // Rows 40 and 41 are the numbers that the sword cases put into look[5] and look[7] below.
  VqWinSetAppearanceRow(41, {VqWinMakeToken("buc"), 1, 2, 1});
  struct Case {
    u32 unitClass, mode;
    bool sword;
    const char* unit;
    const char* weapon;
  };
  std::vector<Case> cases;
  // The position in this list is the class number, so the order matters: "NE" at index 2 is what
  // class 2 must draw.
  const char* const players[] = {"AM", "SO", "NE", "PA", "BA", "DZ", "AI"};
  for (u32 c = 0; c < 7; ++c)
    for (u32 mode : {1u, 5u})
      for (bool sword : {false, true}) cases.push_back({c, mode, sword, players[c], sword ? "1hs" : "hth"});
  // Paired by index with otherClasses. Several classes share graphics: 8 and 9 both draw RH, 7 and
  // 24 both draw RO. These classes are tried in mode 5 and bare-handed only. With the 28 player
  // cases this makes 38.
  const char* const others[] = {"RO", "RH", "RH", "O5", "O7", "O8", "O6", "O0", "TC", "RO"};
  const u32 otherClasses[] = {7, 8, 9, 18, 19, 20, 21, 22, 23, 24};
  for (u32 i = 0; i < 10; ++i) cases.push_back({otherClasses[i], 5, false, others[i], "hth"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unitClass) + " mode " + std::to_string(c.mode) + (c.sword ? " sword" : ""));
    u8 look[16], colours[16];
    std::memset(look, 0, sizeof(look));
    std::memset(colours, 255, sizeof(colours));
    if (c.sword) {
      // Byte 5 is the right hand, byte 6 the left hand and byte 7 the shield. The left hand gets
      // 255, the value for nothing held, since the shield has its own byte.
      look[5] = 40;
      look[7] = 41;
      look[6] = 255;
    }
    VqWinComposite* unit = VqWinCompositeCreate(c.unitClass, c.mode, look, colours);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->unitClass, c.unitClass);
    const CofView* cof = VqWinCompositeCurrentCof(unit);
    ASSERT_NE(cof, nullptr);
    // With no layers the loop below would check nothing and still pass.
    ASSERT_GT(cof->layers, 0u);
    // The first and the last direction stand for all. The last one shows a wrong conversion best:
    // 7 of 8 must reach the renderer as 56.
    for (u32 d : {0u, cof->directions - 1}) {
      VqWinCompositeSetDirection(unit, d);
      // Positions run at 256 to a frame, so 256 is the start of frame 1, the frame all checks
      // below ask for. A draw also moves the animation on, which is why the position is set again
      // for each direction.
      VqWinCompositeSetFrame(unit, 256);
      gCalls.clear();
      ASSERT_EQ(VqWinCompositeDraw(unit, 0xFFFFFFFFu), 1u);
      const std::vector<Call> drawn = Images();
      // Must stop the test on a mismatch, because the loop indexes drawn by the COF's layer
      // number.
      ASSERT_EQ(drawn.size(), cof->layers);
      for (u32 i = 0; i < cof->layers; ++i) {
        const CelUnitInfo& u = drawn[i].context.tUnitInfo;
        // Asked with the COF's own direction d, whereas the recorded context carries the direction
        // converted to the game's scale.
        const u32 component = VqWinCofDrawComponent(*cof, d, 1, i);
        EXPECT_EQ(u.nComponent, component);
        EXPECT_EQ(Text(u.dwUnitToken), c.unit);
        EXPECT_EQ(Text(u.dwComponentToken), VqWinComponentToken(component));
        EXPECT_EQ(Text(u.dwModeToken), VqWinModeToken(c.mode));
        EXPECT_EQ(Text(u.dwWClassToken), c.weapon);
        EXPECT_EQ(Text(u.dwStyleToken), "lit");
        // Classes 0 to 6 are the player figures, type 0; from 7 on the type is 1.
        EXPECT_EQ(u.eUnitType, c.unitClass >= 7 ? 1u : 0u);
        EXPECT_EQ(drawn[i].context.nFrame, 1u);
        EXPECT_EQ(drawn[i].context.nDirection, VqWinCofDirectionToGame(d, cof->directions));
        EXPECT_EQ(drawn[i].blend, 5u);
        // The load writes into the context it is given, so it works on a copy. A frame pointer
        // afterwards proves that the tokens lead to a graphic that exists.
        CelContext direct = drawn[i].context;
        EXPECT_EQ(VqCMPLoadCelContext(&direct, 0, 0), 1u) << "layer " << i;
        EXPECT_NE(direct.pFrame, nullptr) << "layer " << i;
      }
    }
    VqWinCompositeFree(unit);
  }
}

TEST_F(VqWinCompositeFigures, CreationReplacesWhatTheKitLacksAndRefusesWhatCannotBeShown) {
  VqWinSetAppearanceRow(40, {VqWinMakeToken("ssd"), 4, 30, 4});
  VqWinSetAppearanceRow(42, {VqWinMakeToken("dgr"), 2, 32, 2});
  VqWinSetAppearanceRow(43, {VqWinMakeToken("sbw"), 6, 27, 6});
  // In this table 0 stands for an empty slot, which the loop turns into 255. The last two columns
  // count only where made is true. Which hand holds what matters: sword right and knife left give
  // weapon class 9, the reverse gives 12. Classes 10 and 25 are replaced by class 7 in mode 5,
  // while class 10 in mode 1 is refused.
  struct Case {
    const char* what;
    u32 unitClass, mode;
    u8 right, left, shield;
    bool made;
    u32 shownClass, weaponClass;
  } cases[] = {
      {"sword and shield", 0, 1, 40, 255, 41, true, 0, 4},
      {"sword and knife", 0, 1, 40, 42, 255, true, 0, 9},
      {"knife and sword", 0, 1, 42, 40, 255, true, 0, 12},
      {"sword and bow", 0, 1, 40, 43, 255, false, 0, 0},
      {"a class without figures in mode 5", 10, 5, 0, 0, 0, true, 7, 1},
      {"a class without figures in mode 1", 10, 1, 0, 0, 0, false, 0, 0},
      {"class 25", 25, 5, 0, 0, 0, true, 7, 1},
      {"mode 25", 0, 25, 0, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 look[16], colours[16];
    std::memset(look, 0, sizeof(look));
    std::memset(colours, 255, sizeof(colours));
    // For "sword and knife" this gives look[5] = 40, look[6] = 42 and look[7] = 255.
    look[5] = c.right ? c.right : 255;
    look[6] = c.left ? c.left : 255;
    look[7] = c.shield ? c.shield : 255;
    VqWinComposite* unit = VqWinCompositeCreate(c.unitClass, c.mode, look, colours);
    EXPECT_EQ(unit != nullptr, c.made);
    if (!unit) continue;
    EXPECT_EQ(unit->unitClass, c.shownClass);
    EXPECT_EQ(unit->weaponClass, c.weaponClass);
    // The weapon class named the COF the layers' codes come from.
    gCalls.clear();
    VqWinCompositeDraw(unit, 0xFFFFFFFFu);
    ASSERT_FALSE(Images().empty());
    EXPECT_EQ(Text(Images()[0].context.tUnitInfo.dwWClassToken), VqWinWeaponClassToken(c.weaponClass));
    EXPECT_EQ(unit->flags, COMPOSITE_SHOWN | COMPOSITE_NAME | COMPOSITE_SHADOW);
    VqWinCompositeFree(unit);
  }
  // The units made were freed one by one, so anything left here would come from a refused creation
  // that stayed in the list.
  EXPECT_EQ(VqWinCompositeCount(), 0u);
  EXPECT_NE(Log().find("cannot show its hands"), std::string::npos);
}

TEST_F(VqWinCompositeFigures, UnitsOfOneFigureShareTheirCofUntilTheLastGoes) {
  // The first two agree in class and mode and share one COF node; the third differs in class.
  // Three units therefore hold two nodes.
  VqWinComposite* a = Plain(2, 5);
  VqWinComposite* b = Plain(2, 5);
  VqWinComposite* c = Plain(3, 5);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(VqWinCompositeCofNodeCount(), 2u);
  EXPECT_EQ(VqWinCompositeCurrentCof(a), VqWinCompositeCurrentCof(b));
  // Newest first.
  EXPECT_EQ(VqWinCompositeGetFirst(), c);
  EXPECT_EQ(VqWinCompositeGetNext(c), b);
  EXPECT_EQ(VqWinCompositeGetNext(b), a);
  EXPECT_EQ(VqWinCompositeGetNext(a), nullptr);
  VqWinCompositeFree(a);
  // The second unit still uses the shared node, so freeing the first must not lower the count. It
  // drops only with the next free.
  EXPECT_EQ(VqWinCompositeCofNodeCount(), 2u);
  VqWinCompositeFree(b);
  EXPECT_EQ(VqWinCompositeCofNodeCount(), 1u);
  EXPECT_EQ(VqWinCompositeGetFirst(), c);
  // A record of the caller's own: filled the same, never listed.
  VqWinComposite own{};
  u8 look[16] = {}, colours[16];
  std::memset(colours, 255, sizeof(colours));
  ASSERT_EQ(VqWinCompositeInit(&own, 3, 5, look, colours), 1u);
  // Still 1: the list holds just the class 3 unit, although the caller's record uses the same COF.
  EXPECT_EQ(VqWinCompositeCount(), 1u);
  EXPECT_EQ(VqWinCompositeCurrentCof(&own), VqWinCompositeCurrentCof(c));
  // Gives up the record's share of the COF. The record itself lies on the stack and must not be
  // released as memory, hence the 0. The listed unit keeps the node alive.
  VqWinCompositeFree(&own, 0);
  EXPECT_EQ(VqWinCompositeCofNodeCount(), 1u);
}

// The 8-direction, 8-frame fallback figure: direction and frame limits, the
// converted direction and the animation that restarts before the last frame.
TEST_F(VqWinCompositeFigures, DirectionsFramesAndTheAnimationStayInsideTheCof) {
  VqWinComposite* unit = Plain(7, 5);
  ASSERT_NE(unit, nullptr);
  const CofView* cof = VqWinCompositeCurrentCof(unit);
  // The numbers below rest on this shape: 8 directions end at 7, 8 frames of 256 end at position
  // 2047, and a speed of 256 moves one frame per draw.
  ASSERT_EQ(cof->directions, 8u);
  ASSERT_EQ(cof->frames, 8u);
  ASSERT_EQ(cof->speed, 256u);
  // A direction past the end is held at the last one and not wrapped: 9 becomes 7, where wrapping
  // would give 1.
  struct Case {
    u32 direction, stored;
  } directions[] = {{3, 3}, {7, 7}, {9, 7}, {255, 7}};
  for (const Case& c : directions) {
    VqWinCompositeSetDirection(unit, c.direction);
    EXPECT_EQ(unit->direction, c.stored) << c.direction;
  }
  // Positions are clamped at both ends: 5000 becomes 8 * 256 - 1 = 2047 and -3 becomes 0, while
  // 300, inside frame 1, stays exact.
  struct Frame {
    i32 position, stored;
  } frames[] = {{5000, 2047}, {-3, 0}, {300, 300}};
  for (const Frame& f : frames) {
    VqWinCompositeSetFrame(unit, f.position);
    EXPECT_EQ(unit->framePosition, f.stored) << f.position;
  }
  VqWinCompositeSetDirection(unit, 3);
  VqWinCompositeSetFrame(unit, 0);
  std::vector<u32> shown;
  for (int i = 0; i < 9; ++i) {
    gCalls.clear();
    VqWinCompositeDraw(unit, 0xFFFFFFFFu);
    ASSERT_FALSE(Images().empty());
    shown.push_back(Images()[0].context.nFrame);
    // Direction 3 of 8 on the game's scale of 64 is 3 * 64 / 8 = 24.
    EXPECT_EQ(Images()[0].context.nDirection, 24u);
  }
  // Each draw shows the current frame and then steps on. After frame 6, at position 1536, the next
  // step would reach 1792, the start of frame 7, and the position returns to 0 instead. Frame 7
  // can still be set by hand, as position 2047 shows.
  EXPECT_EQ(shown, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 0, 1}));
  EXPECT_EQ(VqWinCompositeSetMode(unit, 1), 0u) << "a mode the unit links no COF of";
  // The refused change must leave the unit as it was, so the frame count still comes from the COF
  // of mode 5.
  EXPECT_EQ(unit->mode, 5u);
  EXPECT_EQ(VqWinCompositeGetFrameCount(unit), 8u);
}

TEST_F(VqWinCompositeFigures, FlagsChooseTheBlendTheMarkersAndTheShadow) {
  VqWinComposite* unit = Plain(0, 5);
  ASSERT_NE(unit, nullptr);
  // The feet at 200, 300 are the base for all marker and shadow places checked below.
  VqWinCompositeSetX(unit, 200);
  VqWinCompositeSetY(unit, 300);
  // Dead or hardcore alone keeps blend 5; only both together, or the translucent flag, give 1.
  struct Case {
    u32 flags, blend;
  } cases[] = {
      {COMPOSITE_SHOWN, 5},
      {COMPOSITE_SHOWN | COMPOSITE_HARDCORE, 5},
      {COMPOSITE_SHOWN | COMPOSITE_DEAD, 5},
      {COMPOSITE_SHOWN | COMPOSITE_DEAD | COMPOSITE_HARDCORE, 1},
      {COMPOSITE_SHOWN | COMPOSITE_TRANSLUCENT, 1},
  };
  for (const Case& c : cases) {
    // Replaces the whole set of flags, so each row has to name COMPOSITE_SHOWN itself.
    VqWinCompositeSetFlags(unit, c.flags);
    gCalls.clear();
    VqWinCompositeDraw(unit, 0xFFFFFFFFu);
    ASSERT_FALSE(Images().empty());
    for (const Call& call : Images()) EXPECT_EQ(call.blend, c.blend) << std::hex << c.flags;
  }
  VqWinCompositeSetFlags(unit, 0);
  gCalls.clear();
  EXPECT_EQ(VqWinCompositeDraw(unit, 0xFFFFFFFFu), 0u) << "a hidden figure";
  VqWinCompositeDrawShadow(unit);
  EXPECT_TRUE(gCalls.empty());
  // The shadow of each layer, 2 pixels left of the feet.
  VqWinCompositeSetFlags(unit, COMPOSITE_SHOWN | COMPOSITE_SHADOW);
  VqWinCompositeDrawShadow(unit);
  // The list was still empty from the hidden figure, so this count shows one shadow per layer and
  // nothing else drawn.
  ASSERT_EQ(gCalls.size(), VqWinCompositeCurrentCof(unit)->layers);
  // The front shifts a shadow 2 pixels right: the renderer gets the feet's x.
  for (const Call& call : gCalls) EXPECT_EQ(call.x, 200);
  // Markers set without their cels are logged and skipped, never fatal.
  VqWinCompositeSetFlags(unit, COMPOSITE_SHOWN | COMPOSITE_SELECTED | COMPOSITE_SQUELCHED);
  gCalls.clear();
  EXPECT_EQ(VqWinCompositeDraw(unit, 0xFFFFFFFFu), 1u);
  EXPECT_NE(Log().find("no marker cel"), std::string::npos);
  CelFile* squelch = VqWinLoadCelFile("DATA\\GLOBAL\\UncompOverlays\\SquelchAura", 0);
  CelFile* select = VqWinLoadCelFile("DATA\\GLOBAL\\UncompOverlays\\SelectAura", 0);
  ASSERT_TRUE(squelch && select);
  VqWinCompositeSetMarkerCels(squelch, select);
  gCalls.clear();
  VqWinCompositeDraw(unit, 0xFFFFFFFFu);
  // At least two calls are needed for front and back to be different ones.
  ASSERT_GE(gCalls.size(), 2u);
  // The selection marker is drawn before all layers, 5 pixels right of the feet and 5 above them;
  // the squelch marker comes after all layers, 10 below the feet. The figure thus lies between the
  // two.
  EXPECT_EQ(gCalls.front().context.hCel, select);
  EXPECT_EQ(gCalls.front().x, 205);
  EXPECT_EQ(gCalls.front().y, 295);
  EXPECT_EQ(gCalls.front().blend, 3u);
  EXPECT_EQ(gCalls.back().context.hCel, squelch);
  EXPECT_EQ(gCalls.back().y, 310);
  // The composites must let go of the cels before the files are freed, or they would hold dangling
  // pointers.
  VqWinCompositeSetMarkerCels(nullptr, nullptr);
  VqWinFreeCelFile(squelch);
  VqWinFreeCelFile(select);
}

TEST_F(VqWinCompositeFigures, NamePlatesAndInformationBoxesSayWhoTheFigureIs) {
  VqWinInitFonts();
  ASSERT_TRUE(StringTableLoad(nullptr, 0));
  VqWinSetTextRecorder(RecordText);
  // The product decides which name the plate shows: VqDV and VqXP give the character's, any other
  // code here the account's. The flags column is added to the shown, name and information flags
  // set in the loop.
  struct Case {
    const char* what;
    u32 unitClass, flags;
    const char* product;
    const char16_t* tag;
    i32 x;
    const char* plate;
    u32 plateColour;
    std::vector<std::string> info;
    u32 firstColour;
  } cases[] = {
      {"a character", 0, 0, "VqDV", u"", 400, "Ann", 0, {"Realm: East", "Account Name: ann"}, 0},
      {"a hardcore character with a tag", 0, COMPOSITE_HARDCORE, "VqXP", u"TAG", 400, "Ann {TAG}", 1,
       {"Expansion", "Level 40", "Hardcore", "Realm: East", "Account Name: ann"}, 0},
      {"a titled character", 4, COMPOSITE_TITLE_LOW | COMPOSITE_TITLE_HIGH, "VqDV", u"", 400, "Baron Ann", 0,
       {"Realm: East", "Account Name: ann"}, 0},
      {"another product's user", 0, 0, "ABCD", u"", 400, "ann", 0, {"Unknown", "Account Name: ann"}, 0},
      {"a sysop near the left edge", 20, 0, "ABCD", u"", 10, "ann", 3, {"Sysop", "Account Name: ann"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VqWinComposite* unit = Plain(c.unitClass, 5);
    ASSERT_NE(unit, nullptr);
    VqWinCompositeSetX(unit, c.x);
    VqWinCompositeSetY(unit, 300);
    // Account and character name differ only in the first letter's case, so the plate tells which
    // one was used. The level is 40 in the hardcore row alone; where it is 0 no level line
    // appears.
    VqWinCompositeSetStrings(unit, u"ann", u"Ann", c.tag, u"East", c.flags & COMPOSITE_HARDCORE ? 40 : 0,
                             Product(c.product));
    VqWinCompositeSetFlags(unit, COMPOSITE_SHOWN | COMPOSITE_NAME | COMPOSITE_INFO | c.flags);
    // The information box appears only with the mouse over the figure, so the cursor is put 20
    // pixels above the feet. An x 31 pixels to the side is already outside.
    sgtWindowData.mouseX = c.x;
    sgtWindowData.mouseY = 280;
    gLines.clear();
    gCalls.clear();
    VqWinCompositeDrawName(unit);
    ASSERT_FALSE(gLines.empty());
    // The plate is the last text of the name pass, and its y is the feet's 300 plus 6.
    EXPECT_EQ(gLines.back().text, c.plate);
    EXPECT_EQ(gLines.back().colour, c.plateColour);
    EXPECT_EQ(gLines.back().y, 306);
    gLines.clear();
    VqWinCompositeDrawInfo(unit);
    std::vector<std::string> info;
    for (const Line& l : gLines) info.push_back(l.text);
    EXPECT_EQ(info, c.info);
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines.front().colour, c.firstColour);
    // The calls were last cleared before the name plate, so a single one here also shows that the
    // plate draws no rectangle.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].kind, "rect");
    if (c.x < 30) {
      EXPECT_EQ(gCalls[0].x, 0) << "the box moved to the screen's left edge";
    }
    // Away from the figure the box is not drawn.
    sgtWindowData.mouseX = c.x + 31;
    gLines.clear();
    VqWinCompositeDrawInfo(unit);
    EXPECT_TRUE(gLines.empty());
    VqWinCompositeFree(unit);
  }
  VqWinFreeFonts();
  StringTableUnload();
}

// Without the kit's archives no COF opens: creation fails with a log line,
// the replacement's absence included, and nothing halts.
TEST_F(VqWinCompositeFigures, WithoutCofFilesCreationFailsAndSaysWhy) {
  // SetUp has opened the kit and loaded the composite data; only the archives go away here.
  Close();
  EXPECT_EQ(Plain(0, 5), nullptr);
  // Class 7 in mode 5 is itself the replacement figure, so nothing is left to fall back on.
  EXPECT_EQ(Plain(7, 5), nullptr);
  EXPECT_NE(Log().find("the replacement COF ROTNhth is missing"), std::string::npos);
}

// A broken kit's first figure file (the Amazon standing bare-handed) fails
// that figure's creation only.
TEST_F(VqWinCompositeFigures, ABrokenCofFailsItsFigureOnly) {
  for (const char* broken : {"cof-version", "cof-short"}) {
    SCOPED_TRACE(broken);
    // The good kit from SetUp, or the broken one of the previous round, must be closed before
    // another folder is opened.
    Close();
    const std::string dir = *s_root / broken;
    std::string why;
    ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", dir, &why, broken)) << why;
    Open(dir);
    // Mode 1 of class 0 needs the damaged file and has no replacement. Mode 5 of the same class
    // reads a different COF and must still work.
    EXPECT_EQ(Plain(0, 1), nullptr);
    VqWinComposite* other = Plain(0, 5);
    EXPECT_NE(other, nullptr);
    if (other) VqWinCompositeFree(other);
    EXPECT_NE(Log().find("AMNUhth"), std::string::npos);
  }
}

}  // namespace
