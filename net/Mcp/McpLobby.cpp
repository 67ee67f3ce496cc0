// The lobby's realm calls (net/Mcp.h) over the realm client: each request
// with its reply flag, and "connected" meaning the startup was accepted.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "net/Mcp.h"
#include "net/Mcp/McpConnect.h"

namespace {

// Only its address is used, as a non-null handle that gives nothing of the real thread away.
const char kHandle = 0;
u16 gDeleteId = 0;
McpMessageCallback gMessageCallback = nullptr;

// Under the test clock the main thread's frames take no real time, so the
// realm's answer would come after a number of frames that depends on the
// machine's load. The first look after a start or a request waits for it in
// real time (bounded), so runs repeat. The connect step sleeps on the test
// clock, which moves a millisecond with each real one meanwhile.
bool gConnectAwaited = false;
// Set by Sent and used up by the first poll that settles, so one request causes at most one wait.
bool gReplyAwaited = false;
constexpr u32 kSettleConnectMs = 300;
constexpr u32 kSettleReplyMs = 1000;

// Takes the mark only on the main thread under the test clock; in other cases the mark stays set
// and nobody waits.
bool Settling(bool* awaited) {
  if (!*awaited || !PlatTestClockActive() || !PlatTestClockIsMainThread()) return false;
  *awaited = false;
  return true;
}

void SettleConnect() {
  if (!Settling(&gConnectAwaited)) return;
  // Gives up after 300 steps. The mark is already used up by then, so later looks report the
  // unfinished connect without waiting again.
  for (u32 ms = 0; ms < kSettleConnectMs && !mcp::McpConnectThreadHasEnded(); ++ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PlatTestClockAdvanceTo(PlatTestClockNow() + 1);
  }
}

// Called by the character requests only; game, ladder and message requests are polled without a
// settling wait.
void Sent() { gReplyAwaited = true; }

// Skips 0 when the counter wraps from 65535, because Request::Send takes 0 as no id and the reply
// would then fail the comparison. The id replaces any other pending one, so an unanswered game
// request's reply is ignored afterwards.
u16 NextDeleteId() {
  if (++gDeleteId == 0) ++gDeleteId;
  return gDeleteId;
}

// The bytes need not contain a terminator, so the length bounds the search. The text lives only
// for the call, and the callback must copy what it keeps.
void MessageHook(const u8* bytes, u32 length) {
  if (!gMessageCallback) return;
  const std::string text(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), length));
  gMessageCallback(mcp::McpGetMessageIndex(), text.c_str());
}

McpLadderReplyCallback gLadderCallback = nullptr;

void LadderHook(u32 n, u32 kind, const u8* entries) {
  u32 first = 0, count = 0;
  mcp::McpGetTableRecord(&first, &count);
  if (gLadderCallback) gLadderCallback(first, count, n, kind, entries);
}

}  // namespace

void McpStartConnect(const McpConnectParams& params) {
  mcp::McpStartConnect(params);
  gConnectAwaited = true;
}
void McpDisconnect() { mcp::McpDisconnect(); }

// Asks whether a connect was started first, because without a thread the ended test is true and
// the accepted value may come from an earlier connection.
u32 McpIsConnected() {
  SettleConnect();
  u32 accepted = 0;
  return mcp::McpConnectStarted() && mcp::McpConnectThreadHasEnded(&accepted) && accepted && mcp::McpIsConnected()
             ? 1
             : 0;
}

McpConnectHandle McpGetConnectThread() { return mcp::McpConnectStarted() ? &kHandle : nullptr; }
u32 McpConnectThreadHasEnded(McpConnectHandle handle) {
  // No handle means no connect step is running, so a caller waiting on it is let go.
  if (!handle) return 1;
  SettleConnect();
  return mcp::McpConnectThreadHasEnded() ? 1 : 0;
}

u32 McpPoll() {
  if (!McpIsConnected()) {
    // The replies that came before the connection was lost still count.
    if (!mcp::McpConnectStarted() || !mcp::McpConnectThreadHasEnded()) return 0;
    // Takes up to 64 replies still queued; without a socket these calls do nothing.
    for (u32 i = 0; i < 64; ++i) mcp::McpPoll();
    // A failure code left by one of those replies is kept, as it tells more than a lost
    // connection.
    if (mcp::McpGetStatus() == 0) mcp::McpSetStatus(mcp::MCP_STATUS_LOST);
    return 0;
  }
  if (Settling(&gReplyAwaited)) {
    // Measured in real time because the test clock may stand still here. The loop ends with the
    // first reply, a lost connection or after a second.
    const auto start = std::chrono::steady_clock::now();
    u32 dispatched = 0;
    while (mcp::McpPoll(&dispatched) && !dispatched && mcp::McpIsConnected() &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kSettleReplyMs))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }
  mcp::McpPoll();
  return 1;
}

u32 McpGetStatus() { return mcp::McpGetStatus(); }
u16 McpGetReplyId() { return mcp::McpGetReplyRequestId(); }

