/*
 * Serves the realm protocol on a loopback port: a logon by ticket, then characters, games, realm
 * messages and ladders. HallRealmServer's loop runs in one thread and hands received bytes to a
 * client's HallRealmSession, whose Feed cuts them into frames for Frame and then Request. Replies
 * gather in the client's output buffer, and those caused by another client's turn wait in m_later.
 * HallRealmShared holds what the sessions have in common: running games, the queue of creations,
 * characters in use and join grants. Only the grants and the list of closed games are under a
 * lock, so games and queue belong to the loop's thread.
 */
#include "net/Hall/HallRealm.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "Platform/PlatError.h"
#include "Platform/PlatPoll.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "net/Hall/HallTicket.h"

namespace {

// Reads the fields of one request without ever passing its end.
struct Reader {
  // The message with its id byte at p[0]. The pointer is borrowed, so the message must outlive the
  // reader.
  const u8* p;
  u32 n;
  // Reading starts behind the id byte. The message must hold at least that byte, or n - at would
  // wrap round; Frame turns empty messages away before a reader is made.
  u32 at = 1;
  // Once a read fails this stays false and later reads give 0, null or empty text. A handler can
  // therefore read its fields in a row and test Whole() once, before it acts on them.
  bool ok = true;
  // Reads size bytes, at most 4, lowest byte first: 34 12 read as two bytes gives 0x1234. The
  // bounds test subtracts from n instead of adding to at, so a large size cannot overflow it.
  u32 Take(u32 size) {
    if (!ok || n - at < size) {
      ok = false;
      return 0;
    }
    u32 v = 0;
    for (u32 i = 0; i < size; ++i) v |= static_cast<u32>(p[at + i]) << (8 * i);
    at += size;
    return v;
  }
  u8 U8() { return static_cast<u8>(Take(1)); }
  u16 U16() { return static_cast<u16>(Take(2)); }
  u32 U32() { return Take(4); }
  // Returns a pointer into the message itself, or null when fewer than size bytes are left. Test
  // Whole() before following it.
  const u8* Bytes(u32 size) {
    if (!ok || n - at < size) {
      ok = false;
      return nullptr;
    }
    at += size;
    return p + at - size;
  }
  std::string Text() {
    if (!ok) return {};
    // The terminator must lie inside the message, since the string constructor below reads up to
    // the first zero. A text without one fails the whole message instead of running past its end.
    const void* end = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
    if (!end) {
      ok = false;
      return {};
    }
    std::string t(reinterpret_cast<const char*>(p + at));
    at = static_cast<u32>(static_cast<const u8*>(end) - p) + 1;
    return t;
  }
  // Every field read and nothing left over.
  bool Whole() const { return ok && at == n; }
};

// Builds one message, id first, with numbers lowest byte first: Put(0x1234, 2) appends 34 12. Put
// drops the bits above size bytes without a word. The length prefix is not part of it; Reply adds
// that.
struct Writer {
  std::vector<u8> bytes;
  explicit Writer(u8 id) { bytes.push_back(id); }
  Writer& Put(u32 v, u32 size) {
    for (u32 i = 0; i < size; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  Writer& Text(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
    return *this;
  }
  Writer& Raw(const u8* b, u32 size) {
    bytes.insert(bytes.end(), b, b + size);
    return *this;
  }
};

// Folds names for comparison and for the keys of games and inUse. The cast matters: std::tolower
// is undefined for the negative values a signed char gives bytes above 127.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A name that could reach outside the store: a path, not a name.
bool NamesAPath(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name.find("..") != std::string::npos;
}

// Allows 1 to 15 bytes without control characters. Comparing as unsigned lets bytes from 128 up
// pass; as signed chars they would count as below 32.
bool ValidGameName(const std::string& name) {
  if (name.empty() || name.size() > 15) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// The list's portrait of a save image: look, class, level and flags.
std::vector<u8> PortraitOf(const std::vector<u8>& image) {
  // The portrait travels as zero-terminated text behind the name, so fields that may be 0 are
  // changed to something else: 255 for an empty component or colour, class plus one, level at
  // least 1. Bytes not set below stay 255.
  std::vector<u8> p(33, 255);
  // Stores 14 bits as two 7-bit halves, low half first, with the top bit set so that neither byte
  // is 0. For 0x101 the halves are 1 and 2, written as 0x81 0x82.
  auto pair = [&](u32 at, u32 v) {
    p[at] = static_cast<u8>((v & 0x7F) | 0x80);
    p[at + 1] = static_cast<u8>(((v >> 7) & 0x7F) | 0x80);
  };
  pair(0, 0x101);
  // An image too short for a header, also the empty one of a save that did not load, still gives a
  // full portrait: new-character components, class byte 1, level 1 and no flags.
  const bool whole = image.size() >= SAVE_HEADER_BYTES;
  const u8* components = whole && image[SAVE_AT_APPEARANCE] ? image.data() + SAVE_AT_APPEARANCE : SAVE_NEW_COMPONENTS;
  for (u32 i = 0; i < 11; ++i) {
    p[2 + i] = components[i] ? components[i] : 255;
    p[14 + i] = whole && image[SAVE_AT_COLOURS + i] ? image[SAVE_AT_COLOURS + i] : 255;
  }
  p[13] = static_cast<u8>((whole ? image[SAVE_AT_CLASS] : 0) + 1);
  p[25] = whole && image[SAVE_AT_LEVEL] ? image[SAVE_AT_LEVEL] : 1;
  // The mask keeps the 14 low flag bits, which is what a pair can carry.
  pair(26, whole ? KLoad32(image.data() + SAVE_AT_CHAR_FLAGS) & 0x3FFF : 0);
  pair(28, 0);
  p.push_back(0);  // no tag
  return p;
}

// A ladder page as one table reply: a record {first, count, name size} and
// its entries.
std::vector<u8> LadderPage(u32 category, u32 first, const std::vector<HallLadderEntry>& ladder) {
  // Clamps the page to the ladder. With 25 entries and, say, 10 to a page, first 20 gives end 25
  // and count 5; a first beyond the ladder gives count 0 and no entries.
  const u32 end = std::min<u32>(static_cast<u32>(ladder.size()), first + HALL_LADDER_PAGE);
  const u32 count = end > first ? end - first : 0;
  // Counts the 12 bytes of the record (first, count, name size) and the entries, 12 bytes of
  // numbers and a fixed name field apiece. It must be changed together with the Put calls below.
  // The category, the sizes and the zero ahead of the record are not counted.
  const u32 total = 12 + count * (12 + HALL_LADDER_NAME_BYTES);
  Writer w(0x11);
  w.Put(category, 1).Put(total, 2).Put(total, 2).Put(0, 2).Put(first, 4).Put(count, 4).Put(HALL_LADDER_NAME_BYTES, 4);
  for (u32 i = first; i < end; ++i) {
    const HallLadderEntry& e = ladder[i];
    w.Put(static_cast<u32>(e.experience), 4).Put(static_cast<u32>(e.experience >> 32), 4).Put(e.flags, 4);
    u8 name[HALL_LADDER_NAME_BYTES] = {};
    // Copies at most one byte less than the field, so a long name is cut and the zeroed buffer
    // still ends it.
    std::memcpy(name, e.name.data(), std::min<std::size_t>(e.name.size(), HALL_LADDER_NAME_BYTES - 1));
    w.Raw(name, HALL_LADDER_NAME_BYTES);
  }
  return w.bytes;
}

}  // namespace

// ------------------------------------------------------------------ ladder

bool HallLadderCategoryValid(u32 category) {
  return category <= 7 || (category >= 9 && category <= 16) || (category >= 19 && category <= 34);
}

// Builds a ladder afresh from the realm's stored characters at each call; nothing is cached, so a
// saved change shows in the next request. An unknown category gives an empty ladder.
std::vector<HallLadderEntry> HallLadder(HallStore& store, const std::string& realm, u32 category) {
  std::vector<HallLadderEntry> out;
  if (!HallLadderCategoryValid(category)) return out;
  // Categories come in four blocks of eight: 0-7 hardcore, 9-16 not hardcore, 19-26 expansion
  // hardcore, 27-34 expansion not hardcore. The first of a block takes every class and the next
  // seven one class each. Category 21 has base 19 and tab 2, so it lists class 1 of the
  // expansion's hardcore characters.
  const bool expansion = category >= 19, hardcore = category <= 7 || (category >= 19 && category <= 26);
  const u32 base = category <= 7 ? 0 : category <= 16 ? 9 : category <= 26 ? 19 : 27;
  const u32 tab = category - base;
  for (const HallStore::RealmCharacter& c : store.ListRealmCharacters(realm)) {
    // The flags, class and level are read at fixed offsets below, so an image shorter than the
    // header is left out.
    if (c.image.size() < SAVE_HEADER_BYTES) continue;
    const u32 charFlags = KLoad32(c.image.data() + SAVE_AT_CHAR_FLAGS);
    const u32 nClass = c.image[SAVE_AT_CLASS];
    if (((charFlags & SAVE_CHAR_EXPANSION) != 0) != expansion || ((charFlags & SAVE_CHAR_HARDCORE) != 0) != hardcore)
      continue;
    if (nClass > 6 || (tab && nClass != tab - 1)) continue;
    HallLadderEntry e;
    e.name = c.name;
    e.experience = c.experience;
    // Packs the entry's flags: class in the low bits, died in bit 4, hardcore in bit 5, expansion
    // in bit 6, bits 8-12 as in the save, and the level from bit 16. Level 30 adds 0x1E0000, which
    // the sort below takes out again.
    e.flags = nClass | (charFlags & SAVE_CHAR_DIED ? 1u << 4 : 0) | (hardcore ? 1u << 5 : 0) | (expansion ? 1u << 6 : 0) |
              (charFlags & 0x1F00) | static_cast<u32>(c.image[SAVE_AT_LEVEL]) << 16;
    out.push_back(std::move(e));
  }
  // Highest experience first, then highest level, then name without regard to case, so that
  // characters level on both numbers keep a fixed order from one page request to the next.
  std::sort(out.begin(), out.end(), [](const HallLadderEntry& a, const HallLadderEntry& b) {
    if (a.experience != b.experience) return a.experience > b.experience;
    if ((a.flags >> 16 & 0xFF) != (b.flags >> 16 & 0xFF)) return (a.flags >> 16 & 0xFF) > (b.flags >> 16 & 0xFF);
    return Lower(a.name) < Lower(b.name);
  });
  // Cut after sorting, so the best stay: 1000 on a ladder of all classes, 200 on a class ladder.
  const std::size_t limit = tab ? 200 : 1000;
  if (out.size() > limit) out.resize(limit);
  return out;
}

// ------------------------------------------------------------------ rules

bool HallParseReplyRules(const std::string& text, HallReplyRules* out, std::string* error) {
  // Reads one rule per line, "ID ACTION", with # starting a comment and blank lines skipped. A
  // later line for the same id replaces the earlier one. At the first bad line it stops with the
  // reason in *error, and *out keeps the rules read before it.
  std::istringstream lines(text);
  std::string line;
  u32 number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string id, what;
    if (!(words >> id)) continue;
    auto bad = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    char* end = nullptr;
    const unsigned long value = std::strtoul(id.c_str(), &end, 16);
    // strtoul takes a sign, but "-1" becomes a huge value and fails the range test. "0x" fails
    // too, since parsing stops at the x.
    if (*end || id.size() > 2 || value > 0xFF) return bad("the request id is one or two hex digits");
    if (!(words >> what)) return bad("no action");
    HallReplyRule rule;
    if (what == "status") {
      long long status = 0;
      std::string n;
      if (!(words >> n) || n.empty()) return bad("status takes a number");
      // Base 0 lets the number be written in decimal, in hex as 0x10, or in octal with a leading
      // 0, so 010 means 8. This branch sets no kind and relies on the rule's default being the
      // status kind.
      status = std::strtoll(n.c_str(), &end, 0);
      if (*end || status < 0 || status > 0xFFFFFFFFll) return bad("status takes a number");
      rule.status = static_cast<u32>(status);
    } else if (what == "drop") {
      rule.kind = HallReplyRule::kDrop;
    } else if (what == "silent") {
      rule.kind = HallReplyRule::kSilent;
    } else if (what == "hex") {
      rule.kind = HallReplyRule::kHex;
      // The words are joined before pairing, so spaces may fall anywhere: "1 20 0" reads as the
      // bytes 12 00. The limit leaves room for the two length bytes Reply puts in front.
      std::string hex, part;
      while (words >> part) hex += part;
      if (hex.empty() || hex.size() % 2 || hex.size() / 2 > HALL_FRAME_MAX - 2) return bad("hex takes 1 to 8289 bytes");
      for (size_t i = 0; i < hex.size(); i += 2) {
        const std::string two = hex.substr(i, 2);
        const unsigned long b = std::strtoul(two.c_str(), &end, 16);
        // Testing the first character as well keeps out pairs such as "+5", which strtoul would
        // read as a number.
        if (*end || !std::isxdigit(static_cast<unsigned char>(two[0]))) return bad("not hex: " + two);
        rule.bytes.push_back(static_cast<u8>(b));
      }
    } else {
      return bad("unknown action " + what);
    }
    std::string extra;
    // The hex branch has used up the line by now; this catches words left behind the other
    // actions.
    if (words >> extra) return bad("more than one action");
    (*out)[static_cast<u8>(value)] = rule;
  }
  return true;
}

// ------------------------------------------------------------------ shared

bool HallLoadRealmMessages(const std::string& stateDir, std::vector<std::pair<u32, std::string>>* out,
                           std::string* error) {
  // A missing file is no error and leaves the list empty, in which case the session sends its own
  // welcome. After a bad line *out holds the messages read before it.
  out->clear();
  std::ifstream in(stateDir + "/realm-messages.txt", std::ios::binary);
  if (!in) return true;
  std::string line;
  for (u32 number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    u32 index = 0;
    // Wants an index of one to three digits, one space and at least one byte of text: "12 Hello"
    // gives index 12 and "Hello". Three digits at most also keep the sum below from overflowing
    // before the test against 255.
    bool ok = space != std::string::npos && space > 0 && space <= 3 && space + 1 < line.size();
    for (std::size_t i = 0; ok && i < space; ++i) {
      ok = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
      index = index * 10 + static_cast<u32>(line[i] - '0');
    }
    // The index travels in one byte; the lobby keeps 511 bytes of text.
    if (!ok || index > 255 || line.size() - space - 1 > 511) {
      *error = "realm-messages.txt line " + std::to_string(number) + ": not \"INDEX TEXT\" (index 0-255)";
      return false;
    }
    out->emplace_back(index, line.substr(space + 1));
  }
  return true;
}

// Fills the parameters with which a client reaches the realm server: the ticket's two blocks,
// which Startup reads back from the logon, and port on 127.0.0.1. A realm name too long for its
// field is cut by snprintf and still terminated.
McpConnectParams HallConnectParams(const HallTicket& ticket, u16 port, const std::string& realm) {
  McpConnectParams p{};
  std::memcpy(p.logon1, ticket.block1, sizeof(p.logon1));
  std::memcpy(p.logon2, ticket.block2, sizeof(p.logon2));
  PlatSocketParseDotted("127.0.0.1", &p.address);
  p.port = port;
  std::snprintf(p.name, sizeof(p.name), "%s", realm.c_str());
  return p;
}

// Without a log callback the lines go to stderr.
void HallRealmShared::Log(const std::string& line) const {
  if (log) {
    log(line);
  } else {
    std::fprintf(stderr, "vqhall: %s\n", line.c_str());
  }
}

// Binds a game's token to one account: the first four bytes of an HMAC-SHA1 over both numbers,
// keyed with the service's secret. It can be worked out again at any time, so GameOfJoin and
// FindJoin compare hashes and none is stored. Changing the byte layout or the secret makes hashes
// already handed out fail.
u32 HallRealmShared::JoinHash(u32 token, u32 accountId) const {
  u8 data[8];
  KStore32(data, token);
  KStore32(data + 4, accountId);
  u8 mac[20];
  HallHmacSha1(secret, sizeof(secret), data, sizeof(data), mac);
  return KLoad32(mac);
}

// Enters a game and returns its token, or 0 when the host could not open it, in which case nothing
// is entered. Callers check first that the name is free, since the assignment into games would
// replace a game of the same name.
u32 HallRealmShared::MakeGame(HallGame game) {
  if (openGame) {
    game.serverGameId = openGame(game);
    if (!game.serverGameId) {
      Log("game " + game.name + ": the game host could not open it");
      return 0;
    }
    // The host's game id goes into the low 16 bits and a running number above it, so a reused id
    // still gets a different token: number 3 and id 7 make 0x00030007. FindJoin and EndClosedGames
    // take the id back out of the low half.
    game.token = (nextToken++ & 0xFFFF) << 16 | game.serverGameId;
  } else {
    game.token = nextToken++;
  }
  // Zero stands for no game, so the counter skips it when it wraps.
  if (!nextToken) nextToken = 1;
  game.createdMs = PlatMonotonicMs();
  // Taken before the move below, after which game must not be read.
  const u32 token = game.token;
  games[Lower(game.name)] = std::move(game);
  return token;
}

// Removes a game and gives the free place to waiting creations, oldest first. An unknown name
// removes nothing, but the queue is still looked at.
void HallRealmShared::EndGame(const std::string& name) {
  games.erase(Lower(name));
  // A loop, because a creation the host refuses leaves the place open. With two waiting and the
  // first refused, its session gets token 0 and HALL_GAME_NOT_HOSTED, and the second is tried at
  // once.
  while (!queue.empty() && games.size() < maxGames) {
    HallQueuedCreation next = std::move(queue.front());
    queue.erase(queue.begin());
    const u32 token = MakeGame(std::move(next.game));
    // The session pointer is still good here because a session's destructor takes its creations
    // out of the queue.
    next.session->CreationMade(next.requestId, token, token ? HALL_OK : HALL_GAME_NOT_HOSTED);
  }
}

// Counts permissions for a token and account pair. Each successful join request adds one and
// TakeGrant uses one up, so joining twice gives two.
void HallRealmShared::Grant(u32 token, u32 accountId) {
  std::lock_guard<std::mutex> hold(m_grantLock);
  ++m_grants[{token, accountId}];
}

bool HallRealmShared::TakeGrant(u32 token, u32 accountId) {
  std::lock_guard<std::mutex> hold(m_grantLock);
  auto it = m_grants.find({token, accountId});
  if (it == m_grants.end() || it->second == 0) return false;
  // The entry stays when its count reaches 0; that is how FindJoin tells a used grant from one
  // that never was. EndClosedGames removes it with the game.
  --it->second;
  return true;
}

// Finds whom a join hash belongs to by working out the hash of each grant. A grant with uses left
// ends the search; otherwise a used one outranks a match that belongs to another game. *token and
// *accountId are set just for kGranted and kUsed.
HallRealmShared::JoinFound HallRealmShared::FindJoin(u16 serverGameId, u32 hash, u32* token, u32* accountId) {
  std::lock_guard<std::mutex> hold(m_grantLock);
  JoinFound found = JoinFound::kNone;
  for (const auto& [key, left] : m_grants) {
    if (JoinHash(key.first, key.second) != hash) continue;
    if ((key.first & 0xFFFF) != serverGameId) {
      if (found == JoinFound::kNone) found = JoinFound::kOtherGame;
      continue;
    }
    *token = key.first;
    *accountId = key.second;
    if (left) return JoinFound::kGranted;
    found = JoinFound::kUsed;
  }
  return found;
}

// Just notes the id under the lock. The game itself is removed later by EndClosedGames on the
// server's loop, because games and queue have no lock of their own.
void HallRealmShared::GameClosed(u16 serverGameId) {
  std::lock_guard<std::mutex> hold(m_grantLock);
  m_closed.push_back(serverGameId);
}

// Ends the games reported closed since the last call, in two steps: the list and the grants under
// the lock, the games after it is released. EndGame may open queued games through openGame, and
// the lock is not recursive, so a call from there that needs it would hang.
void HallRealmShared::EndClosedGames() {
  std::vector<u16> closed;
  {
    std::lock_guard<std::mutex> hold(m_grantLock);
    closed.swap(m_closed);
    for (u16 id : closed)
      for (auto it = m_grants.begin(); it != m_grants.end();)
        it = (it->first.first & 0xFFFF) == id ? m_grants.erase(it) : std::next(it);
  }
  for (u16 id : closed) {
    for (const auto& [key, game] : games) {
      if (game.serverGameId != id) continue;
      // A copy, since EndGame erases the game this name lives in. For the same reason the loop
      // over games must be left right after the call.
      const std::string name = game.name;
      Log("game " + name + " ended");
      EndGame(name);
      break;
    }
  }
}

// Drops the session's waiting creations without a reply. The queue holds bare session pointers, so
// this must run before a session goes away.
void HallRealmShared::CancelCreations(const HallRealmSession* session) {
  for (auto it = queue.begin(); it != queue.end();) it = it->session == session ? queue.erase(it) : it + 1;
}

// Returns the game for a token if the hash fits that token and account, else null. The pointer
// leads into games and is good until that game is ended or replaced.
const HallGame* HallRealmShared::GameOfJoin(u32 token, u32 hash, u32 accountId) const {
  if (!token || JoinHash(token, accountId) != hash) return nullptr;
  for (const auto& [key, game] : games)
    if (game.token == token) return &game;
  return nullptr;
}

// ------------------------------------------------------------------ session

HallRealmSession::HallRealmSession(HallRealmShared* shared, std::string peer)
    : m_shared(shared), m_peer(std::move(peer)) {}

// Frees the character for other sessions and removes queued creations that point here. The shared
// state must therefore outlive its sessions.
HallRealmSession::~HallRealmSession() {
  ReleaseCharacter();
  m_shared->CancelCreations(this);
}

// The key is the account number and the folded name, "12/mara" for Mara of account 12. It must be
// built exactly as in Request, or the character would stay marked in use.
void HallRealmSession::ReleaseCharacter() {
  if (!m_character.empty()) m_shared->inUse.erase(std::to_string(m_account) + "/" + Lower(m_character));
  m_character.clear();
}

// Puts the length in front, low byte first. The length counts its own two bytes: a message of 5
// bytes starts with 07 00.
void HallRealmSession::Reply(std::vector<u8>* out, const std::vector<u8>& message) {
  const u32 length = static_cast<u32>(message.size()) + 2;
  out->push_back(static_cast<u8>(length));
  out->push_back(static_cast<u8>(length >> 8));
  out->insert(out->end(), message.begin(), message.end());
}

void HallRealmSession::TakeLater(std::vector<u8>* out) {
  out->insert(out->end(), m_later.begin(), m_later.end());
  m_later.clear();
}

// Answers a creation that had to wait, in the same form as an immediate reply to request 0x03. It
// goes to m_later because it happens outside this session's Feed, with no output buffer at hand.
void HallRealmSession::CreationMade(u16 requestId, u32 token, u32 status) {
  Reply(&m_later, Writer(0x03).Put(requestId, 2).Put(token, 4).Put(status, 4).bytes);
}

// Logs and counts a bad request. True means the request is dropped and the connection goes on;
// false comes with the strike that reaches HALL_STRIKES.
bool HallRealmSession::Strike(const u8* message, u32 length, const char* why) {
  ++m_strikes;
  char line[160];
  std::snprintf(line, sizeof(line), "peer %s: request 0x%02X of %u bytes %s, dropped (%u of %u)", m_peer.c_str(),
                length ? message[0] : 0, length, why, m_strikes, HALL_STRIKES);
  m_shared->Log(line);
  if (m_strikes < HALL_STRIKES) return true;
  m_shared->Log("peer " + m_peer + ": too many bad requests, closing");
  return false;
}

// Takes bytes in pieces of any size and serves each frame once it is complete; the rest waits in
// m_held. Given 01 03 00 12, it takes 01 as the opening byte, reads length 3 and passes the single
// byte 12 on. After a false return the session takes nothing more.
bool HallRealmSession::Feed(const u8* bytes, u32 length, std::vector<u8>* out) {
  if (m_closing) return false;
  u32 at = 0;
  if (!m_hello && length) {
    // The client's first byte stands alone, before any frame.
    if (bytes[0] != 0x01) {
      m_shared->Log("peer " + m_peer + ": the connection does not start with its byte 0x01, closing");
      m_closing = true;
      return false;
    }
    m_hello = true;
    at = 1;
  }
  m_held.insert(m_held.end(), bytes + at, bytes + length);
  size_t from = 0;
  while (m_held.size() - from >= 2) {
    const u32 frame = m_held[from] | static_cast<u32>(m_held[from + 1]) << 8;
    // A length below 2 would not even cover its own field, and with 0 the loop would not move on.
    // As the start of the next frame cannot be found after a bad length, this closes the
    // connection instead of counting a strike.
    if (frame < 2 || frame > HALL_FRAME_MAX) {
      char line[128];
      std::snprintf(line, sizeof(line), "peer %s: frame length %u out of range, closing", m_peer.c_str(), frame);
      m_shared->Log(line);
      m_closing = true;
      return false;
    }
    if (m_held.size() - from < frame) break;
    // The message points into m_held, so nothing called from here may change that buffer. The
    // served frames are erased together after the loop.
    const bool keep = Frame(m_held.data() + from + 2, frame - 2, out);
    from += frame;
    if (!keep) {
      m_closing = true;
      return false;
    }
  }
  m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(from));
  return true;
}

// Decides who answers a message: the strike count for empty ones and those before the logon, then
// a rule from the replies file, then Request. The onRequest hook sees the message before these
// checks, even an empty one. False means the connection must close.
bool HallRealmSession::Frame(const u8* message, u32 length, std::vector<u8>* out) {
  if (m_shared->onRequest) m_shared->onRequest(message, length);
  if (!length) return Strike(message, length, "is empty");
  const u8 id = message[0];
  if (m_account == 0 && id != 0x01) return Strike(message, length, "comes before the logon");
  // A rule for the logon holds just until the account is set; a repeated logon goes to Request and
  // earns its strike there.
  if (auto it = m_shared->rules.find(id); it != m_shared->rules.end() && (id != 0x01 || m_account == 0)) {
    const HallReplyRule& rule = it->second;
    switch (rule.kind) {
      case HallReplyRule::kDrop:
        m_shared->Log("peer " + m_peer + ": closed at its request as the replies file asks");
        return false;
      case HallReplyRule::kSilent:
        if (id == 0x01) {
          // The logon still counts, so later requests are served.
          std::vector<u8> unsent;
          Startup(message, length, &unsent);
        }
        return true;
      case HallReplyRule::kHex:
        Reply(out, rule.bytes);
        return true;
      case HallReplyRule::kStatus: {
        Reader r{message, length};
        Writer w(id);
        if (id == 0x01) {
          // The real logon is carried out and its reply thrown away, so that the client sees the
          // rule's status instead.
          std::vector<u8> unsent;
          Startup(message, length, &unsent);
        }
        // These three replies carry the request's own number ahead of the status, and 0x03 and
        // 0x04 also the fields of Created and Joined, here as zeros. A change to those layouts
        // must be made here as well.
        if (id == 0x03 || id == 0x04 || id == 0x0A) {
          const u16 rid = r.U16();
          w.Put(rid, 2);
          if (id == 0x03) w.Put(0, 4);
          if (id == 0x04) w.Put(0, 4).Put(0, 4).Put(0, 4);
        }
        w.Put(rule.status, 4);
        Reply(out, w.bytes);
        return true;
      }
    }
  }
  return Request(message, length, out);
}

// Checks a logon and replies in each case. m_account stays 0 until all checks have passed, and
// that is what keeps the other requests shut out. A malformed message or a bad ticket costs a
// strike; a wrong realm does not, and the client may try again.
void HallRealmSession::Startup(const u8* message, u32 length, std::vector<u8>* out) {
  Reader r{message, length};
  const u8* block1 = r.Bytes(HALL_TICKET_BLOCK1);
  const u8* block2 = r.Bytes(HALL_TICKET_BLOCK2);
  const std::string realm = r.Text();
  // Must come before the copies below, since block1 and block2 are null when the message was too
  // short.
  if (!r.Whole()) {
    Strike(message, length, "is not a logon");
    Reply(out, Writer(0x01).Put(HALL_BAD_TICKET, 4).bytes);
    return;
  }
  HallTicket ticket;
  std::memcpy(ticket.block1, block1, HALL_TICKET_BLOCK1);
  std::memcpy(ticket.block2, block2, HALL_TICKET_BLOCK2);
  HallAccount account;
  const u32 now = m_shared->now ? m_shared->now() : static_cast<u32>(std::time(nullptr));
  // The id in the ticket just finds the account. The ticket is then checked against the secret,
  // that account's name and the time, and a result of 0 rejects it.
  const bool found = m_shared->store->FindAccountById(HallTicketAccountId(ticket), &account);
  if (!found || HallTicketAccount(m_shared->secret, ticket, account.name, now) == 0) {
    Strike(message, length, "carries a bad ticket");
    Reply(out, Writer(0x01).Put(HALL_BAD_TICKET, 4).bytes);
    return;
  }
  const std::vector<std::string> one{m_shared->realm};
  const std::vector<std::string>& served = m_shared->realms.empty() ? one : m_shared->realms;
  auto it = served.begin();
  while (it != served.end() && Lower(*it) != Lower(realm)) ++it;
  if (it == served.end()) {
    std::string names;
    for (const std::string& name : served) names += (names.empty() ? "" : ", ") + name;
    m_shared->Log("peer " + m_peer + ": asks for realm " + realm + ", not " + names);
    Reply(out, Writer(0x01).Put(HALL_WRONG_REALM, 4).bytes);
    return;
  }
  // Keeps the realm's name as the service spells it, not as the client typed it, because it is
  // passed to the store later on.
  m_realm = *it;
  m_account = account.id;
  m_accountName = account.name;
  Reply(out, Writer(0x01).Put(HALL_OK, 4).bytes);
}

// Serves one request of a client. The handlers read their fields first and strike if the message
// is short or has bytes left over; then come names that hold a path, and only then is the store or
// a game touched. A refusal in a status reply costs no strike. False closes the connection.
bool HallRealmSession::Request(const u8* message, u32 length, std::vector<u8>* out) {
  Reader r{message, length};
  HallStore& store = *m_shared->store;
  const std::string& realm = m_realm;
  std::string error;
  auto Malformed = [&] { return Strike(message, length, "is malformed"); };
  auto OutsideStore = [&] { return Strike(message, length, "names a path outside the store"); };
  auto Status = [&](u8 id, u32 status) {
    Reply(out, Writer(id).Put(status, 4).bytes);
    return true;
  };
  switch (message[0]) {
    case 0x01:
      if (m_account) return Strike(message, length, "repeats the logon");
      Startup(message, length, out);
      // Startup returns nothing, so the limit is tested here to close the connection when its
      // strike was the last one.
      return m_strikes < HALL_STRIKES;
    case 0x02: {  // create a character
      const u32 nClass = r.U32();
      const u16 flags = r.U16();
      const std::string name = r.Text();
      if (!r.Whole()) return Malformed();
      if (NamesAPath(name)) return OutsideStore();
      if (nClass > 6 || !HallStore::ValidCharacterName(name)) return Status(0x02, HALL_BAD_NAME);
      std::vector<u8> image;
      // Looked at before the number of characters, so a name already there is reported as taken
      // even on a full account. Case does not make a name different.
      for (const std::string& have : store.ListCharacters(realm, m_account))
        if (Lower(have) == Lower(name)) return Status(0x02, HALL_NAME_TAKEN);
      if (store.ListCharacters(realm, m_account).size() >= HALL_ACCOUNT_CHARACTERS) return Status(0x02, HALL_ACCOUNT_FULL);
      u32 charFlags = flags | SAVE_CHAR_NEW;
      // Classes 5 and 6 are made expansion characters whatever flags the client sent.
      if (nClass == 5 || nClass == 6) charFlags |= SAVE_CHAR_EXPANSION;
      image = PlrSaveNewCharacterImage(static_cast<u8>(nClass), name.c_str(), charFlags);
      if (!store.SaveCharacter(realm, m_account, name, image, &error)) {
        m_shared->Log("peer " + m_peer + ": " + error);
        return Status(0x02, HALL_BAD_NAME);
      }
      return Status(0x02, HALL_OK);
    }
    case 0x07: {  // log a character on
      const std::string name = r.Text();
      if (!r.Whole()) return Malformed();
      if (NamesAPath(name)) return OutsideStore();
      std::vector<u8> image;
      if (!HallStore::ValidCharacterName(name) || !store.LoadCharacter(realm, m_account, name, &image))
        return Status(0x07, HALL_NO_CHARACTER);
      const std::string key = std::to_string(m_account) + "/" + Lower(name);
      // Refuses a character held by another session of the account, while logging on again with
      // one's own goes through. The former character is released after this test, so a refused
      // request leaves it as it was.
      if (Lower(name) != Lower(m_character) && m_shared->inUse.count(key)) return Status(0x07, HALL_CHARACTER_IN_USE);
      ReleaseCharacter();
      m_character = name;
      m_shared->inUse[key] = 1;
      return Status(0x07, HALL_OK);
    }
    case 0x0A: {  // delete a character
      const u16 rid = r.U16();
      const std::string name = r.Text();
      if (!r.Whole()) return Malformed();
      if (NamesAPath(name)) return OutsideStore();
      u32 status = HALL_OK;
      // A character held by another session cannot be deleted. One's own can, and is then released
      // so that no stale mark stays in inUse.
      if (m_shared->inUse.count(std::to_string(m_account) + "/" + Lower(name)) && Lower(name) != Lower(m_character))
        status = HALL_CHARACTER_IN_USE;
      else if (!HallStore::ValidCharacterName(name) || !store.DeleteCharacter(realm, m_account, name, &error))
        status = HALL_NO_CHARACTER;
      if (status == HALL_OK && Lower(name) == Lower(m_character)) ReleaseCharacter();
      Reply(out, Writer(0x0A).Put(rid, 2).Put(status, 4).bytes);
      return true;
    }
    case 0x18: {  // convert to an expansion character
      const std::string name = r.Text();
      if (!r.Whole()) return Malformed();
      if (NamesAPath(name)) return OutsideStore();
      std::vector<u8> image;
      if (!HallStore::ValidCharacterName(name) || !store.LoadCharacter(realm, m_account, name, &image) ||
          image.size() < SAVE_HEADER_BYTES)
        return Status(0x18, HALL_NO_CHARACTER);
      // The size was tested above, so the flags lie inside the image. Setting the bit again on an
      // expansion character does no harm. The checksum has to follow the change, as it covers the
      // image being saved.
      KStore32(image.data() + SAVE_AT_CHAR_FLAGS, KLoad32(image.data() + SAVE_AT_CHAR_FLAGS) | SAVE_CHAR_EXPANSION);
      PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
      if (!store.SaveCharacter(realm, m_account, name, image, &error)) return Status(0x18, HALL_NO_CHARACTER);
      return Status(0x18, HALL_OK);
    }
    case 0x19: {  // the character list
      r.U32();
      if (!r.Whole()) return Malformed();
      const std::vector<std::string> names = store.ListCharacters(realm, m_account);
      // The reply's id is 0x17, not the request's 0x19. It holds the limit, the number of names in
      // four and again in two bytes, then name and portrait in turn.
      Writer w(0x17);
      w.Put(HALL_ACCOUNT_CHARACTERS, 2).Put(static_cast<u32>(names.size()), 4).Put(static_cast<u32>(names.size()), 2);
      for (const std::string& name : names) {
        std::vector<u8> image;
        // The result is not tested: a save that does not load still gets an entry with a default
        // portrait, so the entries match the count already written.
        store.LoadCharacter(realm, m_account, name, &image);
        const std::vector<u8> portrait = PortraitOf(image);
        w.Text(name).Raw(portrait.data(), static_cast<u32>(portrait.size()));
      }
      Reply(out, w.bytes);
      return true;
    }
    case 0x03: {  // create a game
      const u16 rid = r.U16();
      HallGame game;
      game.value = r.U32();
      game.level = r.U8();
      game.levelDifference = r.U8();
      game.maximumPlayers = r.U8();
      game.name = r.Text();
      game.password = r.Text();
      game.description = r.Text();
      if (!r.Whole()) return Malformed();
      auto Created = [&](u32 token, u32 status) {
        Reply(out, Writer(0x03).Put(rid, 2).Put(token, 4).Put(status, 4).bytes);
        return true;
      };
      if (!ValidGameName(game.name)) return Created(0, HALL_GAME_BAD_NAME);
      // The game host keeps the characters of one realm only.
      if (m_shared->openGame && Lower(m_realm) != Lower(m_shared->realm)) return Created(0, HALL_GAME_NOT_HOSTED);
      if (m_shared->games.count(Lower(game.name))) return Created(0, HALL_GAME_EXISTS);
      // A number of players outside 1 to 8 is not refused but becomes 8.
      if (game.maximumPlayers < 1 || game.maximumPlayers > 8) game.maximumPlayers = 8;
      // Names in the queue count as taken too; otherwise a waiting game could later replace a
      // running one in MakeGame.
      for (const HallQueuedCreation& q : m_shared->queue)
        if (Lower(q.game.name) == Lower(game.name)) return Created(0, HALL_GAME_EXISTS);
      game.creatorAccount = m_account;
      // With no free place the creation waits and the client gets its position, 1 when the queue
      // was empty. The request number is kept, so that CreationMade can send the real 0x03 reply
      // when EndGame frees a place.
      if (m_shared->games.size() >= m_shared->maxGames) {
        m_shared->queue.push_back(HallQueuedCreation{this, rid, std::move(game)});
        Reply(out, Writer(0x14).Put(static_cast<u32>(m_shared->queue.size()), 4).bytes);
        return true;
      }
      const u32 token = m_shared->MakeGame(std::move(game));
      return Created(token, token ? HALL_OK : HALL_GAME_NOT_HOSTED);
    }
    case 0x04: {  // join a game
      const u16 rid = r.U16();
      const std::string name = r.Text();
      const std::string password = r.Text();
      if (!r.Whole()) return Malformed();
      auto Joined = [&](u32 token, u32 address, u32 hash, u32 status) {
        Reply(out, Writer(0x04).Put(rid, 2).Put(token, 4).Put(address, 4).Put(hash, 4).Put(status, 4).bytes);
        return true;
      };
      auto it = m_shared->games.find(Lower(name));
      if (it == m_shared->games.end()) return Joined(0, 0, 0, HALL_NO_GAME);
      HallGame& game = it->second;
      if (game.password != password) return Joined(0, 0, 0, HALL_GAME_PASSWORD);
      if (game.players.size() >= game.maximumPlayers) return Joined(0, 0, 0, HALL_GAME_FULL);
      const u32 hash = m_shared->JoinHash(game.token, m_account);
      // Recorded before the reply goes out, so the grant is already there when the client turns up
      // with its token and hash.
      m_shared->Grant(game.token, m_account);
      return Joined(game.token, m_shared->gameAddress, hash, HALL_OK);
    }
    case 0x05: {  // the game list
      const u16 rid = r.U16();
      // This number and the text behind it have no effect on the list, but must be there for the
      // message to count as whole.
      r.U32();
      r.Text();
      if (!r.Whole()) return Malformed();
      // One reply per game with nothing behind its texts, then the list's
      // end: a reply with a byte behind them.
      for (const auto& [key, game] : m_shared->games) {
        Writer w(0x05);
        w.Put(rid, 2).Put(game.token, 4).Put(static_cast<u32>(game.players.size()), 1).Put(0, 4);
        Reply(out, w.Text(game.name).Text(game.description).bytes);
      }
      Reply(out, Writer(0x05).Put(rid, 2).Put(0, 4).Put(0, 1).Put(0, 4).Text("").Text("").Put(1, 1).bytes);
      return true;
    }
    case 0x06: {  // one game's information
      const u16 rid = r.U16();
      const std::string name = r.Text();
      if (!r.Whole()) return Malformed();
      auto it = m_shared->games.find(Lower(name));
      Writer w(0x06);
      if (it == m_shared->games.end()) {
        // An unknown game gets the same fixed fields, zeroed behind 0xFFFFFFFE, without the
        // description and player names that follow for a real one.
        w.Put(rid, 2).Put(0xFFFFFFFEu, 4).Put(0, 4).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 1);
        for (u32 i = 0; i < 32; ++i) w.Put(0, 1);
        Reply(out, w.bytes);
        return true;
      }
      const HallGame& game = it->second;
      const u32 n = static_cast<u32>(game.players.size());
      // The game's age in whole seconds: 90500 ms gives 90.
      w.Put(rid, 2).Put(0, 4).Put(static_cast<u32>((PlatMonotonicMs() - game.createdMs) / 1000), 4);
      w.Put(game.level, 1).Put(game.levelDifference, 1).Put(game.maximumPlayers, 1).Put(n, 1);
      for (u32 i = 0; i < 32; ++i) w.Put(0, 1);
      w.Text(game.description);
      for (const std::string& player : game.players) w.Text(player);
      Reply(out, w.bytes);
      return true;
    }
    case 0x12:  // the realm's messages, one reply each
      if (!r.Whole()) return Malformed();
      if (m_shared->messages.empty()) Reply(out, Writer(0x12).Put(0, 1).Text("Welcome to " + realm + ".").bytes);
      for (const auto& [index, text] : m_shared->messages) Reply(out, Writer(0x12).Put(index, 1).Text(text).bytes);
      return true;
    case 0x11: {  // a page of a ladder
      const u8 category = r.U8();
      const u16 start = r.U16();
      if (!r.Whole()) return Malformed();
      // HallLadder would return an empty list for such a category and the request would pass in
      // silence; here it counts as a strike.
      if (!HallLadderCategoryValid(category)) return Strike(message, length, "names no ladder");
      m_shared->Log("ladder " + std::to_string(category) + " start " + std::to_string(start));
      const std::vector<HallLadderEntry> ladder = HallLadder(store, realm, category);
      // A page past the ladder's end has nothing to fill in.
      if (start < ladder.size()) Reply(out, LadderPage(category, start, ladder));
      return true;
    }
    case 0x16: {  // a character looked up on its ladder
      const u32 hardcore = r.U32();
      const u32 expansion = r.U32();
      const std::string name = r.Text();
      if (!r.Whole()) return Malformed();
      // The search looks through the first ladder of a block, the one for all classes, so a
      // character ranked beyond its 1000 entries is not found.
      const u32 category = expansion ? (hardcore ? 19 : 27) : (hardcore ? 0 : 9);
      m_shared->Log("ladder " + std::to_string(category) + " search " + name);
      const std::vector<HallLadderEntry> ladder = HallLadder(store, realm, category);
      for (u32 i = 0; i < ladder.size(); ++i)
        if (Lower(ladder[i].name) == Lower(name)) {
          // The integer division rounds down to the start of the page holding the character: with
          // 10 to a page, index 37 gives 30.
          Reply(out, LadderPage(category, i / HALL_LADDER_PAGE * HALL_LADDER_PAGE, ladder));
          return true;
        }
      Reply(out, Writer(0x11).Put(0, 1).Put(0, 2).Put(0, 2).Put(0, 2).bytes);
      return true;
    }
    case 0x13: {  // cancel a waiting creation
      // Cancelling sends no reply, whether or not something was waiting.
      if (!r.Whole()) return Malformed();
      m_shared->CancelCreations(this);
      return true;
    }
    default:
      return Strike(message, length, "has an unknown id");
  }
}

