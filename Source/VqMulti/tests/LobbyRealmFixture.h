// The lobby's chat layout with the local service's realm server on a free
// port behind the realm client: its characters are ranked on the ladders,
// and its log tells what the lobby asked of it.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LobbyChatFixture.h"
#include "Platform/PlatTime.h"
#include "RealmServerKit.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallStore.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp.h"

namespace chattest {

// A character the realm keeps: class, save flags, level and experience.
struct Ranked {
  std::string name;
  u8 nClass;
  u32 flags;
  u8 level;
  u64 experience;
};

class LobbyRealm : public LobbyChat {
 protected:
  void SetUp() override {
    LobbyChat::SetUp();
    launchtest::OpenTestRealm(m_dir.Path(), &m_store, &m_shared);
    m_shared.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> hold(m_logLock);
      m_realmLog.push_back(line);
    };
    std::snprintf(launchfields::ConnectedRealm(&m_options), launchfields::kTextSize, "Europa");
  }
  void TearDown() override {
    LobbyChat::TearDown();
    McpSetLadderCallbacks(nullptr, nullptr);
    McpDisconnect();
    if (m_server) m_server->Stop();
  }
  void AddCharacters(const std::vector<Ranked>& characters) {
    HallAccount a;
    ASSERT_TRUE(m_store.FindAccount("ana", &a));
    std::string error;
    for (const Ranked& r : characters) {
      std::vector<u8> image = PlrSaveNewCharacterImage(r.nClass, r.name.c_str(), r.flags);
      KStore32(image.data() + SAVE_AT_CHAR_FLAGS, r.flags);
      image[SAVE_AT_LEVEL] = r.level;
      ASSERT_TRUE(m_store.SaveCharacter("Europa", a.id, r.name, image, &error)) << error;
      ASSERT_TRUE(m_store.SetExperience("Europa", a.id, r.name, r.experience, &error)) << error;
    }
  }
  // The realm serving and the realm client connected to it.
  void Connect() {
    std::string error;
    m_server = std::make_unique<HallRealmServer>(&m_shared);
    ASSERT_TRUE(m_server->Start(HallRealmOptions{}, &error)) << error;
    HallAccount a;
    ASSERT_TRUE(m_store.FindAccount("ana", &a));
    const HallTicket t = HallMakeTicket(m_shared.secret, a.id, a.name, static_cast<u32>(std::time(nullptr)), 7, 0);
    McpStartConnect(HallConnectParams(t, m_server->Port(), "Europa"));
    const auto start = std::chrono::steady_clock::now();
    while (!McpIsConnected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(McpIsConnected());
  }
  // The lobby's frames until the test clock has moved ms on, the realm's
  // replies taken as the lobby's frame takes them. Each frame leaves the
  // realm's thread a moment of real time to answer.
  static void Run(u32 ms) {
    s_until = PlatGetTickCount() + ms;
    VqWinMessageLoop([](u32) {
      MultiChatQueueDrain();
      McpPoll();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      if (static_cast<i32>(PlatGetTickCount() - s_until) >= 0) VqWinStopMessageLoop();
    });
  }
  // The realm's log lines that begin with the text.
  std::vector<std::string> RealmLog(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(m_logLock);
    std::vector<std::string> out;
    for (const std::string& l : m_realmLog)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  vqtest::TempDir m_dir;
  HallStore m_store;
  HallRealmShared m_shared;
  std::unique_ptr<HallRealmServer> m_server;
  std::mutex m_logLock;
  std::vector<std::string> m_realmLog;
};

// The places of the ladder panes' controls (the middle of each row).
inline constexpr Place kLadderButton{654, 480}, kChoiceCancel{481, 417}, kLadderCancel{719, 417};
// The choice buttons in the order classic hardcore, classic softcore,
// expansion hardcore, expansion softcore.
inline constexpr Place kChoice[4] = {{599, 222}, {599, 172}, {599, 322}, {599, 272}};
inline Place LadderTab(u32 tab) { return {453 + 39 * static_cast<i32>(tab), 138}; }

}  // namespace chattest
