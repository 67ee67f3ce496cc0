// The chat line: the key that opens it stays out of it, typing, Backspace,
// Esc and an empty Enter, the length and width limits, the history on the
// arrow keys, and the lines Enter sends, as the window's messages bring them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/Chat.h"
#include "VqClient/UI/ChatCmd.h"
#include "VqClient/UI/ChatIme.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/text.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "net/Gh/GhChat.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhMessQueue.h"
#include "WidgetKit.h"
#include "VqGame/GAME/InProc.h"
#include "VqWin/Src/VqWinFont.h"
#include "UIPanelKit.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// The text of a sent chat message (after its three header bytes).
std::string SentText(const std::vector<u8>& m) { return std::string(reinterpret_cast<const char*>(m.data() + 3)); }
std::string SentName(const std::vector<u8>& m) {
  const size_t at = 3 + SentText(m).size() + 1;
  return std::string(reinterpret_cast<const char*>(m.data() + at));
}

class ChatLine : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    KeyCommandsInit();
    ChatInit();
    gSent.clear();
    ClientSetTransportSend(Catch);
    ClientSetStarted(1);
    ClientGetSettings().gameType = 0;
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    SetUIState(UIStateChat, 1, 0);
    ClientSetStarted(0);
    ClientSetTransportSend(nullptr);
    KeyCommandsShutdown();
    UnregisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
  void Pump() {
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void Key(u32 vk, bool repeat = false) {
    PlatPostMessage(m_window, PLAT_WM_KEYDOWN, vk, repeat ? static_cast<PlatLParam>(1u << 30) | 1 : 1);
    PlatPostMessage(m_window, PLAT_WM_KEYUP, vk, static_cast<PlatLParam>(0xC0000001u));
    Pump();
  }
  void Char(char16_t c) {
    PlatPostMessage(m_window, PLAT_WM_CHAR, c, 1);
    Pump();
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) Char(c);
  }
  // Enter as a player presses it: the key, then its character.
  void Enter() {
    Key(PLAT_VK_RETURN);
    Char(13);
  }
  // The line opened by Enter and drawn once.
  void Open() {
    Enter();
    ASSERT_TRUE(GetUIState(UIStateChat));
    ChatDraw();
  }
  std::u16string Line() { return ChatGetLine(); }
};

TEST_F(ChatLine, TheOpeningKeyStaysOutAndTypingEditsTheLine) {
  Enter();
  ASSERT_TRUE(GetUIState(UIStateChat));
  // Enter's own character came before the first draw.
  EXPECT_EQ(Line(), u"");
  Char(u'x');
  EXPECT_EQ(Line(), u"");
  ChatDraw();
  Type(u"hi ");
  EXPECT_EQ(Line(), u"hi ");
  EXPECT_EQ(ChatGetCaret(), 3u);
  for (int i = 0; i < 5; ++i) Char(8);  // Backspace past the start does nothing
  EXPECT_EQ(Line(), u"");
  EXPECT_EQ(ChatGetCaret(), 0u);
  // Control characters are no text.
  Char(u'\t');
  EXPECT_EQ(Line(), u"");
  Char(27);
  EXPECT_FALSE(GetUIState(UIStateChat));
  EXPECT_TRUE(gSent.empty());
}

TEST_F(ChatLine, AnEmptyOrBlankEnterClosesWithoutSending) {
  for (const std::u16string& text : {std::u16string(), std::u16string(u"   ")}) {
    SCOPED_TRACE(text.size());
    Open();
    Type(text);
    Char(13);
    EXPECT_FALSE(GetUIState(UIStateChat));
    EXPECT_TRUE(gSent.empty());
  }
  EXPECT_EQ(ChatGetHistoryCount(), 0u);
}

