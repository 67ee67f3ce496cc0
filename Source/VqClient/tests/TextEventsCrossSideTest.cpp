// Both ends of the text lines: chat and event messages built by the server's
// own senders with random names and texts, taken by the client's dispatcher
// block by block; the line added equals what the tables make of them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "CrossSideClient.h"
#include "ServerFixture.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqWin/Src/VqWinFont.h"
#include "WidgetKit.h"
#include "WorldKit.h"

namespace {

using vqtest::S;
using vqtest::Text;

// Takes the place of the client's transport. It reports the full length as sent and passes nothing
// on, so whatever the client answers while it handles a message goes nowhere.
u32 Drop(const u8*, u32 length) { return length; }


// Holds a server game with one joined client and the client's own state in the same process. A
// test calls a server sender, which queues its message on m_client, and Deliver then hands the
// queued blocks to the client's dispatcher.
class TextEventsCrossSide : public srvtest::ServerFixture {
 protected:
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(true); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    m_handle = Create("g");
    m_client = Join(1, Connect(), "c");
    ASSERT_NE(m_client, nullptr);
    m_game = SrvLockGame(m_handle);
    // Whatever the join queued is thrown away, so the first Deliver of a test brings only the
    // messages that test sent.
    ClientQueueFreeAll(m_client);
    // Drop is in place before ClientGameInit, so anything the client sends from then on already
    // lands there.
    ClientSetTransportSend(Drop);
    CrossSideResetClientSettings();
    ClientGameInit();
    VqWinInitFonts();
  }
  // The client's side is taken down first, then the game is unlocked, and only then does the base
  // fixture end the server that owns it.
  void TearDown() override {
    TextFreeMessagesAndHistory();
    VqWinFreeFonts();
    ClientShutdown();
    ClientSetTransportSend(nullptr);
    SrvUnlockGame(m_game);
    srvtest::ServerFixture::TearDown();
  }
  void Deliver() {
    // The blocks are freed after the walk because the loop reads pNext from them. Without the
    // freeing, the next Deliver would dispatch the same messages again.
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext)
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    ClientQueueFreeAll(m_client);
  }
  // 0-maximum characters, '%' among them.
  std::string Random(u32 maximum) {
    static const char kLetters[] = "abcXYZ %%d%s019";
    std::string s(std::uniform_int_distribution<u32>(0, maximum)(m_rng), 'a');
    // Both bounds of the distribution are inclusive. The array holds 15 characters and a
    // terminator, so 16 - 2 = 14 is the index of the last character and the terminator is never
    // picked.
    for (char& c : s) c = kLetters[std::uniform_int_distribution<u32>(0, sizeof(kLetters) - 2)(m_rng)];
    return s;
  }
  u32 m_handle = 0;
  ClientRecord* m_client = nullptr;
  KGAMEDATA* m_game = nullptr;
  // The seed is fixed and each test gets a new fixture object, so every test starts from the same
  // sequence and a failing round comes back on the next run.
  std::mt19937 m_rng{4242};
};

TEST_F(TextEventsCrossSide, ChatOfEveryTypeFromTheServersSender) {
  for (u32 round = 0; round < 40; ++round) {
    for (u32 type = 1; type <= 7; ++type) {
      const std::string name = Random(20), text = Random(40);
      const u32 colour = std::uniform_int_distribution<u32>(0, 12)(m_rng);
      SCmdChatRecord r{};
      r.abHead[1] = static_cast<u8>(type);
      r.abHead[3] = 1;  // a monster the client does not know
      r.abHead[4] = 9;
      r.abHead[8] = static_cast<u8>(colour);
      // strncpy writes no terminator when the name has 15 characters or more; the zeroed record
      // supplies it. A 20-character name is therefore sent as its first 15, and the expected line
      // is built from that cut name in sent.
      std::strncpy(r.szName, name.c_str(), 15);
      std::strncpy(r.szText, text.c_str(), 255);
      const std::string sent = r.szName;
      // The history stops growing at 128 entries, and the 40 rounds add 160 lines, so without this
      // clearing the count would in the end no longer rise by one.
      TextFreeMessagesAndHistory();
      const u32 before = TextGetHistoryCount();
      SCmdSendChat(m_client, &r);
      Deliver();
      const bool adds = type == 1 || type == 2 || type == 4 || type == 6;
      ASSERT_EQ(TextGetHistoryCount(), before + (adds ? 1u : 0u)) << type << " [" << sent << "] [" << text << "]";
      if (!adds) continue;
      const TextMessage* m = TextGetHistory();
      std::string expected = text;
      u32 colourExpected = colour;
      // Types 1 and 4 show the text alone in the colour sent. Type 2 puts the name and string 3654
      // before it, unless the name is empty, and both 2 and 6 use colour 2 whatever the record
      // says.
      if (type == 2) {
        expected = sent.empty() ? text : sent + S(3654) + text;
        colourExpected = 2;
      } else if (type == 6) {
        expected = "You whisper to " + sent + ": " + text;
        colourExpected = 2;
      }
      // The random '%', "%d" and "%s" must come out unchanged, which holds only while names and
      // texts are not used as formats themselves.
      EXPECT_EQ(Text(m), expected) << type << " [" << sent << "]";
      EXPECT_EQ(m->colour, colourExpected) << type;
    }
  }
}

