// Realm games: the game server in this process hosts them behind the outside
// host's interface. The join check takes the game id and hash that the
// realm's join reply handed out, once per reply; the character comes from
// the realm store and goes back to it at every save. One host a process (the
// game server's tables are the process's own).
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "Platform/PlatTypes.h"
#include "net/Hall/HallRealm.h"

struct PlatThread;

struct HallGameHostOptions {
  u32 bindAddress = 0;  // network order; the realm's game address when 0
  u16 port = 0;         // 0: a free port
  std::string dataDir;  // the game's data folder
};

class HallGameHost {
 public:
  explicit HallGameHost(HallRealmShared* shared) : m_shared(shared) {}
  ~HallGameHost();
  HallGameHost(const HallGameHost&) = delete;
  HallGameHost& operator=(const HallGameHost&) = delete;

  // Loads the game's tables, listens and starts serving; false with a reason.
  bool Start(const HallGameHostOptions& options, std::string* error);
  u16 Port() const { return m_port; }
  // Every game ended, each player saved first.
  void Stop();

  // The game server's id of a new game for the realm game, 0 when none.
  u16 OpenGame(const HallGame& game);
  // Characters whose image went back to the store, for tests.
  u32 SavedCount() const { return m_saved.load(); }

 private:
  struct Wanted {
    u32 clientId;
    u32 token;
    u32 accountId;
    std::string name;
  };
  static void Loop(void* self);
  void ServeWanted();
  friend struct HallGameHostSlots;

  HallRealmShared* m_shared;
  HallGameHostOptions m_options;
  u16 m_port = 0;
  PlatThread* m_thread = nullptr;
  std::atomic<bool> m_stop{false};
  std::atomic<u32> m_saved{0};
  void* m_table = nullptr;  // the game table
  std::mutex m_serverLock;  // held while the server's tables are worked on
  std::deque<Wanted> m_wanted;
  u32 m_nextClientToken = 1;
};
