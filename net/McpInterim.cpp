// Interim realm client: no connection is ever opened and no reply comes,
// unless a test's script plays the realm server.
#include <cstring>
#include <string>
#include <vector>

#include "net/Mcp.h"

namespace {

// The single request waiting for a scripted answer. A new request overwrites it, so an unanswered
// earlier one is forgotten and its done flag stays unset.
struct Pending {
  u32 active = 0;
  u32 polls = 0;
  u32* done = nullptr;
  u32 list = 0;  // the character-list request
};

// All state of the interim client sits in one object, so McpSetScript can reset everything by
// assigning a fresh State.
struct State {
  McpScript script{};
  u32 scripted = 0;
  u32 connecting = 0;  // the connect step runs
  u32 connectCalls = 0;
  u32 connected = 0;
  u32 status = 0;
  u16 replyId = 0;
  u32 logonDone = 0, createDone = 0, deleteDone = 0, convertDone = 0, creationQueued = 0, listDone = 0;
  std::vector<u8> list;
  Pending pending;
  std::string lastRequest;
  McpConnectParams params{};
  McpGameInfo info{};
};
State gState;
// Only its address matters: a non-null handle stands for the running connect step.
const char kHandle = 0;

// Records the request text even without a connection, so McpScriptLastRequest shows what was
// asked: "logon" with "Hero" gives "logon Hero". Only a connected client gets a pending entry for
// McpPoll to answer. The done flag is not cleared here; callers do that through the matching
// setter.
void Request(const char* what, const char* name, u32* done) {
  gState.status = 0;
  gState.lastRequest = std::string(what) + (name ? std::string(" ") + name : "");
  if (!gState.connected) return;
  gState.pending = Pending{1, 0, done};
}

}  // namespace

// connecting stays 1 after the step ends and after a scripted drop, so another connect needs
// McpDisconnect first.
void McpStartConnect(const McpConnectParams& params) {
  if (gState.connecting || !gState.scripted) return;
  gState.params = params;
  gState.connecting = 1;
  gState.connectCalls = 0;
  gState.status = 0;
}

void McpDisconnect() {
  gState.connecting = 0;
  gState.connected = 0;
  gState.pending = Pending{};
}

u32 McpIsConnected() { return gState.connected; }
McpConnectHandle McpGetConnectThread() { return gState.connecting ? &kHandle : nullptr; }

u32 McpConnectThreadHasEnded(McpConnectHandle handle) {
  if (!handle || !gState.connecting) return 1;
  // With connectFrames 2, the first two calls answer 0 and the third ends the step.
  if (++gState.connectCalls <= gState.script.connectFrames) return 0;
  // The step ends; its handle is given back at the next disconnect.
  gState.status = gState.script.connectStatus;
  gState.connected = gState.status == 0;
  return 1;
}

// Answers 1 even on the poll that drops the connection; the next poll answers 0.
u32 McpPoll() {
  if (!gState.connected) return 0;
  Pending& p = gState.pending;
  // A list request ignores replyPolls and is settled on the first poll. With neither a drop nor a
  // reply scripted it stays pending.
  if (p.active && p.list) {
    if (gState.script.listDrops) {
      p.active = 0;
      gState.connected = 0;
      gState.status = 2;
    } else if (gState.script.listReply) {
      p.active = 0;
      McpParseCharacterList(gState.script.listReply, gState.script.listReplySize);
      gState.listDone = 1;
    }
    return 1;
  }
  // With replyPolls 2, the third poll delivers the answer.
  if (p.active && ++p.polls > gState.script.replyPolls) {
    p.active = 0;
    if (gState.script.dropOnRequest) {
      gState.connected = 0;
      gState.status = 2;
    } else {
      gState.status = gState.script.replyStatus;
      // Game requests pass no flag, so only the status shows their answer.
      if (p.done) *p.done = 1;
    }
  }
  return 1;
}

u32 McpGetStatus() { return gState.status; }
u16 McpGetReplyId() { return gState.replyId; }

