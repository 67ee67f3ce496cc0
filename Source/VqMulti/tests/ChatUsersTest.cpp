// The channel's users in the character strip: portraits made figures or
// icons, the rank order, the eleven-slot scroll, the selection, squelch and
// unsquelch, and the name map.
#include <gtest/gtest.h>

#include "LobbyChatFixture.h"
#include <filesystem>

#include "Corbel/Src/MemPool.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinComposite.h"
#include "net/Gh/GhMessQueue.h"

namespace {

using namespace chattest;

// Users are added straight to the channel list or named in scripted clicks, and the tests then
// read the list, the figures' state, the row controls and the lines sent. Scripted input is given
// to Open and takes effect only as RunFor advances the clock, so checks stand between the runs.
// The banner test shares the fixture but works through the status queue and the file system.
class ChatUsers : public LobbyChat {
 protected:
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (u32 i = 0; i < ChatUserCount(); ++i) out.push_back(ChatUserAt(i)->name);
    return out;
  }
};

TEST_F(ChatUsers, PortraitsMakeFiguresOrIcons) {
  constexpr u16 kHardcore = 1u << 2, kDead = 1u << 3;
  struct Case {
    const char* what;
    // A rank bit decides the icon even when the portrait is complete: the same amazon is token 0
    // without flags and token 19 with bit 1.
    u32 userFlags;
    std::string text;
    // A living character's token is its class, 0 or 3 here. Dead hardcore ones get 8 and 9
    // instead, and still count as figures.
    u8 token;
    const char* product;
    // The name comes from the portrait, so it is "Ana" although the user is added as "Zed*zed".
    // The cases with product "UNKN" fall back to the user's whole name.
    const char* character;
    bool figure;
  } cases[] = {
      {"a text too short", 0, "Vq", 7, "", "", false},
      {"an amazon of the expansion", 0, Portrait("VqEX", 0, 0), 0, "VqEX", "Ana", true},
      {"a classic paladin", 0, Portrait("VqCL", 3, 0), 3, "VqCL", "Ana", true},
      {"a dead hardcore amazon", 0, Portrait("VqEX", 0, kHardcore | kDead), 8, "VqEX", "Ana", true},
      {"a dead hardcore paladin", 0, Portrait("VqEX", 3, kHardcore | kDead), 9, "VqEX", "Ana", true},
      {"a portrait without a first component", 0, Portrait("VqEX", 0, 0, 255), 7, "UNKN", "Zed*zed", false},
      {"a short portrait", 0, "VqEXEuropa,Ana,\x01\x02", 7, "VqEX", "", false},
      {"the tag alone", 0, "VqEX", 24, "UNKN", "Zed*zed", false},
      {"the chat client", 0, "CHAT", 22, "CHAT", "", false},
      {"another program", 0, "ABCDxyz", 7, "UNKN", "Zed*zed", false},
      {"a blizzard of flags: bit 1", 1u << 1, Portrait("VqEX", 0, 0), 19, "VqEX", "Ana", false},
      {"bit 3", 1u << 3, Portrait("VqEX", 0, 0), 20, "", "", false},
      {"bit 0", 1u << 0, Portrait("VqEX", 0, 0), 18, "", "", false},
      {"bit 2", 1u << 2, Portrait("VqEX", 0, 0), 23, "", "", false},
      {"bit 12", 1u << 12, Portrait("VqEX", 0, 0), 21, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ChatUser* u = ChatUserAdd("Zed*zed", c.text.c_str(), c.userFlags);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->token, c.token);
    EXPECT_STREQ(u->product, c.product);
    EXPECT_STREQ(u->characterName, c.character);
    EXPECT_EQ(u->character, c.figure);
    ASSERT_NE(u->image, nullptr);
    const VqWinCompositeState* s = VqWinCompositeGetState(u->image);
    EXPECT_EQ(s->token, c.token);
    if (!c.figure) {
      EXPECT_EQ(s->components[1], 1) << "an icon's components";
    }
    Close();
  }
  EXPECT_NE(Log().find("Lobby: the portrait of Zed*zed is short"), std::string::npos);
}

