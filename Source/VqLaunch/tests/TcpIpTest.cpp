// The TCP/IP screen: the address rules of a join, this computer's address
// and its refresh, hosting, and the remembered address.
#include <gtest/gtest.h>

#include <string>

#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/TcpIp.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "Platform/PlatSocket.h"
#include "net/SRC/Client.h"

namespace {

// Each row gets a freshly zeroed buffer, and the address is compared only when the row is to be
// taken, so nothing is required of the buffer after a refusal. The localhost row depends on this
// machine's resolver answering 127.0.0.1.
TEST(TcpIpAddress, AJoinTakesDottedAddressesWithinTheirFieldAndResolvedNames) {
  const struct {
    const char* typed;
    bool taken;
    const char* address;
  } cases[] = {
      {"127.0.0.2", true, "127.0.0.2"},
      {"10.0.0.255", true, "10.0.0.255"},
      {"256.1.1.1", false, ""},
      {"1.2.3.-4", false, ""},
      {"001.002.003.004.00005", false, ""},
      {"0000000000000000001.2.3.4", false, ""},  // four numbers past 23 characters
      {"localhost", true, "127.0.0.1"},
      {"no-such-host.invalid", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    char out[OPTION_TEXT_SIZE] = {};
    const bool taken = TcpIpJoinAddress(c.typed, out);
    EXPECT_EQ(taken, c.taken);
    if (c.taken) EXPECT_STREQ(out, c.address);
  }
  // A space may be remembered, but the control characters tab and 0x7f may not.
  EXPECT_TRUE(TcpIpRememberable("host name.example"));
  EXPECT_FALSE(TcpIpRememberable("a\tb"));
  EXPECT_FALSE(TcpIpRememberable("a\x7f"));
}

TEST(TcpIpSettings, ThePortAndTheListenAddressTakeOnlyWhatTheyCanUse) {
  const struct {
    bool set;
    u32 port;
    u16 taken;
  } ports[] = {{false, 0, 0}, {true, 0, 0}, {true, 4100, 4100}, {true, 65535, 65535}, {true, 65536, 0}};
  for (const auto& c : ports) {
    SCOPED_TRACE(c.port);
    // Deleted before each row, so that a row with set false reads a missing value and not the port
    // saved by an earlier row.
    KRegDeleteValue("Vharune II", "GamePort", 0);
    if (c.set) KRegSaveValue("Vharune II", "GamePort", 0, c.port);
    EXPECT_EQ(NetGamePortSetting(), c.taken);
  }
  KRegDeleteValue("Vharune II", "GamePort", 0);
  u32 second = 0;
  // The expected number comes from the dotted parser itself, so the table needs no byte order of
  // its own. A host name in this setting reads as 0, where the join box would try to resolve it.
  ASSERT_TRUE(PlatSocketParseDotted("127.0.0.2", &second));
  const struct {
    const char* text;
    u32 address;
  } addresses[] = {{"", 0}, {"127.0.0.2", second}, {"hall.example", 0}, {"300.0.0.1", 0}};
  for (const auto& c : addresses) {
    SCOPED_TRACE(c.text);
    KRegSaveString("Vharune II", "LocalAddress", 0, c.text);
    EXPECT_EQ(NetLocalAddressSetting(), c.address);
  }
  KRegDeleteValue("Vharune II", "LocalAddress", 0);
}

class TcpIp : public launchtest::Toolkit {
 protected:
  // Clears the two address values an earlier test may have left. GamePort is not among them, so a
  // test that saves it must delete it again itself.
  void Begin(const std::string& script = "") {
    StartToolkit(script);
    KRegDeleteValue("Vharune II", "LocalAddress", 0);
    KRegDeleteValue("Vharune II", "LastTcpIp", 0);
    m_options = StartOptions{};
  }
  static std::u16string AddressShown() {
    // The address row: the text box right under the label.
    for (u32 i = 0; i + 1 < MenuScreenControlCount(); ++i) {
      ControlRecord* c = MenuScreenControl(i);
      if (c->eType == VqWIN_TEXTBOX && VqWinTextBoxGetLineCount(c) == 1 &&
          std::u16string(VqWinTextBoxGetCellText(c, 0, 0)) == StringTableGetString(5121)) {
        const char16_t* t = VqWinTextBoxGetCellText(MenuScreenControl(i + 1), 0, 0);
        return t ? t : u"";
      }
    }
    return u"?";
  }
  // The join popup's address box.
  static ControlRecord* JoinEdit() {
    for (u32 i = 0; i < MenuPopupControlCount(); ++i)
      if (MenuPopupControl(i)->eType == VqWIN_EDITBOX) return MenuPopupControl(i);
    return nullptr;
  }
  StartOptions m_options{};
};

TEST_F(TcpIp, TheAddressRefreshPicksUpASettingWithinFiveSeconds) {
  Begin();
  TcpIpOpen();
  char address[64];
  TcpIpThisAddress(address, sizeof(address));
  const std::u16string before = AddressShown();
  EXPECT_NE(before, u"?");
  // Saved after the screen has opened, so only the timed refresh can bring it into the row; the
  // extra 200 ms lets that refresh run.
  KRegSaveString("Vharune II", "LocalAddress", 0, "127.0.0.2");
  RunFor(TCPIP_REFRESH_MS + 200);
  EXPECT_EQ(AddressShown(), u"127.0.0.2");
  EXPECT_NE(Log().find("Launcher: screen tcpip"), std::string::npos);
}

TEST_F(TcpIp, EachButtonsHelpShowsWhileThePointerIsOverIt) {
  // Host's middle (265..537, 171..206), then join's, then neither.
  Begin("at 200 move 401 188\nat 600 move 401 246\nat 1000 move 700 500\n");
  TcpIpOpen();
  auto shown = [] {
    std::u16string out;
    for (u32 i = 0; i < MenuScreenControlCount(); ++i) {
      ControlRecord* c = MenuScreenControl(i);
      // Hidden boxes are passed over. If both helps were visible at once the answer would be "host
      // join " and match none of the expected texts.
      if (c->eType != VqWIN_TEXTBOX || !VqWinIsControlVisible(c) || VqWinTextBoxGetLineCount(c) == 0) continue;
      const std::u16string first = VqWinTextBoxGetCellText(c, 0, 0);
      if (first.rfind(u"Host a game", 0) == 0) out += u"host ";
      if (first.rfind(u"Join a game", 0) == 0) out += u"join ";
    }
    return out;
  };
  EXPECT_EQ(shown(), u"");
  RunFor(400);
  EXPECT_EQ(shown(), u"host ");
  RunFor(400);
  EXPECT_EQ(shown(), u"join ");
  RunFor(400);
  EXPECT_EQ(shown(), u"");
}

TEST_F(TcpIp, AnAddressThatIsNoneEmptiesTheBoxAndIsNotRemembered) {
  Begin();
  TcpIpOpen();
  TcpIpJoinOpen();
  ControlRecord* edit = JoinEdit();
  ASSERT_NE(edit, nullptr);
  for (const char16_t* typed : {u"300.1.1.1", u"1.2.3.4\t", u"no-such-host.invalid"}) {
    // The box is filled again for each refusal, so finding it empty shows that the accept emptied
    // it. The three texts fail on a number past 255, on a tab and on a name that does not resolve.
    VqWinEditBoxSetText(edit, typed);
    TcpIpJoinAccept();
    EXPECT_EQ(std::u16string(VqWinEditBoxGetText(edit)), u"");
  }
  char stored[64] = {};
  // Passes when the value is missing and also when it is stored empty.
  EXPECT_FALSE(KRegLoadString("Vharune II", "LastTcpIp", 0, stored, sizeof(stored)) && stored[0]);
  TcpIpJoinCancel();
  EXPECT_EQ(MenuPopupControlCount(), 0u);
}

TEST_F(TcpIp, AJoinConnectsOnThePortTheSettingsName) {
  // A listener on a free loopback port the setting names; the join's wait is
  // left by its cancel.
  ASSERT_TRUE(PlatSocketStartup());
  u32 loopback = 0;
  PlatSocketParseDotted("127.0.0.1", &loopback);
  PlatSocketHandle listener = PlatSocketOpenTcp();
  // Port 0 lets the system choose a free port, and PlatSocketGetSockName then writes the chosen
  // one back into address for the GamePort setting.
  PlatSockAddrIn address = PlatSocketAddress(loopback, 0);
  ASSERT_EQ(PlatSocketBind(listener, &address), 0);
  ASSERT_EQ(PlatSocketListen(listener, 4), 0);
  ASSERT_TRUE(PlatSocketGetSockName(listener, &address));
  // Key 27 is queued before the join starts, because TcpIpJoinAccept does not return until its
  // wait ends.
  Begin("at 1500 key 27\nat 1600 keyup 27\n");
  KRegSaveValue("Vharune II", "GamePort", 0, PlatSocketAddressPort(&address));
  TcpIpOpen();
  TcpIpJoinOpen();
  ControlRecord* edit = JoinEdit();
  ASSERT_NE(edit, nullptr);
  VqWinEditBoxSetText(edit, u"127.0.0.1");
  TcpIpJoinAccept();
  u32 signalled = 0;
  // The listener never accepts; a finished connection waiting in its queue makes it readable, so a
  // poll with no wait is enough after the join has returned.
  EXPECT_EQ(PlatSocketPoll(listener, PLAT_POLL_READ, 0, &signalled), 1) << "no connection came";
  KRegDeleteValue("Vharune II", "GamePort", 0);
  PlatSocketClose(listener);
  PlatSocketCleanup();
  EXPECT_NE(Log().find("Launcher: tcpip join 127.0.0.1 failed"), std::string::npos) << Log();
}

}  // namespace