TEST_F(ChatLine, TheLineHoldsAt255CharactersAndThreeWrappedLines) {
  // At 800 x 600 a line of a's fits the box: the count limits it.
  VqGfxSetResolution(1, 1);
  struct Case {
    size_t typed;
    size_t kept;
  };
  for (const Case& c : {Case{254, 254}, Case{255, 255}, Case{256, 255}, Case{300, 255}}) {
    SCOPED_TRACE(c.typed);
    SetUIState(UIStateChat, 1, 0);
    Open();
    Type(std::u16string(c.typed, u'a'));
    EXPECT_EQ(Line().size(), c.kept);
    EXPECT_EQ(ChatGetCaret(), c.kept);
  }
  // At 640 x 480 the wrapped text stops at three lines: the character that
  // makes the third line full is kept without moving the caret, the next
  // refused.
  SetUIState(UIStateChat, 1, 0);
  VqGfxSetResolution(0, 1);
  Open();
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"word ";
  Type(words);
  const size_t kept = Line().size();
  EXPECT_LT(kept, 255u);
  EXPECT_GT(kept, 20u);
  u32 lines = 0;
  const FontId previous = VqWinSetFont(13);
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  VqWinFreeTextLines(VqWinWrapText(Line().c_str(), &lines, w - 265));
  VqWinSetFont(previous);
  EXPECT_LE(lines, 3u);
  EXPECT_GE(ChatGetCaret() + 1, kept);
  Char(u'z');
  EXPECT_EQ(Line().size(), kept);
}

TEST_F(ChatLine, TheArrowKeysBrowseTheHistoryAndStopAtItsEnds) {
  for (const char16_t* text : {u"one", u"two", u"three"}) {
    Open();
    Type(text);
    Char(13);
  }
  ASSERT_EQ(gSent.size(), 3u);
  Open();
  std::vector<std::u16string> seen;
  for (int i = 0; i < 4; ++i) {
    Key(PLAT_VK_UP);
    seen.push_back(Line());
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"three", u"two", u"one", u"one"}));
  EXPECT_EQ(ChatGetCaret(), 3u);
  // A held key's repeats do nothing.
  Key(PLAT_VK_DOWN, true);
  EXPECT_EQ(Line(), u"one");
  // Down from the newest stays there.
  SetUIState(UIStateChat, 1, 0);
  Open();
  Type(u"four");
  Char(13);
  Open();
  Key(PLAT_VK_DOWN);
  EXPECT_EQ(Line(), u"four");
  Key(PLAT_VK_DOWN);
  EXPECT_EQ(Line(), u"four");
}

TEST_F(ChatLine, TheNinthLineTakesTheFirstLinesSlot) {
  for (int i = 1; i <= 9; ++i) {
    ChatHistoryAdd(std::u16string(u"line ").append(1, static_cast<char16_t>(u'0' + i)).c_str());
  }
  EXPECT_EQ(ChatGetHistoryCount(), 8u);
  std::vector<std::u16string> seen;
  for (int i = 0; i < 9; ++i) {
    ChatHistoryRecall();
    seen.push_back(ChatGetLine());
    ChatHistoryStep(+1);
  }
  // Newest first, round the ring: line 1 is gone.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"line 9", u"line 8", u"line 7", u"line 6", u"line 5", u"line 4",
                                               u"line 3", u"line 2", u"line 9"}));
}

TEST_F(ChatLine, AClickOnTheControlPanelClosesTheLine) {
  Open();
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  PlatPostMessage(m_window, PLAT_WM_LBUTTONDOWN, 1, static_cast<PlatLParam>((static_cast<u32>(h - 60) << 16) | 300));
  Pump();
  EXPECT_TRUE(GetUIState(UIStateChat));
  PlatPostMessage(m_window, PLAT_WM_LBUTTONDOWN, 1, static_cast<PlatLParam>((static_cast<u32>(h - 20) << 16) | 300));
  Pump();
  EXPECT_FALSE(GetUIState(UIStateChat));
}