// ------------------------------------------------------------------ server

namespace {

// One connection as the loop sees it. The session is on the heap because queued creations hold its
// address, which must not change when the vector of clients grows or closes a gap.
struct Client {
  int socket = -1;
  std::unique_ptr<HallRealmSession> session;
  std::vector<u8> output;
  bool closing = false;
};

std::string PeerText(const PlatSockAddrIn& a) {
  char dotted[20];
  PlatSocketFormatDotted(a.address, dotted, sizeof(dotted));
  return std::string(dotted) + ":" + std::to_string(PlatSocketAddressPort(&a));
}

// Sends what it can without waiting; false when the peer is gone.
bool Flush(Client& c) {
  // Sends until the buffer is empty or the socket takes no more, and keeps the rest for a later
  // round. A socket that would block is no failure.
  while (!c.output.empty()) {
    const int sent = PlatSocketSendNoWait(c.socket, c.output.data(), static_cast<i32>(c.output.size()));
    if (sent < 0) return PlatGetLastError() == PLAT_WSAEWOULDBLOCK;
    if (sent == 0) break;
    c.output.erase(c.output.begin(), c.output.begin() + sent);
  }
  return true;
}

}  // namespace

HallRealmServer::~HallRealmServer() { Stop(); }

// Opens the listener and starts the loop's thread. When listening fails, the socket is closed and
// the socket startup undone before false is returned.
bool HallRealmServer::Start(const HallRealmOptions& options, std::string* error) {
  m_options = options;
  u32 bind = options.bindAddress;
  if (!bind) PlatSocketParseDotted("127.0.0.1", &bind);
  if ((bind & 0xFF) != 127) return *error = "the realm server binds only to 127.0.0.0/8", false;
  // Zero or too large a number becomes HALL_MAX_CLIENTS. The loop's array of poll items is of
  // fixed size and must hold this many and the listener.
  if (m_options.maxClients == 0 || m_options.maxClients > HALL_MAX_CLIENTS) m_options.maxClients = HALL_MAX_CLIENTS;
  PlatSocketStartup();
  m_listener = PlatSocketOpenTcp();
  PlatSockAddrIn address = PlatSocketAddress(bind, options.port);
  PlatSocketSetReuseAddr(m_listener, true);
  if (m_listener < 0 || PlatSocketBind(m_listener, &address) != 0 || PlatSocketListen(m_listener, 16) != 0 ||
      !PlatSocketGetSockName(m_listener, &address)) {
    if (m_listener >= 0) PlatSocketClose(m_listener);
    m_listener = -1;
    PlatSocketCleanup();
    return *error = "cannot listen on port " + std::to_string(options.port), false;
  }
  PlatSocketSetNonBlocking(m_listener, true);
  // Read back from the socket, so that with port 0 this is the port the system chose.
  m_port = PlatSocketAddressPort(&address);
  m_poller = PlatPollCreate(PLAT_POLL_ENGINE_POLL);
  m_stop = false;
  m_thread = PlatThreadStart(Loop, this, "HallRealm");
  return true;
}

