// The local service's realm server: the realm requests over the two-byte
// framed connection, answered from the account store. A session is the
// state of one client and knows nothing of sockets, so the server loop, the
// tests and the fuzzer feed it bytes alike. Every frame that is malformed,
// of an unknown id, carries a bad ticket or names something outside the
// store is dropped with one log line naming the peer; the tenth closes the
// connection.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "net/Hall/HallStore.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp.h"

struct PlatPoller;
struct PlatThread;

inline constexpr u32 HALL_FRAME_MAX = 8291;
inline constexpr u32 HALL_STRIKES = 10;
inline constexpr u32 HALL_MAX_CLIENTS = 64;
inline constexpr u32 HALL_ACCOUNT_CHARACTERS = 8;
// What one client may leave unread before it is closed.
inline constexpr u32 HALL_OUTPUT_MAX = 256 * 1024;

// Statuses of this service.
enum : u32 {
  HALL_OK = 0,
  HALL_BAD_TICKET = 2,
  HALL_NAME_TAKEN = 20,
  HALL_BAD_NAME = 21,
  HALL_ACCOUNT_FULL = 22,
  HALL_GAME_EXISTS = 31,
  HALL_GAME_BAD_NAME = 32,
  HALL_NO_GAME = 41,
  HALL_GAME_PASSWORD = 42,
  HALL_GAME_FULL = 43,
  HALL_GAME_NOT_HOSTED = 44,  // the game host could not open it
  HALL_NO_CHARACTER = 70,
  HALL_WRONG_REALM = 71,
  HALL_CHARACTER_IN_USE = 123,
};

// A request answered otherwise than the service would ("--replies FILE"):
// one line "ID status N", "ID drop", "ID silent" or "ID hex BYTES", ID the
// request id in hex. '#' starts a comment.
struct HallReplyRule {
  enum Kind { kStatus, kDrop, kSilent, kHex } kind = kStatus;
  u32 status = 0;
  std::vector<u8> bytes;
};
using HallReplyRules = std::map<u8, HallReplyRule>;
// False with the line that is wrong.
bool HallParseReplyRules(const std::string& text, HallReplyRules* out, std::string* error);

struct HallGame {
  std::string name, password, description;
  u32 token = 0;
  u32 value = 0;
  u8 level = 0, levelDifference = 0, maximumPlayers = 8;
  u64 createdMs = 0;
  std::vector<std::string> players;  // characters that hold a join
  u32 creatorAccount = 0;
  u16 serverGameId = 0;  // the game host's game, 0 without a host
};

class HallRealmSession;

struct HallQueuedCreation {
  HallRealmSession* session;
  u16 requestId;
  HallGame game;
};

// What every session of one service shares.
struct HallRealmShared {
  HallStore* store = nullptr;
  u8 secret[32] = {};
  std::string realm = "Local";  // the realm whose games it opens on a game host
  // Every realm whose characters it serves; `realm` alone when empty.
  std::vector<std::string> realms;
  u32 gameAddress = 0;  // network order: the join reply's address
  u32 maxGames = 16;    // creations past it wait in the queue
  HallReplyRules rules;
  // The realm's messages {index, text} in the order sent; none: a welcome.
  std::vector<std::pair<u32, std::string>> messages;
  std::function<void(const std::string&)> log;
  std::function<u32()> now;  // Unix seconds; the wall clock when unset
  // Hears every frame a client sends, before it is answered (tests).
  std::function<void(const u8* message, u32 length)> onRequest;
  // Games by their name folded to lower case, and the creations waiting.
  std::map<std::string, HallGame> games;
  std::vector<HallQueuedCreation> queue;
  std::map<std::string, u32> inUse;  // "account/character" logged on
  u32 nextToken = 1;
  // The game host's game for a new realm game: its id, 0 when it cannot.
  // With a host a game's token carries that id in its low 16 bits.
  std::function<u16(const HallGame&)> openGame;

  void Log(const std::string& line) const;
  // The game whose token and hash the account's join presents, or null.
  const HallGame* GameOfJoin(u32 token, u32 hash, u32 accountId) const;
  u32 JoinHash(u32 token, u32 accountId) const;
  // A game opened under a fresh token; the token.
  u32 MakeGame(HallGame game);
  // A game over: waiting creations take its place.
  void EndGame(const std::string& name);
  void CancelCreations(const HallRealmSession* session);