// The input method of the five languages that compose: SDL's text-editing
// events are the composition, the text-input event that ends one its result.
class ChatLineIme : public ChatLine {
 protected:
  void SetUp() override {
    ChatLine::SetUp();
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "SDL_IM_MODULE", "XMODIFIERS"}) {
      const char* v = std::getenv(name);
      m_env.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    char base[300] = {};
    ASSERT_TRUE(KFileGetBasePath(base, sizeof(base)));
    m_use = fs::path(PlatPathToHost(base)) / "data" / "local" / "use";
    VqWinSetTextRecorder(Record);
    gDrawn.clear();
  }
  void TearDown() override {
    VqWinSetTextRecorder(nullptr);
    SetUIState(UIStateChat, 1, 0);
    std::error_code ignored;
    fs::remove(m_use, ignored);
    StringTableForgetLanguage();
    for (const auto& [name, value] : m_env) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    ChatLine::TearDown();
  }
  // The language of the string tables, the user's locale and the input
  // method SDL is told of.
  void Language(u8 id, const char* locale, const char* module) {
    fs::create_directories(m_use.parent_path());
    vqtest::WriteText(m_use.string(), std::string(1, static_cast<char>(id)));
    StringTableForgetLanguage();
    ASSERT_EQ(StringTableGetLanguage(), id);
    setenv("LC_ALL", locale, 1);
    if (*module) setenv("SDL_IM_MODULE", module, 1);
    else unsetenv("SDL_IM_MODULE");
  }
  void Push(Uint32 type, const char* utf8) {
    SDL_Event e{};
    e.type = type;
    char* text = type == SDL_TEXTEDITING ? e.edit.text : e.text.text;
    SDL_strlcpy(text, utf8, type == SDL_TEXTEDITING ? sizeof(e.edit.text) : sizeof(e.text.text));
    if (type == SDL_TEXTEDITING) e.edit.length = static_cast<Sint32>(std::strlen(utf8));
    SDL_PushEvent(&e);
    Pump();
  }
  void Compose(const char* utf8) { Push(SDL_TEXTEDITING, utf8); }
  void Commit(const char* utf8) { Push(SDL_TEXTINPUT, utf8); }
  struct Drawn {
    std::u16string text;
    i32 x, y;
    u32 colour;
  };
  static void Record(const char16_t* text, i32 x, i32 y, u32 colour) { gDrawn.push_back({text, x, y, colour}); }
  static std::vector<Drawn> gDrawn;
  const Drawn* Find(const std::u16string& text) {
    for (const Drawn& d : gDrawn)
      if (d.text == text) return &d;
    return nullptr;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_env;
  fs::path m_use;
};
std::vector<ChatLineIme::Drawn> ChatLineIme::gDrawn;

TEST_F(ChatLineIme, EachLanguageTakesTheInputMethodOnlyWithItsSystemAndKeyboard) {
  struct Case {
    u8 language;
    const char* locale;
    const char* module;
    bool active;
    u32 mode;
  };
  const Case cases[] = {
      {0, "ja_JP.UTF-8", "ibus", false, 0},  {6, "ja_JP.UTF-8", "", false, 0},    // no input method
      {6, "en_US.UTF-8", "ibus", false, 0},  {6, "ja_JP.UTF-8", "ibus", true, 3},  // Japanese system only
      {7, "ko_KR.UTF-8", "fcitx", true, 1},  {12, "ko_KR.UTF-8", "ibus", true, 1}, {7, "ja_JP.UTF-8", "ibus", false, 0},
      {9, "zh_TW.UTF-8", "", true, 4},       {9, "zh_HK.UTF-8", "", true, 4},      {9, "zh_CN.UTF-8", "ibus", false, 0},
      {8, "zh_CN.UTF-8", "", true, 5},       {8, "zh_SG.UTF-8", "", true, 5},      {8, "zh_TW.UTF-8", "ibus", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " " + c.locale + " " + c.module);
    Language(c.language, c.locale, c.module);
    Open();
    EXPECT_EQ(ChatIsImeActive(), c.active);
    if (c.active) {
      EXPECT_EQ(ChatGetImeMode(), c.mode);
    }
    // The label of the mode stands above the box while the method is on.
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    gDrawn.clear();
    ChatDraw();
    const bool labelled =
        std::any_of(gDrawn.begin(), gDrawn.end(), [&](const Drawn& d) { return d.x == 20 && d.y == h - 128; });
    EXPECT_EQ(labelled, c.active);
    Char(27);
    ASSERT_FALSE(GetUIState(UIStateChat));
    EXPECT_FALSE(ChatIsImeActive());
  }
}

