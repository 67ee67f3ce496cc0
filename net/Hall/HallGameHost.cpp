/*
 * Hosts realm games by running the process's game server on one thread and answering its callbacks
 * from the realm's shared state and store. Start builds the server's tables, listens, installs the
 * callback table and publishes openGame; Loop then pumps the server every few milliseconds with
 * m_serverLock held. A join is judged by JoinCheck against the realm's grant, while
 * CharacterWanted only queues a request that ServeWanted answers with the stored image in chunks.
 * Saves come back through SaveCharacter. The callbacks get no host pointer, so they find the host
 * through gSelf, which stays set until Stop has torn the server down.
 */
#include "net/Hall/HallGameHost.h"

#include <cstring>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"
#include "Platform/PlatThread.h"
#include "Tessel/KStr.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Host.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"

namespace {

// Also the guard against a second host: Start refuses while it is set, and a failed listen clears
// it so that Start can be tried again.
HallGameHost* gSelf = nullptr;
// The host hands a stored image over in chunks of this size.
constexpr u32 kChunk = 1024;
// The result a refused image is answered with (anything but success).
constexpr u32 kImageRefused = 2;

// Why a stored image cannot be a character's, or null.
const char* ImageProblem(const std::vector<u8>& image, const char* name) {
  // This test has to stay first, because the header is read straight from the front of the image.
  if (image.size() < SAVE_HEADER_BYTES) return "it is shorter than its header";
  if (image.size() >= CLIENT_UPLOAD_LIMIT) return "it is longer than an image";
  SaveHeader h;
  SaveHeaderRead(image.data(), &h);
  if (h.dwMagic != SAVE_MAGIC) return "it is no save image";
  // The field must equal the real length, so an image of 900 bytes whose header says 1000 is
  // refused as cut short before its checksum is taken.
  if (h.dwSize != image.size()) return "its size field does not match";
  if (PlrSaveChecksum(image.data(), static_cast<u32>(image.size())) != h.dwChecksum) return "its checksum does not match";
  if (KStrCompareNoCase(h.szName, name, CLIENT_NAME_SIZE) != 0) return "it names another character";
  return nullptr;
}

// The experience an image's stats hold (stat 13), 0 when it has none.
u64 ImageExperience(const std::vector<u8>& image) {
  // The stats follow the header and three sections of fixed size. An image that ends at or before
  // this offset has none, and the early return keeps the subtraction below from wrapping.
  constexpr u32 kStatsAt = SAVE_HEADER_BYTES + SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION + SAVE_INTRO_SECTION;
  if (image.size() <= kStatsAt) return 0;
  SaveHeader h;
  SaveHeaderRead(image.data(), &h);
  u64 experience = 0;
  PlrSaveReadStats(
      image.data() + kStatsAt, static_cast<u32>(image.size() - kStatsAt), h.dwVersion,
      [](void* context, i32 stat, i32, i32 value) {
        // The value is signed but experience is not: going through u32 widens a stored -1 to
        // 4294967295 and not to the largest u64.
        if (stat == 13) *static_cast<u64*>(context) = static_cast<u32>(value);
      },
      &experience, nullptr);
  return experience;
}

}  // namespace

// The outside host's slots, each on the game server's thread.
struct HallGameHostSlots {
  static void Log(const std::string& line) { gSelf->m_shared->Log(line); }

  // The join carries the game's id and, in its token field, the hash of the
  // realm's join reply; the grant that hash was made for names the account.
  static u32 JoinCheck(const char* name, u32 hash, u16 gameId, char* account, u32* clientToken, u32*, u32*, u32*,
                       u32*) {
    HallGameHost* h = gSelf;
    if (!h) return 0;
    const std::string who =
        std::string("game join of ") + name + " to game " + std::to_string(gameId) + " with hash " + std::to_string(hash);
    // Logs the reason and yields 0, the answer that turns a join down; 1 admits it.
    auto refuse = [&](const std::string& why) {
      Log(who + ": " + why + ", refused");
      return 0u;
    };
    u32 token = 0, accountId = 0;
    switch (h->m_shared->FindJoin(gameId, hash, &token, &accountId)) {
      case HallRealmShared::JoinFound::kGranted: break;
      case HallRealmShared::JoinFound::kUsed:
        return refuse("the join was used already (a join through the realm gives a new one)");
      case HallRealmShared::JoinFound::kOtherGame: return refuse("the hash is of another game's join");
      case HallRealmShared::JoinFound::kNone: return refuse("the realm handed out no join of this game with that hash");
    }
    HallStore* store = h->m_shared->store;
    HallAccount found;
    if (!store->FindAccountById(accountId, &found)) return refuse("the join's account is gone");
    std::vector<u8> image;
    // The account comes from the grant and not from the client, so the name sent with the join can
    // only pick among that account's own characters.
    if (!store->LoadCharacter(h->m_shared->realm, found.id, name, &image))
      return refuse("account " + found.name + " has no character " + name + " in realm " + h->m_shared->realm);
    // Taken last, once the account and character are known to exist, so a join that fails on
    // either does not use up its grant. A grant that is gone by now is answered like a used one.
    if (!h->m_shared->TakeGrant(token, found.id))
      return refuse("the join was used already (a join through the realm gives a new one)");
    // account is a bare pointer here, so the limit is taken from the field of SrvHostJoin; the
    // caller's buffer must be at least that large.
    KStrCopy(account, found.name.c_str(), sizeof(SrvHostJoin{}.szAccount));
    *clientToken = h->m_nextClientToken++;
    Log("game " + std::to_string(gameId) + ": " + found.name + "/" + name + " admitted");
    return 1;
  }