  // Each join reply grants its account one join of the game (any thread).
  void Grant(u32 token, u32 accountId);
  bool TakeGrant(u32 token, u32 accountId);
  // The grant a game client's join presents: the game host's id of the game
  // and the reply's hash, the only proof the client carries (any thread).
  enum class JoinFound { kGranted, kUsed, kOtherGame, kNone };
  JoinFound FindJoin(u16 serverGameId, u32 hash, u32* token, u32* accountId);
  // A game the game host closed (its thread); the realm ends it on its own.
  void GameClosed(u16 serverGameId);
  void EndClosedGames();

 private:
  std::mutex m_grantLock;
  // Joins left per {token, account}; a used-up grant stays at 0 until its
  // game ends, so a second join with it is told apart from a forged one.
  std::map<std::pair<u32, u32>, u32> m_grants;
  std::vector<u16> m_closed;
};

class HallRealmSession {
 public:
  HallRealmSession(HallRealmShared* shared, std::string peer);
  ~HallRealmSession();
  HallRealmSession(const HallRealmSession&) = delete;
  HallRealmSession& operator=(const HallRealmSession&) = delete;

  // Takes bytes from the client; replies are added to *out. False once the
  // connection must close (the reason was logged).
  bool Feed(const u8* bytes, u32 length, std::vector<u8>* out);
  // Replies that became due outside a request (a queued creation made).
  void TakeLater(std::vector<u8>* out);
  u32 Strikes() const { return m_strikes; }
  u32 Account() const { return m_account; }
  const std::string& Peer() const { return m_peer; }
  // Called by the shared queue when this session's waiting creation is made.
  void CreationMade(u16 requestId, u32 token, u32 status);

 private:
  bool Frame(const u8* message, u32 length, std::vector<u8>* out);
  bool Strike(const u8* message, u32 length, const char* why);
  bool Request(const u8* message, u32 length, std::vector<u8>* out);
  void Startup(const u8* message, u32 length, std::vector<u8>* out);
  void ReleaseCharacter();
  void Reply(std::vector<u8>* out, const std::vector<u8>& message);

  HallRealmShared* m_shared;
  std::string m_peer;
  std::vector<u8> m_held;
  bool m_hello = false;
  bool m_closing = false;
  u32 m_strikes = 0;
  u32 m_account = 0;
  std::string m_accountName;
  std::string m_realm;  // as the service spells it
  std::string m_character;
  std::vector<u8> m_later;
};

// One line of a realm ladder, as the ladder reply carries it: flags bits 0-3
// class, bit 4 dead, bit 5 hardcore, bit 6 expansion, bits 8-12 progress,
// bits 16-23 level.
struct HallLadderEntry {
  std::string name;
  u32 flags = 0;
  u64 experience = 0;
};
inline constexpr u32 HALL_LADDER_PAGE = 16, HALL_LADDER_NAME_BYTES = 16;
// Whether a byte names a ladder: classic hardcore 0-7, classic softcore 9-16,
// expansion hardcore 19-26, expansion softcore 27-34 (0 the overall ladder of
// each range, 1-7 a class).
bool HallLadderCategoryValid(u32 category);
// The category's ranking of the realm's characters, highest experience first
// (then level, then name): 1000 lines at most for the overall ladder, 200
// for a class.
std::vector<HallLadderEntry> HallLadder(HallStore& store, const std::string& realm, u32 category);

// The realm's messages of STATEDIR/realm-messages.txt: "INDEX TEXT" lines,
// '#' a comment; false with the line that is wrong. A missing file is none.
bool HallLoadRealmMessages(const std::string& stateDir, std::vector<std::pair<u32, std::string>>* out,
                           std::string* error);

// What a realm client starts with for this service on 127.0.0.1:port.
McpConnectParams HallConnectParams(const HallTicket& ticket, u16 port, const std::string& realm = "Local");

struct HallRealmOptions {
  u32 bindAddress = 0;  // network order; 127.0.0.1 when 0
  u16 port = 0;         // 0: a free port
  u32 maxClients = HALL_MAX_CLIENTS;
};

// The listening loop over the sessions, in a thread of its own.
class HallRealmServer {
 public:
  explicit HallRealmServer(HallRealmShared* shared) : m_shared(shared) {}
  ~HallRealmServer();
  HallRealmServer(const HallRealmServer&) = delete;
  HallRealmServer& operator=(const HallRealmServer&) = delete;
  // Listens and starts serving; false with a reason. Only 127.0.0.0/8 binds.
  bool Start(const HallRealmOptions& options, std::string* error);
  u16 Port() const { return m_port; }
  void Stop();

 private:
  static void Loop(void* self);
  HallRealmShared* m_shared;
  HallRealmOptions m_options;
  int m_listener = -1;
  u16 m_port = 0;
  PlatPoller* m_poller = nullptr;
  PlatThread* m_thread = nullptr;
  std::atomic<bool> m_stop{false};
};