TEST_F(ChatLineIme, ACompositionShowsInTheLineAndItsResultJoinsIt) {
  Language(6, "ja_JP.UTF-8", "ibus");
  Open();
  Type(u"ab");
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  Compose("にほ");
  EXPECT_EQ(std::u16string(ChatGetComposition()), u"にほ");
  EXPECT_EQ(Line(), u"ab");
  gDrawn.clear();
  ChatDraw();
  // The composition stands behind the text, in colour 4.
  const Drawn* typed = Find(u"ab");
  const Drawn* composed = Find(u"にほ");
  ASSERT_TRUE(typed && composed);
  EXPECT_EQ(composed->colour, 4u);
  EXPECT_EQ(composed->y, typed->y);
  EXPECT_GT(composed->x, typed->x);
  ASSERT_TRUE(Find(u"日本語"));
  EXPECT_EQ(Find(u"日本語")->y, h - 128);

  Commit("日本");
  EXPECT_EQ(Line(), u"ab日本");
  EXPECT_EQ(ChatGetCaret(), 4u);
  EXPECT_EQ(std::u16string(ChatGetComposition()), u"");
  // The result's characters come again as typed ones: they are kept out.
  Char(u'x');
  ChatDraw();
  Char(u'x');
  ChatDraw();
  Char(u'x');
  EXPECT_EQ(Line(), u"ab日本");
  ChatDraw();
  Char(u'x');
  EXPECT_EQ(Line(), u"ab日本x");
  // With the method on any character is taken, but never the terminator.
  Char(0);
  Char(1);
  EXPECT_EQ(Line(), u"ab日本x\x01");
  EXPECT_EQ(ChatGetCaret(), 6u);
  Char(8);

  // A composition given up leaves the line as it was.
  Compose("か");
  Compose("");
  EXPECT_EQ(std::u16string(ChatGetComposition()), u"");
  EXPECT_EQ(Line(), u"ab日本x");

  // Sent as the line goes, its result with it.
  ChatDraw();
  ChatDraw();
  ChatDraw();
  Char(13);
  EXPECT_FALSE(GetUIState(UIStateChat));
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(SentText(gSent[0]).substr(0, 3), "ab?");
}

TEST_F(ChatLineIme, AResultThatWouldMakeTheLine127CharactersIsDropped) {
  Language(8, "zh_CN.UTF-8", "");
  struct Case {
    size_t typed;
    const char* result;
    size_t kept;
  };
  for (const Case& c : {Case{124, "中文字", 124}, Case{124, "中文", 126}, Case{0, "中文字", 3}}) {
    SCOPED_TRACE(c.typed);
    Open();
    Type(std::u16string(c.typed, u'i'));
    ASSERT_EQ(Line().size(), c.typed);
    Compose("zhong");
    Commit(c.result);
    EXPECT_EQ(Line().size(), c.kept);
    EXPECT_EQ(ChatGetCaret(), c.kept);
    SetUIState(UIStateChat, 1, 0);
  }
}

TEST_F(ChatLineIme, KoreanTurnsTheNativeModeOnWhileOpenAndOffAtClose) {
  Language(7, "ko_KR.UTF-8", "ibus");
  Open();
  ImeContext* context = ImmGetContext(m_window);
  u32 conversion = 0, sentence = 0;
  ASSERT_TRUE(ImmGetConversionStatus(context, &conversion, &sentence));
  EXPECT_EQ(conversion & IME_CMODE_NATIVE, IME_CMODE_NATIVE);
  EXPECT_EQ(ChatGetImeMode(), 1u);
  // The method switched to alphanumeric while the line is open.
  ImmSetConversionStatus(context, 0, sentence);
  Pump();
  EXPECT_EQ(ChatGetImeMode(), 0u);
  ImmSetConversionStatus(context, IME_CMODE_NATIVE, sentence);
  Pump();
  EXPECT_EQ(ChatGetImeMode(), 1u);
  Char(27);
  ASSERT_TRUE(ImmGetConversionStatus(context, &conversion, &sentence));
  EXPECT_EQ(conversion, 0u);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  // Closed, a composition reaches nothing.
  Compose("가");
  EXPECT_EQ(std::u16string(ChatGetComposition()), u"");
}

// ChatSubmit's rules by game type: what reaches the server.
class ChatCommands : public ChatLine {
 protected:
  void TearDown() override {
    SrvSetPlayersOverride(0);
    ChatLine::TearDown();
  }
};

