// The NPC tests' world: a town room of the kit with the controlled player,
// kit NPCs beside it, the kit's strings, the test clock and the main
// window's queue for input; the client's sent messages are caught.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClientTownRoom.h"
#include "ItemRecordKit.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "WidgetKit.h"
#include "WorldKit.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

using vqtest::S;
using vqtest::Utf;

constexpr u32 kVendor = 148;
constexpr u16 kVendorTopic = 3724;  // the kit's three-line speech at rate 256
constexpr u16 kStone = 127;         // a one-line speech at rate 256 the server reports

// The list has internal linkage, so each source file that includes this header gets its own copy.
// It outlives a test, which is why SetUp clears it.
std::vector<std::vector<u8>> gSent;
// Copies the bytes, since the client may reuse its buffer after the call. Returns the whole
// length, as a transport that took every byte would.
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// Builds a message of one id byte and then each value as four bytes, lowest first: Dwords(0x10,
// {148}) gives 10 94 00 00 00.
std::vector<u8> Dwords(u8 id, std::initializer_list<u32> values) {
  std::vector<u8> m{id};
  for (u32 v : values)
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<u8>(v >> (8 * i)));
  return m;
}

// The kit opens once for a suite, while window, fonts, room and player are made anew for each
// test. Input goes in through Post and Key, which queue to the main window and pump it. Server
// messages go in through Dispatch. What the client does comes out in gSent, in m_report and in the
// recording renderer's log.
class NpcKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    // The recording renderer must be in place before the graphics start, so that what Frame draws
    // ends up in its log.
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    VqGfxSetResolution(0, 1);
    m_window = PlatWindowCreate(ClientWindowProc);
    ClientSetMainWindowForTest(m_window);
    VqWinInitFonts();
    ClientResetSettings();
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    // This free square is where Npc puts its monsters. The player stands two squares further along
    // x, so the two never start on the same spot.
    ASSERT_TRUE(vqtest::ClientFreeSquare(m_room, &m_x, &m_y));
    m_player = ClientCreatePlayer(1, 0, m_x + 2, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    // Both lists are static and may still hold lines of the previous test. The transport and the
    // report hooks are set after this, so nothing sent or reported while the world was built gets
    // into them.
    gSent.clear();
    m_report.clear();
    ClientSetTransportSend(Catch);
    ClientSetStarted(1);
    TextSetReportHook(OnReport);
    NpcMenuSetReportHook(OnReport);
  }
  void TearDown() override {
    ClientSetExpansionGame(0);
    SysSetExpansionInstalled(-1);
    for (auto& [row, flags] : m_flags) DataTablesGetMonStatsRecord(row)->dwFlags = flags;
    // The hooks and the transport are taken out before ClientShutdown, so whatever the shutdown
    // reports or sends is not recorded.
    NpcMenuSetReportHook(nullptr);
    TextSetReportHook(nullptr);
    ClientSetStarted(0);
    ClientSetTransportSend(nullptr);
    ClientShutdown();
    NpcMenuResetAll();
    VqWinFreeFonts();
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    PlatTestClockEnable(false);
  }
  static void OnReport(const char* line) { m_report.push_back(line); }
  void Advance(u32 ms) { PlatTestClockAdvanceTo(PlatTestClockNow() + ms); }
  // A monster of the class beside the player; the class talks and interacts.
  Unit* Npc(u32 cls, u32 id = 40) {
    MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(cls));
    EXPECT_NE(row, nullptr) << cls;
    // EXPECT_NE only notes the failure and goes on, so this return is what keeps a null row from
    // being used below.
    if (!row) return nullptr;
    m_flags.emplace_back(cls, row->dwFlags);
    row->dwFlags |= 1u << MONSTATS_FLAG_NPC | 1u << MONSTATS_FLAG_INTERACT | 1u << MONSTATS_FLAG_INTOWN;
    // Made of the vendor's rows; the menu reads only the class.
    const ClientMonsterRecord record{id, kVendor, m_x, m_y, 0, 0, 1};
    Unit* u = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    EXPECT_NE(u, nullptr) << cls;
    // The class is changed only after creation: ClientCreateMonster works with kVendor, while
    // later lookups by dwClassId see cls.
    if (u) u->dwClassId = static_cast<i32>(cls);
    return u;
  }
  static void Dispatch(const std::vector<u8>& m) { DispatchServerMessages(m.data(), static_cast<i32>(m.size())); }
  // 0x28 for the unit, with the player's quest flags.
  static void Interact(u32 type, u32 id, const std::vector<std::pair<i32, i32>>& bits = {}) {
    // The message is 103 bytes long: id, type, four bytes of unit id with the lowest first, a 1,
    // then 96 bytes of quest flags.
    std::vector<u8> m = {0x28, static_cast<u8>(type)};
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<u8>(id >> (8 * i)));
    m.push_back(1);
    std::vector<u8> flags(96, 0);
    // Each quest owns 16 consecutive bits. Quest 2, bit 3 is bit 35, which is byte 4, mask 0x08.
    // The 96 bytes hold 768 bits, so quest must stay within 0 to 47.
    for (auto [quest, bit] : bits) flags[(quest * 16 + bit) / 8] |= static_cast<u8>(1u << ((quest * 16 + bit) % 8));
    m.insert(m.end(), flags.begin(), flags.end());
    Dispatch(m);
  }
  // 0x27: the NPC's text list of (kind, speech) entries.
  static void TextList(u32 id, const std::vector<std::pair<u8, u16>>& entries) {
    // The entries start at byte 8 and take four bytes each, so the 40 bytes hold at most eight; a
    // ninth would write past the end.
    std::vector<u8> m(40, 0);
    m[0] = 0x27;
    m[1] = 1;
    std::memcpy(&m[2], &id, 4);
    m[6] = static_cast<u8>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      m[8 + 4 * i] = entries[i].first;
      // The speech number goes low byte first: kVendorTopic, 3724 or 0x0E8C, is stored as 8C at
      // offset 10 and 0E at offset 11.
      m[10 + 4 * i] = static_cast<u8>(entries[i].second);
      m[11 + 4 * i] = static_cast<u8>(entries[i].second >> 8);
    }
    Dispatch(m);
  }
  // Sends the same 0x27 message as TextList, but with 2 as the unit type and exactly one entry;
  // form takes the byte where TextList puts the entry's kind.
  static void ObjectSpeech(u32 id, u16 speech, u8 form = 0) {
    std::vector<u8> m(40, 0);
    m[0] = 0x27;
    m[1] = 2;
    std::memcpy(&m[2], &id, 4);
    m[6] = 1;
    m[8] = form;
    m[10] = static_cast<u8>(speech);
    m[11] = static_cast<u8>(speech >> 8);
    Dispatch(m);
  }
  void Post(u32 message, i32 x, i32 y, PlatWParam wparam = 0) {
    // The cursor position is set as well as the message's own coordinates, so code reading either
    // one sees the same point.
    ClientSetMousePos(x, y);
    // y goes in the high 16 bits and x in the low ones: (100, 50) becomes 0x00320064.
    PlatPostMessage(m_window, message, wparam, static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    Pump();
  }
  void Key(u32 vk) {
    PlatPostMessage(m_window, PLAT_WM_KEYDOWN, vk, 0);
    Pump();
  }
  // Runs until the queue is empty, so messages that a handler posts while being dispatched are
  // handled in the same call.
  static void Pump() {
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  // One draw pass of the panels and the text layer, 40 ms on.
  void Frame() {
    // Clearing first means that after Frame the log holds this one pass only.
    vqgfxtest::RecordingReset();
    DrawUI(nullptr);
    Advance(40);
  }
  void Frames(u32 n) {
    for (u32 i = 0; i < n; ++i) Frame();
  }
  // Clicks the menu line with the text.
  void Choose(const std::string& text) {
    UIDialog* d = DialogGetCurrent();
    ASSERT_NE(d, nullptr);
    i32 y = d->top;
    for (i32 i = 0; i < d->lineCount; ++i) {
      // The height is added before the comparison, so y is the bottom edge of line i and the click
      // lands 4 pixels above it. With top 100 and rows of 20, the second line is clicked at 136.
      y += d->lines[i].rowHeight;
      if (Utf(d->lines[i].text) != text) continue;
      const i32 x = d->left + d->width / 2;
      Post(PLAT_WM_MOUSEMOVE, x, y - 4);
      Post(PLAT_WM_LBUTTONDOWN, x, y - 4, PLAT_MK_LBUTTON);
      Post(PLAT_WM_LBUTTONUP, x, y - 4);
      // Leaves at once, because the click may have closed the dialog and d must not be read again.
      return;
    }
    FAIL() << "no line " << text;
  }
  static std::vector<std::string> MenuLines() {
    std::vector<std::string> out;
    const UIDialog* d = DialogGetCurrent();
    // The test of d in the loop condition makes a missing dialog give an empty list.
    for (i32 i = 0; d && i < d->lineCount; ++i) out.push_back(Utf(d->lines[i].text));
    return out;
  }
  static std::vector<std::vector<u8>> SentWith(u8 id) {
    std::vector<std::vector<u8>> out;
    for (const auto& m : gSent)
      if (!m.empty() && m[0] == id) out.push_back(m);
    return out;
  }
  static bool Reported(const std::string& line) {
    for (const std::string& l : m_report)
      if (l == line) return true;
    return false;
  }
  // Runs frames until the speech has ended (at most the limit); the time it took.
  u32 RunSpeech(u32 limitMs) {
    // Each Frame adds 40 ms, so the result grows in steps of 40 and may pass the limit: a limit of
    // 100 can return 120. With no speech active it returns 0.
    const u64 start = PlatTestClockNow();
    while (TextIsSpeechActive() && PlatTestClockNow() - start < limitMs) Frame();
    return static_cast<u32>(PlatTestClockNow() - start);
  }
  // Static because the report hooks are plain function pointers and OnReport has no fixture object
  // to write to.
  inline static std::vector<std::string> m_report;
  std::vector<std::pair<u32, u32>> m_flags;
  PlatHwnd m_window = 0;
  GameRoom* m_room = nullptr;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
};

}  // namespace