TEST_F(TextEventsCrossSide, EveryEventCodeAndSubCodeFromTheServersNotice) {
  // Only the codes in this table have their whole line compared. The others are checked for
  // whether they add a line and for its colour.
  const struct Plain {
    u32 code;
    i32 joined;  // name1 + s(joined); -1: s(alone) alone
    u16 alone;
  } plain[] = {{0, 3639, 0}, {1, 3640, 0}, {4, 3645, 0}, {5, 3646, 0}, {8, 4044, 0}, {13, 3652, 0},
               {9, -1, 4047}, {16, -1, 10808}};
  for (u32 round = 0; round < 20; ++round) {
    for (u32 code = 0; code <= 20; ++code) {
      for (u32 sub = 0; sub <= (code == 6 || code == 7 ? 12u : 0u); ++sub) {
        const std::string name1 = Random(20), name2 = Random(15);
        // The message is 40 bytes: 0x5A, the code, the colour, four bytes of parameter from 3, the
        // sub-code at 7, and two name fields of 16 bytes at 8 and 24. The rest is zero, so a name
        // cut at 15 characters stays terminated.
        u8 m[40] = {0x5A, static_cast<u8>(code), 1};
        const u32 parameter = std::uniform_int_distribution<u32>(0, 2000)(m_rng);
        std::memcpy(m + 3, &parameter, 4);
        m[7] = static_cast<u8>(sub);
        std::strncpy(reinterpret_cast<char*>(m + 8), name1.c_str(), 15);
        std::strncpy(reinterpret_cast<char*>(m + 24), name2.c_str(), 15);
        const std::string cut = reinterpret_cast<const char*>(m + 8);
        TextFreeMessagesAndHistory();
        const u32 before = TextGetHistoryCount();
        SCmdSendNotice(m_client, m);
        Deliver();
        // Codes 12 and 14 add nothing, and neither do 19 and 20, which the loop includes to go
        // past the last code that adds a line.
        const bool none = code == 12 || code == 14 || code > 18;
        ASSERT_EQ(TextGetHistoryCount(), before + (none ? 0u : 1u)) << code << "/" << sub;
        for (const Plain& p : plain)
          if (p.code == code)
            EXPECT_EQ(Text(TextGetHistory()), p.joined >= 0 ? cut + S(static_cast<u16>(p.joined)) : S(p.alone))
                << code << " [" << cut << "]";
        if (!none) EXPECT_EQ(TextGetHistory()->colour, 1u) << code;
      }
    }
  }
}

// s(id) as a format of one %s, filled with name.
std::string FormatOne(u16 id, const std::string& name) {
  std::string f = S(id);
  const std::size_t at = f.find("%s");
  // Only the format's own first %s is replaced and the name goes in as it is, so a "%s" inside a
  // random name stays literal.
  return at == std::string::npos ? f : f.replace(at, 2, name);
}

