// The gateway choice over the kit's gateway list: where the list opens, what
// OK and a double click choose, and a list without gateways.
#include <gtest/gtest.h>

#include <string>

#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Gateway.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GatherhallGW.h"
#include "net/Gh/GhClient.h"

namespace {

// The client's getGateways entry is a plain function pointer and cannot capture the fixture, so
// the list it returns is reached through this global. A test changes the list on offer by pointing
// it elsewhere.
GHGatewayAccess* gGateways = nullptr;

// More gateways than the list shows at once.
std::string ManyGateways() {
  std::string ini = "[Server List Version]\nVER=1005\n[Server Gateways]\n";
  for (int n = 1; n <= 24; ++n) ini += std::to_string(n) + "=10.0.0." + std::to_string(n) + "\n";
  for (int n = 1; n <= 24; ++n)
    ini += "[10.0.0." + std::to_string(n) + "]\nZONE=0\nENU=Hall " + std::to_string(n) + "\n";
  return ini;
}

class GatewayChoice : public launchtest::Toolkit {
 protected:
  // The stored realm is deleted first, so a value read later was put there by the test's own
  // choice. The client goes in last, once the list it hands out is loaded.
  void Begin(const std::string& script = "") {
    StartToolkit(script);
    KRegDeleteValue("Vharune II", "Preferred Realm", 0);
    m_gateways.Load();
    gGateways = &m_gateways;
    m_client = GhClientInterface{};
    m_client.getGateways = []() -> GHGatewayAccess* { return gGateways; };
    LaunchSetOnlineClient(&m_client);
  }
  // The toolkit goes down first: it clears the screen and detaches the online client, and only
  // then can the list they use be freed.
  void TearDown() override {
    Toolkit::TearDown();
    gGateways = nullptr;
    m_gateways.SaveAndUnload();  // the list's owner frees it
  }
  // Finds the gateway list as the first text box with more than one line. It returns null when no
  // box has that many, so it cannot find a list of a single gateway.
  static ControlRecord* List() {
    for (u32 i = 0; i < MenuScreenControlCount(); ++i)
      if (MenuScreenControl(i)->eType == VqWIN_TEXTBOX && VqWinTextBoxGetLineCount(MenuScreenControl(i)) > 1)
        return MenuScreenControl(i);
    return nullptr;
  }
  static std::string Preferred() {
    char realm[64] = {};
    KRegLoadString("Vharune II", "Preferred Realm", 0, realm, sizeof(realm));
    return realm;
  }
  GHGatewayAccess m_gateways;
  GhClientInterface m_client{};
};

TEST_F(GatewayChoice, TheListOpensOnTheCurrentGatewayAndOkChoosesTheSelectedOne) {
  Begin();
  ASSERT_EQ(m_gateways.NumGateways(), 2u) << "the kit's two halls";
  m_gateways.SetCurGateway(2);
  GatewayChoiceOpen();
  ControlRecord* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(list, 0, 0)), u"Local hall");
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(list, 1, 0)), u"Second hall");
  EXPECT_EQ(VqWinTextBoxGetSelection(list), 1);
  EXPECT_EQ(VqWinTextBoxGetTopLine(list), 0) << "a line in view is not scrolled to";
  bool titled = false, helped = false;
  for (u32 i = 0; i < MenuScreenControlCount(); ++i) {
    ControlRecord* c = MenuScreenControl(i);
    if (c->eType != VqWIN_TEXTBOX || VqWinTextBoxGetLineCount(c) == 0) continue;
    const std::u16string first = VqWinTextBoxGetCellText(c, 0, 0);
    titled |= first == StringTableGetString(11055);
    // Only the first line of the help box is read, so it is compared as a beginning of the whole
    // text. An empty line is ruled out first because it would match any text.
    helped |= !first.empty() && std::u16string(StringTableGetString(11056)).rfind(first, 0) == 0;
  }
  EXPECT_TRUE(titled);
  EXPECT_TRUE(helped);
  GatewayChoiceAccept();
  EXPECT_EQ(m_gateways.CurGateway(), 2u);
  EXPECT_EQ(Preferred(), "Local");
  {
    // A second list object reads the settings anew, which shows that the choice was stored and not
    // just kept in m_gateways.
    GHGatewayAccess next;  // the next run's list
    next.Load();
    EXPECT_EQ(next.CurGateway(), 2u) << "the choice is recorded in the settings";
    EXPECT_STREQ(next.DNS(next.CurGateway()), "127.0.0.2");
    next.SaveAndUnload();
  }
  EXPECT_NE(Log().find("Launcher: gateway 2 Second hall realm Local"), std::string::npos);
  EXPECT_NE(Log().find("Launcher: screen main-menu"), std::string::npos);

  // More gateways than it shows: the current one beyond them is the first line shown.
  m_gateways.UpdateGatewaysFromIni(ManyGateways().c_str());
  m_gateways.Load();
  ASSERT_EQ(m_gateways.NumGateways(), 24u);
  m_gateways.SetCurGateway(11);
  GatewayChoiceOpen();
  list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_LT(VqWinTextBoxGetVisibleLines(list), 11);
  EXPECT_EQ(VqWinTextBoxGetTopLine(list), 10);
  EXPECT_EQ(VqWinTextBoxGetSelection(list), 10);
  GatewayChoiceCancel();
  EXPECT_EQ(m_gateways.CurGateway(), 11u) << "cancel changes nothing";
}

TEST_F(GatewayChoice, OkOnAListWithoutGatewaysReturnsUnchanged) {
  Begin();
  GHGatewayAccess none;
  gGateways = &none;
  // Only log lines from here on count, so nothing written while the toolkit started can satisfy or
  // spoil the checks.
  const std::size_t since = Log().size();
  GatewayChoiceOpen();
  GatewayChoiceAccept();
  EXPECT_EQ(Preferred(), "");
  EXPECT_EQ(Log().find("Launcher: gateway ", since), std::string::npos);
  EXPECT_NE(Log().find("Launcher: screen main-menu", since), std::string::npos);
}

TEST_F(GatewayChoice, ADoubleClickOnALineChoosesItAtOnce) {
  // The list's first line lies just under its top edge (bottom 500, 160 high).
  Begin("at 300 move 300 347\nat 310 ldown\nat 320 lup\nat 400 ldown\nat 410 lup\n");
  // The current gateway is the second one, so ending on the first can only come from the two
  // presses, 90 ms apart.
  m_gateways.SetCurGateway(2);
  GatewayChoiceOpen();
  RunFor(800);
  EXPECT_EQ(m_gateways.CurGateway(), 1u);
  EXPECT_EQ(Preferred(), "Local");
  EXPECT_NE(Log().find("Launcher: gateway 1 Local hall realm Local"), std::string::npos) << Log();
}

}  // namespace