// Does nothing when no thread runs, so the destructor may call it after an earlier Stop. The flag
// is set before the wake, so the woken loop sees it, and the thread is joined before the poller
// and listener it uses go away.
void HallRealmServer::Stop() {
  if (!m_thread) return;
  m_stop = true;
  PlatPollWake(m_poller);
  PlatThreadJoin(m_thread);
  m_thread = nullptr;
  PlatPollDestroy(m_poller);
  m_poller = nullptr;
  PlatSocketClose(m_listener);
  m_listener = -1;
  PlatSocketCleanup();
}

// Each round polls, feeds the sessions, ends closed games, collects late replies, sends, removes
// closing clients and then accepts new ones.
void HallRealmServer::Loop(void* self) {
  HallRealmServer& s = *static_cast<HallRealmServer*>(self);
  std::vector<Client> clients;
  u8 buffer[8192];
  while (!s.m_stop) {
    PlatPollItem items[PLAT_POLL_MAX_SOCKETS];
    int count = 0;
    items[count++] = PlatPollItem{s.m_listener, PLAT_POLL_READ, 0, 0};
    for (Client& c : clients)
      items[count++] = PlatPollItem{c.socket, PLAT_POLL_READ | (c.output.empty() ? 0u : PLAT_POLL_WRITE), 0, 0};
    bool woken = false;
    // The wait ends after 100 ms even without traffic, so games closed elsewhere are noticed soon.
    // The short sleep keeps a failing poll from spinning.
    if (PlatPollSockets(s.m_poller, items, count, 100, &woken) < 0) PlatSleep(10);
    if (s.m_stop) break;
    for (int i = 1; i < count; ++i) {
      // Item i belongs to client i - 1, as the listener is item 0. That holds because clients is
      // not changed between filling the items and the end of this pass.
      Client& c = clients[i - 1];
      const u32 ev = items[i].revents;
      if (ev & (PLAT_POLL_READ | PLAT_POLL_ERROR)) {
        const int got = PlatSocketRecv(c.socket, buffer, sizeof(buffer));
        if (got < 0 && PlatGetLastError() == PLAT_WSAEWOULDBLOCK) continue;
        // Zero means the peer closed, below zero that the connection failed; the output waiting
        // for it is thrown away.
        if (got <= 0) {
          c.closing = true;
          c.output.clear();
          continue;
        }
        if (!c.session->Feed(buffer, static_cast<u32>(got), &c.output)) c.closing = true;
      }
    }
    // Comes before TakeLater, so that the replies to creations this lets through go out in the
    // same round.
    s.m_shared->EndClosedGames();
    for (Client& c : clients) c.session->TakeLater(&c.output);
    for (Client& c : clients) {
      if (!Flush(c)) {
        // A failed send closes the client. So does a backlog above HALL_OUTPUT_MAX after sending,
        // which keeps a peer that does not read from growing its buffer without end.
        c.closing = true;
      } else if (c.output.size() > HALL_OUTPUT_MAX) {
        s.m_shared->Log("peer " + c.session->Peer() + ": reads none of its replies, closing");
        c.closing = true;
      }
    }
    for (auto it = clients.begin(); it != clients.end();) {
      // A closing client was sent what it could take without waiting.
      if (it->closing) {
        PlatSocketClose(it->socket);
        // Destroys the session too, which frees its character and its queued creations.
        it = clients.erase(it);
      } else {
        ++it;
      }
    }
    // Accepting after the removal lets a place freed in this round be used at once. The listener
    // does not block, so the loop takes the waiting connections until accept fails; those over the
    // limit are accepted and closed straight away.
    if (items[0].revents & PLAT_POLL_READ) {
      for (;;) {
        PlatSockAddrIn peer{};
        const int socket = PlatSocketAccept(s.m_listener, &peer, true);
        if (socket < 0) break;
        if (clients.size() >= s.m_options.maxClients) {
          s.m_shared->Log("peer " + PeerText(peer) + ": the service holds its most clients, closing");
          PlatSocketClose(socket);
          continue;
        }
        PlatSocketSetNoDelay(socket, true);
        Client c;
        c.socket = socket;
        c.session = std::make_unique<HallRealmSession>(s.m_shared, PeerText(peer));
        clients.push_back(std::move(c));
      }
    }
  }
  // The sessions themselves go when clients leaves scope, still in this thread, so Stop's join
  // also waits for their cleanup of the shared state.
  for (Client& c : clients) PlatSocketClose(c.socket);
}