  // Only queues the request. The store is read and the image sent by ServeWanted, outside this
  // callback; dwHostToken is kept so that the answer can carry it back. The name is copied because
  // the entry outlives the call. An unknown account queues nothing.
  static void CharacterWanted(const ClientRecord* client, const char* name, u32 clientId, const char* account) {
    HallGameHost* h = gSelf;
    HallAccount a;
    if (!h || !h->m_shared->store->FindAccount(account, &a)) return;
    h->m_wanted.push_back({clientId, client->dwHostToken, a.id, name});
  }

  static void SaveCharacter(const ClientRecord* client, const char* account, u32, u32, const u8* prefixed, u32 length) {
    HallGameHost* h = gSelf;
    if (!h || length < 2) return;
    HallAccount a;
    const std::string name = client->szName;
    if (!h->m_shared->store->FindAccount(account, &a)) {
      Log("the save of " + name + " names no account " + account + "; nothing is kept");
      return;
    }
    std::string error;
    // The first two bytes are a prefix and not part of the image: a length of 1026 stores 1024
    // bytes.
    const std::vector<u8> image(prefixed + 2, prefixed + length);
    if (!h->m_shared->store->SaveCharacter(h->m_shared->realm, a.id, name, image, &error)) {
      Log("the save of " + a.name + "/" + name + " failed: " + error);
      return;
    }
    // The realm's ladders rank by what the character has earned.
    if (!h->m_shared->store->SetExperience(h->m_shared->realm, a.id, name, ImageExperience(image), &error))
      Log("the experience of " + a.name + "/" + name + " was not kept: " + error);
    // Counts stored images, so a failure to keep the experience above does not hold it back.
    h->m_saved.fetch_add(1);
  }

  static void GameClosed(u16 gameId, u32, u32, u32) {
    if (gSelf) gSelf->m_shared->GameClosed(gameId);
  }

  static void PlayerEntered(u16 gameId, const char* name, u8, i32 level) {
    Log(std::string("game ") + std::to_string(gameId) + ": " + name + " entered at level " + std::to_string(level));
  }

  static void ServerLog(u32, const char* line) {
    if (gSelf) Log(std::string("game server: ") + line);
  }

  // Built on the first call and kept for the life of the process, so the pointer given to the
  // server stays valid. Slots not assigned here stay zero.
  static const OutsideHostInterface* Table() {
    static const OutsideHostInterface table = [] {
      OutsideHostInterface t{};
      t.pfnGameClosed = GameClosed;
      t.pfnCharacterWanted = CharacterWanted;
      t.pfnPlayerEntered = PlayerEntered;
      t.pfnJoinCheck = JoinCheck;
      t.pfnSaveCharacter = SaveCharacter;
      return t;
    }();
    return &table;
  }
};

HallGameHost::~HallGameHost() { Stop(); }