TEST_F(TextEventsCrossSide, RelationEventsNameTheRosterPlayerAndASquelchHidesAllButHostility) {
  constexpr u32 kOwn = 1, kOther = 7;
  Unit own{};
  own.eType = UNIT_PLAYER;
  own.dwUnitId = kOwn;
  SetPlayerUnit(&own);
  RosterAddPlayer(kOwn, 0, "Own", 1, 0xFFFF, 0, "");
  for (u32 round = 0; round < 20; ++round) {
    const std::string name = Random(15);
    // The player is removed and added again so that the roster entry takes the new random name.
    // The expected lines use the name read back from the roster, not the one passed in.
    RosterRemovePlayer(kOther);
    RosterAddPlayer(kOther, 1, name.c_str(), 1, 0xFFFF, 0, "");
    const std::string held = RosterFind(kOther) ? RosterFind(kOther)->name : "";
    // The squelch as the server's relation message sets it.
    const bool squelched = round % 2 == 1;
    SCmdSendRelation(m_client, kOwn, kOther, squelched ? RELATION_SQUELCH : 0);
    Deliver();
    for (u32 sub = 0; sub <= 12; ++sub) {
      u8 m[40] = {0x5A, 7, 3};
      // The message carries only the player's id and leaves both name fields empty, so the name in
      // the line can come only from the roster.
      std::memcpy(m + 3, &kOther, 4);
      m[7] = static_cast<u8>(sub);
      TextFreeMessagesAndHistory();
      SCmdSendNotice(m_client, m);
      Deliver();
      // In round 1, which is squelched, sub-code 5 adds nothing while 3 still adds the name and
      // string 4026. Sub-codes 0 and 12 have no text, yet unsquelched they still add an empty
      // line.
      const bool shown = !squelched || sub == 3 || sub == 4;
      ASSERT_EQ(TextGetHistoryCount(), shown ? 1u : 0u) << "sub " << sub << " squelched " << squelched;
      if (!shown) continue;
      std::string line;
      switch (sub) {
        case 1: line = FormatOne(10106, held); break;
        case 2: line = FormatOne(10107, held); break;
        case 3: line = held + S(4026); break;
        case 4: line = held + S(4027); break;
        case 5: line = held + S(4028); break;
        case 6: line = held + S(4029); break;
        case 7: line = held + S(4030); break;
        case 8: line = S(4031) + held; break;
        case 9: line = held + S(4032); break;
        case 10: line = FormatOne(10108, held); break;
        case 11: line = FormatOne(10109, held); break;
        default: break;
      }
      EXPECT_EQ(Text(TextGetHistory()), line) << "sub " << sub << " [" << held << "]";
      EXPECT_EQ(TextGetHistory()->colour, 3u);
      EXPECT_EQ(TextGetEventCount(), 1u) << "an event line, not a message line";
    }
  }
  RosterFreeAll();
  // own is a local of this test, so the client's pointer to it is taken back before it goes out of
  // scope.
  SetPlayerUnit(nullptr);
}

TEST_F(TextEventsCrossSide, AMonstersOverheadTextFromTheServersSenderAndItsClear) {
  // Two units stand for one monster: known is the client's, found through its unit table, and
  // served is the server's, of which only the type, the id and the text are filled in.
  Unit* known = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  known->eType = UNIT_MONSTER;
  known->dwUnitId = 40;
  ASSERT_EQ(ClientUnitTableInsert(known), 1);
  Unit served{};
  served.eType = UNIT_MONSTER;
  for (u32 round = 0; round < 60; ++round) {
    // Every third text goes to a unit the client does not know: nothing changes.
    served.dwUnitId = round % 3 == 2 ? 41 : 40;
    std::string text = Random(254);
    if (text.empty()) text = "1069";
    const u8 language = static_cast<u8>(std::uniform_int_distribution<u32>(0, 12)(m_rng));
    served.pOverheadMsg = ChatAllocMessage(nullptr, text.c_str(), round);
    ASSERT_NE(served.pOverheadMsg, nullptr);
    ChatSetLanguage(served.pOverheadMsg, language);
    const std::string before = known->pOverheadMsg ? known->pOverheadMsg->szText : "";
    SUnitMsgSendOverheadMessage(&served, m_client);
    Deliver();
    ChatFreeMessage(nullptr, served.pOverheadMsg);
    // The pointer is cleared as well as freed, because the second send below relies on a served
    // unit without a text to make the client drop its own.
    served.pOverheadMsg = nullptr;
    ASSERT_NE(known->pOverheadMsg, nullptr) << round;
    if (served.dwUnitId != 40) {
      EXPECT_EQ(std::string(known->pOverheadMsg->szText), before) << round;
      continue;
    }
    EXPECT_EQ(std::string(known->pOverheadMsg->szText), text) << round;
    EXPECT_EQ(ChatGetLanguage(known->pOverheadMsg), language) << round;
    // Every fourth round the server's unit has none: the client's goes too.
    if (round % 4 == 3) {
      SUnitMsgSendOverheadMessage(&served, m_client);
      Deliver();
      EXPECT_EQ(known->pOverheadMsg, nullptr) << round;
      // A text is put back because the next round may be for the unknown unit and still expects
      // one here. Round 7 clears the text, and round 8 goes to unit 41 and must find "1070"
      // untouched.
      TextSetUnitOverheadText(known, "1070", 0);
    }
  }
  // Freeing the client's units frees its text.
}

}  // namespace
