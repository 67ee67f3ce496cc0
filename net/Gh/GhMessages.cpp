// The online-service messages and their reply handlers.
#include "net/Gh/GhMessages.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "Corbel/Src/Exceptions.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhNews.h"
#include "net/Gh/GhSend.h"

namespace {

constexpr u32 kTextMax = 255;
constexpr u32 kProfileAccounts = 1;
constexpr u32 kGameListWanted = 25, kGameHeaderBytes = 32;

// Guards gStored, gHasStored and gUniqueName; the single values below are atomics and are used
// without it.
std::mutex gLock;
// The latest copy of each stored reply, by id.
std::vector<u8> gStored[GH_MESSAGE_IDS];
bool gHasStored[GH_MESSAGE_IDS];
char gUniqueName[256];
std::atomic<u32> gEmailRequested{0};
std::atomic<u32> gLastAd{0};
std::atomic<u32> gRealmKey{0};
// -1 asks the system whether the expansion is installed; 0 or 1, set by GhSetExpansion, overrides
// it.
std::atomic<int> gExpansion{-1};
std::atomic<void (*)()> gIgnoreClear{nullptr};

// Replaces the stored copy of a reply. With withLength a little-endian u32 length goes in front,
// so a reader can tell replies of different sizes apart; the extra zero at the end is not counted
// in it.
void Store(u32 id, const u8* payload, u32 length, bool withLength = false) {
  std::lock_guard<std::mutex> hold(gLock);
  std::vector<u8>& v = gStored[id];
  std::vector<u8> copy;
  if (withLength) {
    copy.resize(4);
    KStore32(copy.data(), length);
  }
  copy.insert(copy.end(), payload, payload + length);
  copy.push_back(0);  // so a text list read as text always ends
  v.swap(copy);
  gHasStored[id] = true;
}

// The pointer leads into the stored copy itself and stays good only until the same id is stored
// again or forgotten.
const u8* Stored(u32 id) {
  std::lock_guard<std::mutex> hold(gLock);
  return gHasStored[id] ? gStored[id].data() : nullptr;
}

void Forget(u32 id) {
  std::lock_guard<std::mutex> hold(gLock);
  // Swapping with an empty vector also releases the memory, which clear() would not have to do.
  std::vector<u8>().swap(gStored[id]);
  gHasStored[id] = false;
}

// A payload under construction.
struct Payload {
  std::vector<u8> bytes;
  Payload& U32(u32 v) {
    u8 b[4];
    KStore32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  // Writes at most max characters and then a zero, so a cut text still ends. A null text becomes a
  // single zero byte, which keeps the number of texts in the message right.
  Payload& Text(const char* t, u32 max = kTextMax) {
    if (t) {
      const size_t n = strnlen(t, max);
      bytes.insert(bytes.end(), t, t + n);
    }
    bytes.push_back(0);
    return *this;
  }
  Payload& Raw(const void* p, u32 n) {
    bytes.insert(bytes.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  i32 Send(u32 id) const { return GhSendMessage(id, bytes.data(), static_cast<u32>(bytes.size())); }
};

// The stored reply's {send, wait, stored copy}.
const u8* Ask(u32 id, u32 replyId, const Payload& p) {
  GhClearReply(replyId);
  if (p.Send(id) <= 0) return nullptr;
  GhWaitReply(replyId);
  return Stored(replyId);
}

// Always 0, so a handler can log and reject in one return statement.
u32 Refuse(const char* what, u32 length) {
  GhLogPrintf("refused reply %s of %u bytes: its texts do not end inside it", what, length);
  return 0;
}

u32 OnNothing(const u8*, u32) { return 1; }

u32 OnServerList(const u8* p, u32 n) {
  if (GhTextsEnd(p, n, 4, 1) == 0) return Refuse("0x04", n);
  KRegSaveString("Configuration", "Server List", KREG_FLAG_SERVICE_ROOT, reinterpret_cast<const char*>(p + 4));
  return 1;
}

u32 OnClientId(const u8* p, u32 n) {
  if (n < 16) {
    GhLogPrintf("ERROR BDClientId: invalid response");
    return 0;
  }
  static const char* const kNames[] = {"Registration Version", "Registration Authority", "Client ID", "Client Token"};
  for (u32 i = 0; i < 4; ++i) KRegSaveValue("Configuration", kNames[i], KREG_FLAG_SERVICE_ROOT, KLoad32(p + 4 * i));
  GhLogPrintf("client acknowledged");
  return 1;
}

// {u64 file time, file name, optional version text}. When the name's end byte is the last byte of
// the payload, afterName equals n and no version text is set.
u32 OnVersionFile(const u8* p, u32 n) {
  const u32 afterName = n >= 8 ? GhTextsEnd(p, n, 8, 1) : 0;
  if (!afterName) return Refuse("0x06", n);
  if (afterName < n) {
    if (!GhTextsEnd(p, n, afterName, 1)) return Refuse("0x06", n);
    GhSetVersionText(reinterpret_cast<const char*>(p + afterName));
  }
  const u64 fileTime = KLoad32(p) | (u64(KLoad32(p + 4)) << 32);
  GhStartDownload(GH_DOWNLOAD_VERSION, 3, 0, 0, fileTime, reinterpret_cast<const char*>(p + 8), nullptr);
  return 1;
}

constexpr u32 kCrashSummaryMax = 1500;

// The summary of crashes since the last one sent; nothing when none was kept.
void SendCrashSummary() {
  u8 summary[kCrashSummaryMax];
  u32 size = sizeof(summary);
  if (CrashdumpReadSummary(summary, &size) && size) GhSendMessage(0x5D, summary, size);
}

// Size 2 covers the zero written in the literal and the literal's own end byte.
void ClearPatchList() { KRegSaveData("Patch", "Patches", KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, "\0", 2); }

u32 OnOldVersionResult(const u8* p, u32 n) {
  if (n < 4) return 0;
  const u32 result = KLoad32(p);
  if (result >= 1 && result <= 3) SendCrashSummary();
  // Cleared for every result, so a list saved by an earlier check does not outlive this one.
  ClearPatchList();
  if (result == 1) {
    GhSetPendingPatches(reinterpret_cast<const char*>(p + 4), n - 4);
    GhSetReplyValue(0x07, 0);
    GhLogPrintf("downloading upgrade");
  } else if (result == 2) {
    GhSetReplyValue(0x07, 1);
    GhLogPrintf("user has latest version");
  } else {
    // Keeps a status recorded earlier, which is closer to the first cause.
    GhSetStatusIfNone(GH_STATUS_VERSION);
    GhSetReplyValue(0x07, 0);
    GhLogPrintf(result == 3 ? "User must reinstall and patch" : "user has unknown version");
  }
  return 1;
}

// Games: count, then per game a 32-byte header and three texts. A count past
// the payload's end keeps the whole records before it.
u32 OnGameList(const u8* p, u32 n) {
  if (n < 4) return Refuse("0x09", n);
  const u32 count = KLoad32(p);
  u32 at = 4, whole = 0;
  for (; whole < count; ++whole) {
    // at never exceeds n, so n - at cannot wrap. Example: a game with texts "a", "" and "" takes
    // 32 + 4 = 36 bytes. With a count of 2 in 50 bytes, the first game ends at 40; the 10 bytes
    // left cannot hold a header, so whole stays 1.
    const u32 next = n - at < kGameHeaderBytes ? 0 : GhTextsEnd(p, n, at + kGameHeaderBytes, 3);
    if (!next) break;
    at = next;
  }
  std::vector<u8> kept(p, p + at);
  if (whole < count) {
    GhLogPrintf("game list names %u games but holds %u whole ones", count, whole);
    // Readers go by the count, so it must match the records kept; the cut-off bytes after them are
    // dropped as well.
    KStore32(kept.data(), whole);
  }
  Store(0x09, kept.data(), at);
  return 1;
}

u32 OnUniqueName(const u8* p, u32 n) {
  if (!GhTextsEnd(p, n, 0, 1)) return Refuse("0x0A", n);
  {
    std::lock_guard<std::mutex> hold(gLock);
    std::snprintf(gUniqueName, sizeof(gUniqueName), "%s", reinterpret_cast<const char*>(p));
  }
  GhPostText(GH_MESSAGE_UNIQUE_NAME, reinterpret_cast<const char*>(p));
  return 1;
}

u32 OnChannelList(const u8* p, u32 n) {
  // Count 0 makes GhTextsEnd read texts up to an empty one, which is how this list ends.
  if (!GhTextsEnd(p, n, 0, 0)) return Refuse("0x0B", n);
  Store(0x0B, p, n);
  return 1;
}

u32 OnChatEvent(const u8* p, u32 n) {
  if (n < GH_CHAT_EVENT_FIXED || !GhTextsEnd(p, n, GH_CHAT_EVENT_FIXED, 2)) return Refuse("0x0F", n);
  GhPostMessage(GH_MESSAGE_CHAT, p, n);
  return 1;
}

u32 OnAdvertisement(const u8* p, u32 n) {
  if (n < 17) return 0;
  const u32 id = KLoad32(p);
  // The same advertisement offered again is ignored, so it is not downloaded twice in a row.
  if (id == gLastAd) return 0;
  const u32 afterName = GhTextsEnd(p, n, 16, 1);
  if (!afterName || !GhTextsEnd(p, n, afterName, 1)) return Refuse("0x15", n);
  // Recorded only after the texts have been checked, so a refused reply does not block a later
  // good one with the same id. GhCheckAd and GhSendAdReceived report this id to the service.
  gLastAd = id;
  const char* name = reinterpret_cast<const char*>(p + 16);
  const char* link = reinterpret_cast<const char*>(p + afterName);
  const u64 fileTime = KLoad32(p + 8) | (u64(KLoad32(p + 12)) << 32);
  if (name[0] && link[0]) GhStartDownload(GH_DOWNLOAD_AD, 5, id, KLoad32(p + 4), fileTime, name, link);
  return 1;
}

u32 OnGameCreated(const u8* p, u32 n) {
  if (n < 4) return 0;
  // Only code 0 means success. Any other code leaves the 0 that GhCreateGame put there before
  // sending.
  if (KLoad32(p) == 0) GhSetReplyValue(0x1C, 1);
  return 1;
}

u32 OnLogonAcknowledged(const u8* p, u32 n) {
  if (n < 8) return 0;
  GhSetServerToken(KLoad32(p + 4));
  GhLogPrintf("logon acknowledged");
  return 1;
}

u32 OnEcho(const u8* p, u32 n) {
  GhSendMessage(0x25, p, n);
  return 1;
}

u32 OnProfile(const u8* p, u32 n) {
  if (n < 12) return Refuse("0x26", n);
  const u32 count = KLoad32(p + 4);
  // A count of 0 must skip the check, because GhTextsEnd takes 0 as "up to an empty text" and not
  // as "no texts".
  if (count && !GhTextsEnd(p, n, 12, count)) return Refuse("0x26", n);
  Store(0x26, p, n);
  return 1;
}

u32 OnServerToken(const u8* p, u32 n) {
  if (n < 4) return 0;
  GhSetServerToken(KLoad32(p));
  return 1;
}

u32 OnValue2A(const u8* p, u32 n) {
  if (n < 4) return 0;
  GhSetReplyValue(0x2A, KLoad32(p));
  return 1;
}

u32 OnFileOffer(const u8* p, u32 n) {
  if (n < 16 || !GhTextsEnd(p, n, 16, 1)) return Refuse("0x33", n);
  const u32 kind = KLoad32(p);
  // The two module kinds start with the same flags as the version file, all other kinds with those
  // of an advertisement.
  const u32 flags = kind == GH_DOWNLOAD_OPTIONAL_MODULE || kind == GH_DOWNLOAD_REQUIRED_MODULE ? 3 : 5;
  const u64 fileTime = KLoad32(p + 8) | (u64(KLoad32(p + 12)) << 32);
  GhStartDownload(kind, flags, 0, 0, fileTime, reinterpret_cast<const char*>(p + 16), nullptr);
  return 1;
}

u32 OnRealmLogon(const u8* p, u32 n) {
  // A copy, because the payload is const and the port is rewritten. The port's two bytes at 20
  // become a little-endian u32 over bytes 20 to 23: 0F A0 is 4000 and is stored as A0 0F 00 00. A
  // refusal, or a payload too short for the fixed fields, is stored unchanged.
  std::vector<u8> copy(p, p + n);
  // The port arrives in network order; the launcher reads it in host order.
  if (n != GH_REALM_LOGON_REFUSAL && n >= GH_REALM_LOGON_FIXED) KStore32(copy.data() + 20, (p[20] << 8) | p[21]);
  // Stored with its length, since the length is what tells an 8-byte refusal from a ticket.
  Store(0x3E, copy.data(), n, true);
  return 1;
}

u32 OnRealmList(const u8* p, u32 n) {
  if (n < 8) return Refuse("0x40", n);
  const u32 count = KLoad32(p + 4);
  // Each realm is a u32 followed by two texts. Unlike the game list, one broken realm refuses the
  // whole reply. GhTextsEnd returns at most n, so n - at cannot wrap.
  u32 at = 8;
  for (u32 i = 0; i < count; ++i)
    if (n - at < 4 || !(at = GhTextsEnd(p, n, at + 4, 2))) return Refuse("0x40", n);
  Store(0x40, p, n);
  return 1;
}

u32 OnAdText(const u8* p, u32 n) {
  if (n < 4 || !GhTextsEnd(p, n, 4, 1)) return Refuse("0x41", n);
  Store(0x41, p, n);
  return 1;
}

u32 OnModuleOffer(const u8* p, u32 n, u32 kind) {
  if (!GhTextsEnd(p, n, 0, 1)) return Refuse("module offer", n);
  // Asks for the named file with 0x33; the reply to that reaches OnFileOffer, which starts the
  // download. An empty name asks for nothing and still counts as handled.
  if (p[0]) GhRequestFile(reinterpret_cast<const char*>(p), kind);
  return 1;
}
u32 OnOptionalModule(const u8* p, u32 n) { return OnModuleOffer(p, n, GH_DOWNLOAD_OPTIONAL_MODULE); }
u32 OnRequiredModule(const u8* p, u32 n) { return OnModuleOffer(p, n, GH_DOWNLOAD_REQUIRED_MODULE); }

// Two texts from offset 20: exactly one zero byte before the last.
u32 OnAuthInfo(const u8* p, u32 n) {
  // 22 is the 20 fixed bytes plus the end bytes of two empty texts.
  if (n < 22 || p[n - 1] != 0) return Refuse("0x50", n);
  u32 zeros = 0;
  // Stops before the last byte, which was checked above. With "a", 0, "b", 0 from offset 20 one
  // zero is counted, so exactly two texts fill the rest; a third text would make it two.
  for (u32 i = 20; i + 1 < n; ++i) zeros += p[i] == 0;
  if (zeros != 1) return Refuse("0x50", n);
  GhSetLogonKind(KLoad32(p));
  GhSetServerToken(KLoad32(p + 4));
  const char* name = reinterpret_cast<const char*>(p + 20);
  GhSetVersionText(name + std::strlen(name) + 1);
  // No file named: nothing to wait for.
  GhSetVersionFileName(name[0] ? nullptr : "");
  const u64 fileTime = KLoad32(p + 12) | (u64(KLoad32(p + 16)) << 32);
  // Comes last because the download runs on a thread of its own and may finish before this handler
  // returns; the version text and file name have to be set by then.
  GhStartDownload(GH_DOWNLOAD_VERSION, 3, 0, 0, fileTime, name, nullptr);
  return 1;
}

u32 OnVersionResult(const u8* p, u32 n) {
  // Demands exactly one text after the code: the last byte is zero and no other byte from offset 4
  // on is.
  if (n <= 4 || p[n - 1] != 0 || std::memchr(p + 4, 0, n - 1 - 4)) return Refuse("0x51", n);
  // Bits 4 to 7 are ignored, so 0x123 and 0x103 count as the same code.
  const u32 code = KLoad32(p) & ~0xF0u;
  if (code == GH_VERSION_LATEST || code == GH_VERSION_UPGRADE || code == GH_VERSION_REVERT) SendCrashSummary();
  // Comes before the switch, so that only an upgrade answer leaves a saved list behind.
  ClearPatchList();
  const char* text = reinterpret_cast<const char*>(p + 4);
  switch (code) {
    case GH_VERSION_LATEST:
      GhSetReplyValue(0x51, 1);
      break;
    case GH_VERSION_UPGRADE: {
      char list[257] = {};
      // Keeps at most 254 characters, so that with two end bytes the list fits the 256 that
      // GhSetPendingPatches accepts. The zeroed array supplies the second end byte: a text of 5
      // characters gives size 7.
      std::snprintf(list, 255, "%s", text);
      const u32 size = static_cast<u32>(std::strlen(list)) + 2;
      KRegSaveData("Patch", "Patches", KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, list, size);
      GhSetPendingPatches(list, size);
      GhSetReplyValue(0x51, 0);
      break;
    }
    default:
      GhSetStatusIfNone(GH_STATUS_VERSION);
      GhSetReplyValue(0x51, 0);
      break;
  }
  return 1;
}

u32 OnEmailWanted(const u8*, u32) {
  gEmailRequested = 1;
  return 1;
}

struct Row {
  u32 id;
  GhReplyHandler handler;
};
constexpr Row kRows[] = {
    {0x00, OnNothing},       {0x04, OnServerList},      {0x05, OnClientId},        {0x06, OnVersionFile},
    {0x07, OnOldVersionResult}, {0x09, OnGameList},     {0x0A, OnUniqueName},      {0x0B, OnChannelList},
    {0x0F, OnChatEvent},     {0x15, OnAdvertisement},   {0x1C, OnGameCreated},     {0x1D, OnLogonAcknowledged},
    {0x20, OnNothing},       {0x25, OnEcho},            {0x26, OnProfile},         {0x28, OnServerToken},
    {0x2A, OnValue2A},       {0x33, OnFileOffer},       {0x3E, OnRealmLogon},      {0x40, OnRealmList},
    {0x41, OnAdText},        {0x46, GhOnNewsReply},     {0x4A, OnOptionalModule},  {0x4C, OnRequiredModule},
    {0x50, OnAuthInfo},      {0x51, OnVersionResult},   {0x59, OnEmailWanted},
};

// Fills the handler table during static initialisation, before any connection can deliver a reply.
// A new reply needs only a row above; its id must lie inside the table.
const bool gInstalled = [] {
  for (const Row& r : kRows) GhReplyHandlers[r.id] = r.handler;
  GhAccountsInstall();
  return true;
}();

bool Expansion() {
  const int forced = gExpansion.load();
  return forced >= 0 ? forced != 0 : SysIsExpansionInstalled();
}

}  // namespace

// Returns the offset just past the last text, or 0 when a text does not end inside the payload; a
// success is at least 1, so the two cannot be confused. Count 0 reads up to and including an empty
// text. Example: for "ab", 0, "c", 0, 0 from offset 0, count 2 gives 5 and count 0 gives 6.
u32 GhTextsEnd(const u8* payload, u32 length, u32 from, u32 count) {
  u32 at = from;
  for (u32 i = 0; count == 0 || i < count; ++i) {
    if (at >= length) return 0;
    const void* end = std::memchr(payload + at, 0, length - at);
    if (!end) return 0;
    const u32 start = at;
    at = static_cast<u32>(static_cast<const u8*>(end) - payload) + 1;
    if (count == 0 && at == start + 1) break;
  }
  return at;
}

const char* GhBuildText() { return "Vharune II build 14"; }

void GhSetInGameIgnoreClear(void (*clear)()) { gIgnoreClear = clear; }
void GhClearIgnoredInGame() {
  // Loaded once, so the pointer tested is the one called even if another thread replaces it
  // meanwhile.
  if (void (*clear)() = gIgnoreClear.load()) clear();
}

void GhSetExpansion(bool installed) { gExpansion = installed ? 1 : 0; }
u32 GhProductCode() { return Expansion() ? GH_PRODUCT_EXPANSION : GH_PRODUCT_CLASSIC; }

void GhMessagesOnConnect() {
  gEmailRequested = 0;
  (void)gInstalled;
}

// Drops only the game and channel lists; other stored replies stay. Pointers returned by
// GhGetGameList and GhGetChannelList are no longer valid after this.
void GhMessagesOnDisconnect() {
  Forget(0x09);
  Forget(0x0B);
}

bool GhSendAuthInfo() {
  char language[8] = {};
  StringTableGetLanguageCode(language, 3);
  language[3] = 0;
  std::time_t now = std::time(nullptr);
  std::tm local{}, utc{};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
  // mktime reads both as local time, so the difference is UTC minus local time in minutes. In
  // standard time a zone one hour ahead of UTC gives -60, sent as the same bits in a u32.
  const i32 bias = static_cast<i32>((std::mktime(&utc) - std::mktime(&local)) / 60);
  Payload p;
  p.U32(0).U32(GH_PLATFORM_CODE).U32(GhProductCode()).U32(GH_VERSION_BYTE).Raw(language, 4);
  p.U32(GhLocalAddress()).U32(static_cast<u32>(bias)).U32(0x0409).U32(0x0409).Raw("USA", 4).Text("United States");
  return p.Send(0x50) > 0;
}

// Call it after GhSendAuthInfo, whose reply names the version file awaited here. Polls every 10
// ms. Running out of time records a version status, while an abort returns false and records none.
bool GhSendVersionCheck() {
  const u32 start = PlatGetTickCount();
  while (!GhVersionFileReady()) {
    if (GhIsAborted()) return false;
    if (PlatGetTickCount() - start > GH_REPLY_WAIT_MS) {
      GhSetStatusIfNone(GH_STATUS_VERSION);
      return false;
    }
    PlatSleep(10);
  }
  Payload p;
  p.U32(GhProductCode()).U32(GH_VERSION_BYTE).Text(GhBuildText());
  return p.Send(0x51) > 0;
}

u32 GhRequestFile(const char* name, u32 kind) {
  Payload p;
  // 259 characters is the longest name GhPlainFileName accepts.
  p.U32(kind).U32(0).Text(name, 259);
  p.Send(0x33);
  return 1;
}

u32 GhStopGame() {
  GhSendMessage(0x02, nullptr, 0);
  return 1;
}

const u8* GhGetGameList(const char* name, const char* password, u32, u32) {
  Payload p;
  p.U32(0).U32(0).U32(0).U32(kGameListWanted).Text(name).Text(password).Text("");
  return Ask(0x09, 0x09, p);
}

// Bit 0 of flags means classic, bit 1 asks to join a channel as well. The join goes out only after
// the wait for the unique name (0x0A) has ended. No step's failure is reported: the answer is
// always 1.
u32 GhEnterChat(const char* account, const char* text, u32, const char* channel, u32 flags) {
  GhSetNewsClassic(flags & 1);
  Payload product;
  product.U32(GhProductCode());
  product.Send(0x0B);
  Payload p;
  p.Text(account).Text(text);
  GhClearReply(0x0A);
  if (p.Send(0x0A) > 0) GhWaitReply(0x0A);
  if (flags & 2) GhJoinChannel(channel, 0, flags & 1);
  return 1;
}

u32 GhLeaveChat() {
  GhSendMessage(0x10, nullptr, 0);
  return 1;
}

u32 GhJoinChannel(const char* channel, u32 forced, u32 classic) {
  Payload p;
  // Without a channel name the player's own channel is asked for and forced has no effect: the
  // first field is 5 with the expansion and classic 0, otherwise 1. A named channel sends 2 when
  // forced and 0 when not.
  if (!channel || !channel[0]) {
    p.U32(1 | (Expansion() && !classic ? 4 : 0)).Text(GH_OWN_CHANNEL);
  } else {
    p.U32(forced ? 2 : 0).Text(channel);
  }
  p.Send(0x0C);
  return 1;
}

const char* GhGetChannelList(u32 classic) {
  Payload p;
  p.U32(Expansion() && !classic ? 1 : 0);
  return reinterpret_cast<const char*>(Ask(0x0B, 0x0B, p));
}

u32 GhSendChatCommand(const char* line) {
  if (!line || !line[0]) return 0;
  const size_t n = std::strlen(line);
  // A longer line is refused, not cut; the longest one sent is 510 characters and its end byte.
  if (n >= 511) return 0;
  // Our texts are UTF-8 already.
  return GhSendMessage(0x0E, line, static_cast<u32>(n + 1)) > 0;
}

const char* GhGetUniqueName() {
  std::lock_guard<std::mutex> hold(gLock);
  return gUniqueName;
}

u32 GhCheckAd() {
  Payload p;
  p.U32(GH_PLATFORM_CODE).U32(GhProductCode()).U32(gLastAd).U32(static_cast<u32>(PlatWallSeconds()));
  p.Send(0x15);
  return 1;
}

u32 GhClickAd(u32 id, u32 kind) {
  Payload p;
  p.U32(id).U32(kind ? 1 : 0);
  p.Send(0x16);
  return 1;
}

void GhSendAdReceived() {
  Payload p;
  p.U32(GH_PLATFORM_CODE).U32(GhProductCode()).U32(gLastAd).Text("").Text("");
  p.Send(0x21);
}

const char* GhQueryAdText(u32 id) {
  Payload p;
  p.U32(id);
  const u8* stored = Ask(0x41, 0x41, p);
  // Skips the u32 in front of the text.
  return stored ? reinterpret_cast<const char*>(stored + 4) : nullptr;
}

u32 GhCreateGame(const char* name, const char* password, const char* text, u32 type) {
  GhClearReply(0x1C);
  // Reset before sending, so that GhPollCreateGame does not report the result of an earlier game.
  GhSetReplyValue(0x1C, 0);
  Payload p;
  p.U32(password && password[0] ? 1 : 0).U32(0).U32(type).U32(0).U32(0).Text(name).Text(password).Text(text);
  p.Send(0x1C);
  return 1;
}

// A 0 in created can mean a refusal or that no answer has come yet; the return value tells whether
// a reply was received.
u32 GhPollCreateGame(u32* created) {
  if (created) *created = GhGetReplyValue(0x1C);
  return GhReplyReceived(0x1C);
}

u32 GhNotifyJoin(const char* name, const char* password) {
  Payload p;
  p.U32(GhProductCode()).U32(GH_VERSION_BYTE).Text(name).Text(password);
  p.Send(0x22);
  return 1;
}

u32 GhLeaveGame() {
  GhClearIgnoredInGame();
  GhSendMessage(0x1F, nullptr, 0);
  return 1;
}

const u8* GhGetRealmList() { return Ask(0x40, 0x40, Payload{}); }

const u8* GhRealmLogon(const char* realm, const char* realmPassword) {
  if (!realm) return nullptr;
  // A new key for each attempt, so the proof differs even with the same password and server token.
  // The password itself is not sent, only the key and the proof made from its digest.
  const u32 key = ++gRealmKey;
  u8 digest[20];
  const char* password = realmPassword ? realmPassword : "";
  GhHashData(password, static_cast<u32>(strnlen(password, kTextMax)), digest);
  u8 proof[20];
  GhDoubleDigest(key, GhGetServerToken(), digest, proof);
  std::memset(digest, 0, sizeof(digest));
  Payload p;
  p.U32(key).Raw(proof, 20).Text(realm);
  return Ask(0x3E, 0x3E, p);
}

u32 GhWriteProfile(const char* account, u32 count, const char* const* keys, const char* const* values) {
  Payload p;
  p.U32(kProfileAccounts).U32(count).Text(account);
  // All keys go first and then all values, not in pairs. A null array still writes count empty
  // texts, so the message matches its count.
  for (u32 i = 0; i < count; ++i) p.Text(keys ? keys[i] : nullptr);
  for (u32 i = 0; i < count; ++i) p.Text(values ? values[i] : nullptr);
  return p.Send(0x27) > 0;
}

// Does not wait for the reply. The caller polls GhGetProfileValues with the same count and
// requestId, which must match those in the reply.
u32 GhReadProfile(const char* account, u32 count, u32 requestId, const char* const* keys) {
  Payload p;
  p.U32(kProfileAccounts).U32(count).U32(requestId).Text(account);
  for (u32 i = 0; i < count; ++i) p.Text(keys ? keys[i] : nullptr);
  GhClearReply(0x26);
  return p.Send(0x26) > 0;
}

u32 GhGetProfileValues(u32 count, u32 requestId, char* const* out, const u32* sizes) {
  if (!GhReplyReceived(0x26)) return 0;
  std::lock_guard<std::mutex> hold(gLock);
  const std::vector<u8>& s = gStored[0x26];
  // 13 is the 12 fixed bytes plus the zero that Store appends.
  if (!gHasStored[0x26] || s.size() < 13) return 0;
  if (KLoad32(s.data()) != kProfileAccounts || KLoad32(s.data() + 4) != count || KLoad32(s.data() + 8) != requestId)
    return 0;
  // Leaves out the zero added by Store. It still lies at offset n, so a text starting there reads
  // as empty.
  const u32 n = static_cast<u32>(s.size()) - 1;
  u32 at = 12;
  for (u32 i = 0; i < count; ++i) {
    const char* text = reinterpret_cast<const char*>(s.data() + at);
    const u32 length = static_cast<u32>(strnlen(text, n - at));
    if (out && out[i] && sizes && sizes[i]) {
      // Cuts to the caller's buffer with room for the end byte: "Hello" into 4 bytes becomes
      // "Hel". An entry with no buffer or size 0 is skipped, but its text is still stepped over
      // below.
      const u32 keep = length < sizes[i] ? length : sizes[i] - 1;
      std::memcpy(out[i], text, keep);
      out[i][keep] = 0;
    }
    at += length + 1;
    if (at > n) at = n;
  }
  return 1;
}

u32 GhIsEmailRequested() { return gEmailRequested; }

u32 GhSetEmail(const char* address) {
  // Refused at 256 characters, because Payload::Text would silently cut it to 255 and send a
  // different address.
  if (!address || strnlen(address, 256) >= 256) return 0;
  Payload p;
  p.Text(address);
  return p.Send(0x59) > 0;
}

u32 GhResetPassword(const char* account, const char* address) {
  if (!account || !account[0] || strnlen(account, 256) >= 256) return 0;
  if (!address || !address[0] || strnlen(address, 256) >= 256) return 0;
  Payload p;
  p.Text(account).Text(address);
  return p.Send(0x5A) > 0;
}

u32 GhChangeEmail(const char* account, const char* oldAddress, const char* newAddress) {
  if (!account || !account[0] || strnlen(account, 256) >= 256) return 0;
  // Both addresses must be present, not empty and at most 255 characters, or nothing is sent.
  for (const char* a : {oldAddress, newAddress})
    if (!a || !a[0] || strnlen(a, 256) >= 256) return 0;
  Payload p;
  p.Text(account).Text(oldAddress).Text(newAddress);
  return p.Send(0x5B) > 0;
}