// Does not lower the flag, so the caller clears it with McpSetLogonDone(0) before asking again.
void McpCharacterLogon(const char* name) {
  Sent();
  mcp::McpSendRequest07(name);
}
u32 McpGetLogonDone() { return mcp::McpGetReplyFlag(0x07); }
void McpSetLogonDone(u32 done) { mcp::McpSetReplyFlag(0x07, done); }
void McpCreateCharacter(const char* name, u32 characterClass, u32 flags) {
  Sent();
  mcp::McpSendRequest02(characterClass, static_cast<u16>(flags), name);
}
u32 McpGetCreateDone() { return mcp::McpGetReplyFlag(0x02); }
void McpSetCreateDone(u32 done) { mcp::McpSetReplyFlag(0x02, done); }
void McpDeleteCharacter(const char* name) {
  Sent();
  mcp::McpSendRequest0A(NextDeleteId(), name);
}
u32 McpGetDeleteDone() { return mcp::McpGetReplyFlag(0x0A); }
void McpSetDeleteDone(u32 done) { mcp::McpSetReplyFlag(0x0A, done); }
void McpConvertCharacter(const char* name) {
  Sent();
  mcp::McpSendRequest18(name);
}
u32 McpGetConvertDone() { return mcp::McpGetReplyFlag(0x18); }
void McpSetConvertDone(u32 done) { mcp::McpSetReplyFlag(0x18, done); }

u32 McpRequestCharacterList() {
  // Cleared before the connection test, so a list that shows up later is the answer to a new
  // request even if this one fails.
  mcp::McpClearCharacterList();
  if (!McpIsConnected()) return 0;
  Sent();
  return mcp::McpSendCharacterListRequest() ? 1 : 0;
}
void McpParseCharacterList(const u8* reply, u32 size) {
  // A null or empty reply forgets the list, whereas a malformed one leaves the former list
  // standing.
  if (!reply || !size) {
    mcp::McpClearCharacterList();
    return;
  }
  mcp::McpParseCharacterList(reply, size);
}
const u8* McpGetCharacterListReply() { return mcp::McpGetCharacterListReply(nullptr); }
u32 McpGetCharacterListReplySize() {
  u32 length = 0;
  mcp::McpGetCharacterListReply(&length);
  return length;
}

// The caller's record: the three texts (16, 16 and 32 bytes), then the u32
// and the three bytes.
void McpCreateGame(const u8* record, u16 requestId) {
  // The caller must supply at least 71 bytes: texts at 0, 16 and 32, the number at 64 and the
  // three bytes at 68 to 70.
  mcp::McpCreateGameRecord r{};
  std::memcpy(r.name, record, 16);
  std::memcpy(r.password, record + 16, 16);
  std::memcpy(r.description, record + 32, 32);
  std::memcpy(&r.value, record + 64, 4);
  std::memcpy(r.bytes, record + 68, 3);
  mcp::McpSendCreateGame(requestId, r);
}
void McpJoinGame(const char* name, const char* password, u16 requestId) {
  mcp::McpSendJoinGame(requestId, name, password);
}
// The filter record: the u32 filter first.
void McpGetGameList(const u8* filter, u16 requestId) {
  u32 value = 0;
  if (filter) std::memcpy(&value, filter, 4);
  mcp::McpSendGameListRequest(requestId, value, "");
}
void McpGetGameInfo(const char* name, u16 requestId) { mcp::McpSendGameInfoRequest(requestId, name); }
void McpGetLadder(u8 category, u16 start) { mcp::McpSendRequest11(category, start); }
void McpRequestMessages() { mcp::McpSendBareRequest(0x12); }
void McpCancelCreation() { mcp::McpSendBareRequest(0x13); }
void McpFindLadderCharacter(const char* name, u32 hardcore, u32 expansion) {
  mcp::McpSendRequest16(hardcore, expansion, name);
}
const char* McpGetGameServerAddress() { return mcp::McpGetGameServerAddress(); }
u32 McpGetGameToken() { return mcp::McpGetGameToken(); }
u32 McpGetGameHash() { return mcp::McpGetGameHash(); }
u32 McpGetQueuePosition() { return mcp::McpGetQueueValue(); }
u32 McpGetCreationQueued() { return mcp::McpGetReplyFlag(0x14); }
void McpSetCreationQueued(u32 queued) { mcp::McpSetReplyFlag(0x14, queued); }
// Points at the live record, not a copy, so later replies and McpClearReplyRecord change what the
// caller sees.
const McpGameInfo* McpGetReplyRecord() { return &mcp::McpGetGameInfo(); }
void McpClearReplyRecord() { mcp::McpClearGameInfo(); }
void McpSetMessageCallback(McpMessageCallback callback) {
  gMessageCallback = callback;
  mcp::McpSetHook12(callback ? MessageHook : nullptr);
}
// The two callbacks are independent: done is heard even without a reply callback, but not for the
// empty reply.
void McpSetLadderCallbacks(McpLadderReplyCallback reply, McpLadderDoneCallback done) {
  gLadderCallback = reply;
  mcp::McpSetTableHooks(reply ? LadderHook : nullptr, done);
}

u16 McpReadPackedWord(const u8* bytes) { return static_cast<u16>((bytes[1] & 127) * 128 + (bytes[0] & 127)); }
// Holds 14 bits, up to 16383; higher bits are lost. 300 is 2 * 128 + 44 and becomes 0xAC, 0x82.
// The set top bit keeps both bytes from being zero, and reading masks it off.
void McpWritePackedWord(u8* bytes, u16 value) {
  bytes[0] = static_cast<u8>((value & 0x7F) | 0x80);
  bytes[1] = static_cast<u8>(((value >> 7) & 0x7F) | 0x80);
}