TEST_F(ChatUsers, RanksOrderTheStripAndElevenSlotsScroll) {
  Open();
  // The order is not that of the numbers: bit 1 comes first, then bit 3, bit 0, bit 2 and last no
  // bit. U4 therefore leads, and U0 stays ahead of U5 because it was added earlier.
  const u32 kRanks[] = {0, 1u << 2, 1u << 0, 1u << 3, 1u << 1, 0};
  for (u32 i = 0; i < 6; ++i) ChatUserAdd(("U" + std::to_string(i) + "*u" + std::to_string(i)).c_str(), "", kRanks[i]);
  EXPECT_EQ(Names(), (std::vector<std::string>{"U4*u4", "U3*u3", "U2*u2", "U1*u1", "U0*u0", "U5*u5"}))
      << "highest rank first, equal ranks in their order";
  for (u32 row : {11u, 12u, 13u, 14u}) EXPECT_FALSE(MultiControlEnabled(row)) << "six users do not scroll";
  // The cases build on one another: the list only grows and each delta is added to the offset the
  // case before left. The offset stays between 0 and users - 11, so with 30 users +100 stops at 19
  // and -4 then gives 15.
  struct Case {
    u32 users;
    i32 delta;
    u32 offset;
  } cases[] = {{12, 0, 0}, {12, 5, 1}, {12, -3, 0}, {30, 100, 19}, {30, -4, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.users) + " users, " + std::to_string(c.delta));
    while (ChatUserCount() < c.users) {
      const std::string n = "V" + std::to_string(ChatUserCount()) + "*v" + std::to_string(ChatUserCount());
      ChatUserAdd(n.c_str(), "", 0);
    }
    ChatUserListScroll(c.delta);
    EXPECT_EQ(ChatUserOffset(), c.offset);
    // Row 11 scrolls back and row 12 forward, and each is enabled only while there are users left
    // on its side.
    EXPECT_EQ(MultiControlEnabled(11), c.offset > 0);
    EXPECT_EQ(MultiControlEnabled(12), c.offset < c.users - CHAT_STRIP_SLOTS);
  }
  // Shown figures stand in their slots; the others are not drawn.
  const ChatUser* first = ChatUserAt(ChatUserOffset());
  EXPECT_EQ(VqWinCompositeGetState(first->image)->x, 70);
  EXPECT_TRUE(VqWinCompositeGetFlags(first->image) & 0xF);
  EXPECT_FALSE(VqWinCompositeGetFlags(ChatUserAt(0)->image) & 0xF);
}

TEST_F(ChatUsers, AClickSelectsAFigureAndSquelchGoesOutOnceASecond) {
  // Bob in slot 1 selected, Squelch twice 999 ms apart, then Unsquelch.
  constexpr Place kSquelch{63, 480}, kUnsquelch{147, 480};
  // The squelches at 500 and 1480 are 980 apart, inside the one second that must pass between two.
  // The click at 700 selects Bob again for the second one.
  Open(Click(300, Slot(1)) + Click(500, kSquelch) + Click(700, Slot(1)) + Click(1480, kSquelch) +
       Click(3200, kUnsquelch));
  ChatUserAdd("Ana*ana", "", 0);
  ChatUserAdd("Bob*bob", "", 0);
  RunFor(400);
  ASSERT_EQ(ChatSelectedIndex(), 1);
  EXPECT_TRUE(VqWinCompositeGetFlags(ChatUserAt(1)->image) & CHAT_IMAGE_SELECTED) << "the selection marker";
  EXPECT_TRUE(MultiControlEnabled(3));
  EXPECT_FALSE(MultiControlEnabled(4));
  // The clock is now at 1600, past both squelches, yet a single line has gone out. A click on a
  // selected figure would clear it, so Bob still being selected after the click at 700 means the
  // first squelch had dropped the selection.
  RunFor(1200);
  EXPECT_EQ(Sent::lines, std::vector<std::string>{"/squelch *bob"});
  EXPECT_EQ(ChatGetIgnoreList()->IsIgnored("Bob*bob"), 1u);
  EXPECT_EQ(ChatSelectedIndex(), 1) << "the early second squelch leaves the selection";
  // At 2900 the second has long passed and still nothing more is sent: the early squelch is
  // discarded, not delayed.
  RunFor(1300);
  EXPECT_EQ(Sent::lines, (std::vector<std::string>{"/squelch *bob"}));
  // The mark and the redraw come before the click at 3200, which the next run reaches, so
  // Unsquelch finds Bob marked.
  ChatUserAt(1)->userFlags |= 1u << 5;  // the service marks Bob squelched
  ChatUserListDraw();
  RunFor(1000);
  EXPECT_EQ(Sent::lines, (std::vector<std::string>{"/squelch *bob", "/unsquelch *bob"}));
  EXPECT_EQ(ChatGetIgnoreList()->IsIgnored("Bob*bob"), 0u);
  // A click on the selected figure clears the marker.
  ChatUserClick(0, false);
  ChatUserClick(0, false);
  EXPECT_EQ(ChatSelectedIndex(), -1);
  EXPECT_FALSE(VqWinCompositeGetFlags(ChatUserAt(0)->image) & CHAT_IMAGE_SELECTED);
}