TEST_F(ChatCommands, LinesAreSentByGameTypeAndPrefix) {
  struct Case {
    u32 gameType;
    const char* line;
    bool sent;
    u8 id, kind;
    const char* text;
    const char* name;
  };
  const Case cases[] = {
      {0, "hello all", true, 0x15, 1, "hello all", ""},
      {0, "/players 12", true, 0x15, 1, "players set to 8", ""},
      {0, "/PLAYERS 0", true, 0x15, 1, "players set to 1", ""},
      {3, "/players 12", false, 0, 0, "", ""},
      {0, "!shout", true, 0x14, 0, "shout", ""},
      {3, "!shout", true, 0x14, 0, "shout", ""},
      {3, "@bob hi there", true, 0x15, 2, "hi there", "bob"},
      {3, "@bob", true, 0x15, 1, "@bob", ""},
      {0, "@bob hi", true, 0x15, 1, "@bob hi", ""},
      {0, "/unknown x", true, 0x15, 1, "/unknown x", ""},
      {3, "/unknown x", false, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "game type " << c.gameType << ": " << c.line);
    ClientGetSettings().gameType = c.gameType;
    gSent.clear();
    SendResetLastMessage();  // a repeat within its window is not sent again
    SetUIState(UIStateChat, 0, 0);
    ChatSubmit(c.line, 0);
    EXPECT_FALSE(GetUIState(UIStateChat));
    ASSERT_EQ(gSent.size(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    EXPECT_EQ(gSent[0][0], c.id);
    EXPECT_EQ(gSent[0][1], c.kind);
    EXPECT_EQ(SentText(gSent[0]), c.text);
    EXPECT_EQ(SentName(gSent[0]), c.name);
  }
  // Leading white space is skipped.
  ClientGetSettings().gameType = 0;
  gSent.clear();
  SendResetLastMessage();
  ChatSubmit("   hi", 3);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(SentText(gSent[0]), "hi");
  EXPECT_EQ(ChatStartsWithNoCase("/Help", "/help me"), 0);
  EXPECT_EQ(ChatStartsWithNoCase("/help", "/he"), -1);
  EXPECT_EQ(ChatStartsWithNoCase("/help", "/hold"), 1);
}

// An online service of the test's own: the lines sent to it and the chat
// events it holds, as its operation table hands them out.
std::vector<std::string> gOnline;
std::vector<std::pair<u32, std::vector<u8>>> gEvents;
u32 OnlineSend(const char* line) {
  gOnline.emplace_back(line);
  return 1;
}
u32 OnlinePop(u32* kind, u8* buffer) {
  if (gEvents.empty()) return 0;
  *kind = gEvents.front().first;
  const std::vector<u8> bytes = gEvents.front().second;
  std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), 288));
  gEvents.erase(gEvents.begin());
  return static_cast<u32>(std::min<size_t>(bytes.size(), 288));
}
std::vector<u8> Event(u32 id, const std::string& name, const std::string& text) {
  std::vector<u8> e(24, 0);
  KStore32(e.data(), id);
  e.insert(e.end(), name.begin(), name.end());
  e.push_back(0);
  e.insert(e.end(), text.begin(), text.end());
  e.push_back(0);
  return e;
}
std::vector<std::string> MessageLines() {
  std::vector<std::string> out;
  for (const TextMessage* m = TextGetMessages(); m; m = m->next) out.push_back(vqtest::Text(m));
  return out;
}

class ChatOnline : public ChatCommands {
 protected:
  void SetUp() override {
    ChatCommands::SetUp();
    m_api.sendChatCommand = OnlineSend;
    m_api.popMessage = OnlinePop;
    ClientSetHostInterface(&m_api);
    gOnline.clear();
    gEvents.clear();
    ClientGetSettings().gameType = 3;
    RosterAddPlayer(1, 0, "Hero", 1, 0xFFFF, 0, "");
    RosterAddPlayer(7, 1, "Bob", 1, 0xFFFF, 0, "");
  }
  void TearDown() override {
    ClientSetHostInterface(nullptr);
    TextFreeMessagesAndHistory();
    RosterFreeAll();
    ChatCommands::TearDown();
  }
  GhClientInterface m_api{};
};