bool HallGameHost::Start(const HallGameHostOptions& options, std::string* error) {
  if (gSelf) return *error = "a game host runs already", false;
  m_options = options;
  u32 bind = options.bindAddress ? options.bindAddress : m_shared->gameAddress;
  if ((bind & 0xFF) != 127) return *error = "the game host binds only to 127.0.0.0/8", false;
  gSelf = this;
  GameTable* table = SrvNewGameTable();
  m_table = table;
  SrvSetGameTable(table, table);
  QSSetListenAddress(bind);
  if (!NetServerInit(NET_MODE_SOCKETS, 0, options.port) || NetServerGetPort() == 0) {
    // Undoes every step so far, gSelf included, since Stop does nothing when no thread was
    // started.
    NetServerStop();
    SrvDeleteGameTable(table);
    m_table = nullptr;
    gSelf = nullptr;
    return *error = "the game host cannot listen on port " + std::to_string(options.port), false;
  }
  // Read back from the server because options.port may be 0, which asks for a free port.
  m_port = NetServerGetPort();
  // Every peer comes from loopback: a ban would turn away the next good one.
  // A refused peer is closed all the same.
  NetServerSetBanning(0);
  NetServerSetMaxConnectionsPerAddress(-1);
  SrvInit();
  SrvApplyStartSettings(0, 0);
  SrvSetLogSink(HallGameHostSlots::ServerLog);
  SrvSetOutsideHost(HallGameHostSlots::Table());
  // Captures this, so Stop must clear it before the host goes away.
  m_shared->openGame = [this](const HallGame& game) { return OpenGame(game); };
  // Reset before the thread starts; left true by an earlier Stop, it would end Loop at once.
  m_stop = false;
  m_thread = PlatThreadStart(Loop, this, "HallGames");
  return true;
}

u16 HallGameHost::OpenGame(const HallGame& game) {
  // Makes a caller on another thread wait until Loop's current turn is over, so a game is not
  // created in the middle of a pump or update.
  std::lock_guard<std::mutex> hold(m_serverLock);
  u16 id = 0;
  // The realm's level word is the game's flag word; bit 2 makes it a game.
  if (!SrvCreateGameForHost(game.name.c_str(), game.password.c_str(), game.description.c_str(), game.value | 0x4, 0,
                            0, 0, &id))
    return 0;
  return id;
}

void HallGameHost::ServeWanted() {
  while (!m_wanted.empty()) {
    // Copied and popped before the server is called, so the entry stays valid whatever the calls
    // below add to the queue.
    const Wanted w = m_wanted.front();
    m_wanted.pop_front();
    std::vector<u8> image;
    const char* problem = m_shared->store->LoadCharacter(m_shared->realm, w.accountId, w.name, &image)
                              ? ImageProblem(image, w.name.c_str())
                              : "it is gone from the store";
    if (problem) {
      m_shared->Log("the stored image of " + w.name + " fails its header check (" + problem +
                    "); the join is refused and the stored character is kept");
      // A refusal still needs an answer: one dummy byte at offset 0 of a total of 1, with a result
      // other than success.
      const u8 none = 0;
      SrvRecvDatabaseCharacter(w.clientId, &none, 0, 1, 1, kImageRefused, 0, 0, w.token);
      continue;
    }
    const u32 total = static_cast<u32>(image.size());
    // An image of 2500 bytes goes out as 1024, 1024 and 452 bytes at offsets 0, 1024 and 2048. A
    // return of 0 drops the rest of this image and moves on to the next request.
    for (u32 at = 0; at < total;) {
      const u32 n = total - at < kChunk ? total - at : kChunk;
      if (SrvRecvDatabaseCharacter(w.clientId, image.data() + at, at, n, total, SRV_CSDATA_SUCCESS, 0, 0, w.token) ==
          0)
        break;
      at += n;
    }
  }
}

void HallGameHost::Loop(void* self) {
  HallGameHost& h = *static_cast<HallGameHost*>(self);
  while (!h.m_stop) {
    {
      // The pump comes before ServeWanted so that a character asked for during it is delivered in
      // the same turn.
      std::lock_guard<std::mutex> hold(h.m_serverLock);
      SrvPumpNetMessages();
      h.ServeWanted();
      SrvUpdateAllGames(1);
      SrvFlushAndCloseGames(0, 0);
    }
    // Sleeps with the lock released, which is what lets OpenGame in between turns.
    PlatSleep(5);
  }
}

void HallGameHost::Stop() {
  // Covers a second Stop, the destructor after Stop and a Start that failed.
  if (!m_thread) return;
  m_stop = true;
  // Joined before the lock is taken below: Loop needs that lock to finish its turn.
  PlatThreadJoin(m_thread);
  m_thread = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_serverLock);
    // Each player is saved to the store on its way out.
    SrvShutdownAllGames();
    SrvFlushAndCloseGames(0, 1);
    // Removed only after the flush, because the last saves reach the store through the
    // SaveCharacter slot.
    SrvSetOutsideHost(nullptr);
    SrvSetLogSink(nullptr);
    SrvStop();
    SrvClearPendingCloses();
    NetServerStop();
  }
  m_shared->openGame = nullptr;
  SrvDeleteGameTable(static_cast<GameTable*>(m_table));
  m_table = nullptr;
  // Cleared last, since the callbacks and the log reach the host through it during the shutdown
  // above.
  gSelf = nullptr;
}