TEST_F(ChatUsers, TheNameMapKeepsTheLatest1024Names) {
  Open();
  // One name more than the map holds is added, so exactly the oldest, "C0*a0", has to go.
  for (u32 i = 0; i < CHAT_NAME_MAP_MAX + 1; ++i) {
    const std::string n = "C" + std::to_string(i) + "*a" + std::to_string(i);
    ChatUserAdd(n.c_str(), Portrait("VqEX", 1, 0).c_str(), 0);
    // Removing the user at once keeps the channel list empty and shows that the map outlives the
    // user's stay.
    ChatUserRemove(n.c_str());
  }
  EXPECT_EQ(ChatNameMapSize(), CHAT_NAME_MAP_MAX);
  EXPECT_EQ(ChatNameMapLookup("*a0"), nullptr) << "the first name is dropped";
  ASSERT_NE(ChatNameMapLookup("*a1"), nullptr);
  EXPECT_STREQ(ChatNameMapLookup("Other*a1"), "Ana") << "matched by the account part";
  EXPECT_EQ(ChatUserCount(), 0u);
}

// The service's banner goes to a fresh temporary file, shown in the banner
// control with the kind of its name's extension; the next one replaces it
// and the lobby's end deletes it.
TEST_F(ChatUsers, ABannerIsKeptInOneTemporaryFileAtATime) {
  vqtest::TempDir temp;
  const char* old = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
  // `old` is only tested for null.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", temp.Path().c_str(), 1);
  // The message is the record's own bytes, pointers included, with the name, address and picture
  // in separate pool blocks. The strings are copied with their closing zero, the picture without
  // one because its length travels in the record.
  auto banner = [](u32 id, const char* name, const std::string& bytes) {
    auto copy = [](const void* from, std::size_t n) {
      auto* p = static_cast<char*>(MEM_ALLOC(static_cast<u32>(n)));
      std::memcpy(p, from, n);
      return p;
    };
    GhAdRecord r{id, 0, copy(name, std::strlen(name) + 1), copy("http://x", 9),
                 reinterpret_cast<u8*>(copy(bytes.data(), bytes.size())), static_cast<u32>(bytes.size())};
    // The length is given because the record contains zero bytes, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
  };
  Open();
  ASSERT_NE(MultiBannerControl(), nullptr);
  Sent::status.push_back({3, banner(7, "ads/AD.PCX", "first picture")});
  // Polling until nothing is left makes sure the banner has been handled before its path is read.
  while (ChatStatusPoll()) {
  }
  const std::string first = AdBannerPath();
  // rfind from position 0 matches only at the start, so the file must lie under the temporary
  // directory set above.
  EXPECT_EQ(first.rfind(temp.Path(), 0), 0u) << first;
  EXPECT_NE(first.find("GatherhallAd"), std::string::npos);
  EXPECT_EQ(vqtest::ReadText(first), "first picture");
  // The kind is the extension's first letter in lower case: "AD.PCX" gives p.
  EXPECT_NE(Log().find("Lobby: banner 7 kind p"), std::string::npos);
  Sent::status.push_back({3, banner(8, "next.jpg", "second")});
  // These 5 bytes are fewer than a record, so the message is dropped and banner 8 stays in place.
  Sent::status.push_back({3, "short"});
  while (ChatStatusPoll()) {
  }
  EXPECT_EQ(AdBannerId(), 8u);
  const std::string second = AdBannerPath();
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::filesystem::exists(first)) << "the old banner is deleted";
  EXPECT_EQ(vqtest::ReadText(second), "second");
  EXPECT_NE(Log().find("Lobby: a banner message of 5 bytes is dropped"), std::string::npos);
  Close();
  EXPECT_FALSE(std::filesystem::exists(second)) << "the lobby's end deletes it";
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