TEST_F(ChatOnline, SlashCommandsGoToTheServiceToAPartyMemberOrShowTheirUsage) {
  struct Case {
    const char* line;
    const char* online;  // the line the service got, "" none
    const char* server;  // the kind-2 text the game server got, "" none
    const char* usage;   // a word of the usage line shown, "" none
  };
  const Case cases[] = {
      {"/help", "", "", "/help"},
      {"/help trade", "/help trade", "", ""},
      {"/? a b", "", "", "/?"},
      {"/w bob", "", "", "/w"},
      {"/w BOB hi there", "", "hi there", ""},
      {"/msg carl see you", "/msg carl see you", "", ""},
      {"/who", "/who", "", ""},
      {"/helpme", "/helpme", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gSent.clear();
    gOnline.clear();
    TextFreeMessagesAndHistory();
    SendResetLastMessage();
    ChatSubmit(c.line, 0);
    EXPECT_EQ(gOnline.empty() ? "" : gOnline[0], std::string(c.online));
    ASSERT_EQ(gSent.size(), c.server[0] ? 1u : 0u);
    if (c.server[0]) {
      EXPECT_EQ(gSent[0][1], 2u);
      EXPECT_EQ(SentText(gSent[0]), c.server);
      EXPECT_EQ(SentName(gSent[0]), "BOB");
    }
    const std::vector<std::string> lines = MessageLines();
    if (c.usage[0]) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("Correct usage is: " + std::string(c.usage)), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  // Without the service the same commands send nothing anywhere.
  ClientSetHostInterface(nullptr);
  gOnline.clear();
  ChatSubmit("/who", 0);
  EXPECT_TRUE(gOnline.empty());
  EXPECT_TRUE(gSent.empty());
}

TEST_F(ChatOnline, LocalCommandsToggleAndTheIgnoreCommandsAnswerInTheMessageLines) {
  const u32 before = HoverGetItemDisabled();
  ChatSubmit("/NoPickup", 0);
  EXPECT_NE(HoverGetItemDisabled(), before);
  ChatSubmit("/nopickup", 0);
  EXPECT_EQ(HoverGetItemDisabled(), before);
  EXPECT_TRUE(gSent.empty());
  EXPECT_TRUE(gOnline.empty());
  // Answers begin with the service's head; the list is asked, never the server.
  for (const char* line : {"/ignore someone", "/unignore someone", "/filtermsg rude", "/unfiltermsg rude"}) {
    SCOPED_TRACE(line);
    TextFreeMessagesAndHistory();
    ChatSubmit(line, 0);
    const std::vector<std::string> lines = MessageLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("<Gatherhall>: ", 0), 0u) << lines[0];
    EXPECT_TRUE(gSent.empty());
    EXPECT_TRUE(gOnline.empty());
  }
}

TEST_F(ChatOnline, OneOnlineEventIsShownAFrameAndOnlyWithinItsSize) {
  gEvents.push_back({GH_MESSAGE_CHAT, Event(GH_EVENT_WHISPER, "ann*acct", "psst")});
  gEvents.push_back({GH_MESSAGE_CHAT, Event(GH_EVENT_INFO, "", "Welcome")});
  EXPECT_EQ(ChatPumpOnlineEvents(), 1u);
  std::vector<std::string> lines = MessageLines();
  ASSERT_EQ(lines.size(), 1u) << "two events take two frames";
  EXPECT_NE(lines[0].find("ann (*acct)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("psst"), std::string::npos) << lines[0];
  EXPECT_EQ(ChatPumpOnlineEvents(), 1u);
  lines = MessageLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "<Gatherhall>: Welcome");
  EXPECT_EQ(ChatPumpOnlineEvents(), 0u) << "the queue is empty";

  // A join, a message of another kind, an event shorter than its fixed part
  // and one whose texts run to its end without their zeros show nothing or
  // what lies inside it.
  std::vector<u8> unended = Event(GH_EVENT_INFO, "", "x");
  unended.resize(24);
  unended.insert(unended.end(), {'a', 'b'});
  TextFreeMessagesAndHistory();
  gEvents.push_back({GH_MESSAGE_CHAT, Event(GH_EVENT_JOIN, "bob", "")});
  gEvents.push_back({GH_MESSAGE_AD_TEXT, Event(GH_EVENT_INFO, "", "ad")});
  gEvents.push_back({GH_MESSAGE_CHAT, std::vector<u8>(10, 0)});
  gEvents.push_back({GH_MESSAGE_CHAT, unended});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ChatPumpOnlineEvents(), 1u);
  lines = MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "<Gatherhall>: ") << "the name ran to the end: no text is left";
  // No service: nothing to do.
  ClientSetHostInterface(nullptr);
  gEvents.push_back({GH_MESSAGE_CHAT, Event(GH_EVENT_INFO, "", "later")});
  EXPECT_EQ(ChatPumpOnlineEvents(), 0u);
}

TEST_F(ChatOnline, TheServiceGetsUtf8CutAt511Characters) {
  std::u16string longLine(600, u'\u00e9');
  GhSendChatText(&m_api, longLine.c_str());
  ASSERT_EQ(gOnline.size(), 1u);
  EXPECT_LE(gOnline[0].size(), 510u) << "the service takes lines below 511 bytes";
  EXPECT_EQ(gOnline[0].size() % 2, 0u) << "whole characters only";
  EXPECT_EQ(GhSendChatText(&m_api, u""), 0u);
  EXPECT_EQ(GhSendChatText(nullptr, u"x"), 0u);
}

}  // namespace