void McpCharacterLogon(const char* name) { Request("logon", name, &gState.logonDone); }
u32 McpGetLogonDone() { return gState.logonDone; }
void McpSetLogonDone(u32 done) { gState.logonDone = done; }
void McpCreateCharacter(const char* name, u32, u32) { Request("create", name, &gState.createDone); }
u32 McpGetCreateDone() { return gState.createDone; }
void McpSetCreateDone(u32 done) { gState.createDone = done; }
void McpDeleteCharacter(const char* name) { Request("delete", name, &gState.deleteDone); }
u32 McpGetDeleteDone() { return gState.deleteDone; }
void McpSetDeleteDone(u32 done) { gState.deleteDone = done; }
void McpConvertCharacter(const char* name) { Request("convert", name, &gState.convertDone); }
u32 McpGetConvertDone() { return gState.convertDone; }
void McpSetConvertDone(u32 done) { gState.convertDone = done; }
u32 McpRequestCharacterList() {
  gState.list.clear();
  gState.listDone = 0;
  Request("character list", nullptr, nullptr);
  // Set after Request, which rebuilds the pending entry with list 0.
  gState.pending.list = 1;
  return gState.connected;
}
void McpParseCharacterList(const u8* reply, u32 size) {
  // A null reply turns the size into 0 and leaves an empty list.
  gState.list.assign(reply, reply + (reply ? size : 0));
}
const u8* McpGetCharacterListReply() {
  // The pointer leads into gState.list and holds until the next list request, parse or script. An
  // empty list reads as no reply.
  return gState.listDone && !gState.list.empty() ? gState.list.data() : nullptr;
}
u32 McpGetCharacterListReplySize() { return McpGetCharacterListReply() ? static_cast<u32>(gState.list.size()) : 0; }

void McpCreateGame(const u8*, u16) { Request("create game", nullptr, nullptr); }
void McpJoinGame(const char* name, const char*, u16) { Request("join", name, nullptr); }
void McpGetGameList(const u8*, u16) { Request("game list", nullptr, nullptr); }
void McpGetGameInfo(const char* name, u16) { Request("game info", name, nullptr); }
void McpGetLadder(u8, u16) {}
void McpRequestMessages() {}
void McpCancelCreation() {}
void McpFindLadderCharacter(const char*, u32, u32) {}
const char* McpGetGameServerAddress() { return ""; }
u32 McpGetGameToken() { return 0; }
u32 McpGetGameHash() { return 0; }
u32 McpGetQueuePosition() { return 0; }
u32 McpGetCreationQueued() { return gState.creationQueued; }
void McpSetCreationQueued(u32 queued) { gState.creationQueued = queued; }
const McpGameInfo* McpGetReplyRecord() { return &gState.info; }
void McpClearReplyRecord() { gState.info = McpGameInfo{}; }
void McpSetMessageCallback(McpMessageCallback) {}
void McpSetLadderCallbacks(McpLadderReplyCallback, McpLadderDoneCallback) {}

// Seven bits per byte, low part first: 300 is written as 0xAC 0x82 and read back as 2 * 128 + 44.
// Values above 16383 lose their top two bits.
u16 McpReadPackedWord(const u8* bytes) { return static_cast<u16>((bytes[1] & 127) * 128 + (bytes[0] & 127)); }
void McpWritePackedWord(u8* bytes, u16 value) {
  bytes[0] = static_cast<u8>((value & 0x7F) | 0x80);
  bytes[1] = static_cast<u8>(((value >> 7) & 0x7F) | 0x80);
}

// A null script leaves the client unscripted, and McpStartConnect then does nothing.
void McpSetScript(const McpScript* script) {
  McpDisconnect();
  gState = State{};
  if (script) {
    gState.script = *script;
    gState.scripted = 1;
  }
}

const char* McpScriptLastRequest() { return gState.lastRequest.c_str(); }
const McpConnectParams& McpScriptLastParams() { return gState.params; }
