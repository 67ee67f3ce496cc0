/*
 * Builds the client's outgoing messages as byte arrays and hands them to the transport by two
 * routes. Game commands go through SendToServer, which checks the length and drops quick repeats.
 * Create, join, leave, the short reply and the save-file chunks go straight to
 * ClientSendToTransport, so they are neither filtered nor remembered as the last message. Both
 * routes meet there, where the trace sink sees the bytes before they are sent. The last message,
 * the two hooks, the join-token override and the upload progress are file-level state that
 * outlives a single call.
 */
#include "VqClient/UI/LoadingScreen.h"
#include "VqClient/GAME/SCmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/UIStandIn.h"
#include "net/Gh/GhClient.h"
#include "net/SRC/Client.h"
#include "net/SRC/NetClientMsg.h"

namespace {

// One record serves all ids, so the sequence A, B, A sends all three messages even within the
// window: B has overwritten A.
struct LastSent {
  u8 bytes[SCMD_MAX_MESSAGE];
  u32 length;
  u32 tick;
};
// Zeroed, its length 0 matches no message, because SendToServer refuses empty ones; the first
// message therefore goes out at any tick.
LastSent gLast{};
// Progress in 256ths: 0 is the start, 256 the full upload.
i32 gUploadProgress = 0;
ClientTraceSink gTrace = nullptr;
ClientTransportSend gSend = nullptr;

// Copies at most max characters and the end into out (max + 1 bytes).
void CopyText(u8* out, const char* text, u32 max) {
  // Stays 0 for a null text, which therefore becomes an empty string.
  u32 n = 0;
  if (text) {
    while (n < max && text[n]) ++n;
    std::memcpy(out, text, n);
  }
  out[n] = 0;
}

// A value requested through the game flags wins over the class in the settings. Create and join
// both ask here, so they name the same class.
u8 RequestClass() {
  return GameFlagsHasRequestedValue() ? static_cast<u8>(GameFlagsGetRequestedValue()) : ClientGetSettings().characterClass;
}

}  // namespace

void ClientSetTraceSink(ClientTraceSink sink) { gTrace = sink; }
void ClientTraceMessage(u32 direction, const u8* bytes, u32 length) {
  if (gTrace) gTrace(direction, bytes, length);
}
void ClientSetTransportSend(ClientTransportSend send) { gSend = send; }

u32 ClientSendToTransport(const u8* bytes, u32 length) {
  ClientTraceMessage(CLIENT_TRACE_TO_SERVER, bytes, length);
  // A set hook replaces the network send instead of watching it; the result is that of whichever
  // sender ran.
  return gSend ? gSend(bytes, length) : NetClientSend(bytes, length);
}

// The two short ranges leave out 0x0B, which gets the long window. A window of 0 for 0x3A switches
// the repeat test off in SendToServer.
u32 SendSuppressionWindow(u8 id) {
  if ((id >= 0x05 && id <= 0x0A) || (id >= 0x0C && id <= 0x11)) return SCMD_SHORT_WINDOW_MS;
  if (id == 0x3A) return 0;
  return SCMD_LONG_WINDOW_MS;
}

void SendResetLastMessage() { gLast = LastSent{}; }

void SendToServer(const u8* message, u32 length) {
  // Must come before message[0] is read. The limit itself is refused too: 511 bytes is the longest
  // message.
  if (!message || length == 0 || length >= SCMD_MAX_MESSAGE) ERROR_HALT(__LINE__);
  // The age is an unsigned difference, so it survives a wrap of the counter: now 5 and tick
  // 0xFFFFFFFB give 10.
  const u32 now = PlatGetTickCount();
  const u32 window = SendSuppressionWindow(message[0]);
  // A repeat is the same length and the same bytes: a shorter message that
  // equals the start of the last one still goes out.
  if (window != 0 && now - gLast.tick < window && length == gLast.length &&
      std::memcmp(message, gLast.bytes, length) == 0)
    return;
  // A dropped repeat returns before this point and leaves the tick alone. A 200 ms command
  // repeated every 50 ms thus goes out at 0, 200 and 400, instead of being held back for as long
  // as it repeats.
  std::memcpy(gLast.bytes, message, length);
  gLast.length = length;
  gLast.tick = now;
  ClientSendToTransport(message, length);
}

// The parameter itself is the buffer, so kSize must not exceed one byte.
void SendCmdB(u8 id) { SendToServer(&id, NetCMsgB::kSize); }

// The pattern of the fixed senders: the initialiser puts the id in byte 0 and zeroes the rest,
// then each value is stored at its layout offset, independent of struct padding.
void SendCmdW(u8 id, u16 a) {
  u8 m[NetCMsgW::kSize] = {id};
  KStore16(m + NetCMsgW::kA, a);
  SendToServer(m, sizeof(m));
}

void SendCmdWW(u8 id, u16 a, u16 b) {
  u8 m[NetCMsgWW::kSize] = {id};
  KStore16(m + NetCMsgWW::kA, a);
  KStore16(m + NetCMsgWW::kB, b);
  SendToServer(m, sizeof(m));
}

void SendCmdWWW(u8 id, u16 a, u16 b, u16 c) {
  u8 m[NetCMsgWWW::kSize] = {id};
  KStore16(m + NetCMsgWWW::kA, a);
  KStore16(m + NetCMsgWWW::kB, b);
  KStore16(m + NetCMsgWWW::kC, c);
  SendToServer(m, sizeof(m));
}

void SendCmdD(u8 id, u32 a) {
  u8 m[NetCMsgD::kSize] = {id};
  KStore32(m + NetCMsgD::kA, a);
  SendToServer(m, sizeof(m));
}

void SendCmdDD(u8 id, u32 a, u32 b) {
  u8 m[NetCMsgDD::kSize] = {id};
  KStore32(m + NetCMsgDD::kA, a);
  KStore32(m + NetCMsgDD::kB, b);
  SendToServer(m, sizeof(m));
}

void SendCmdDDD(u8 id, u32 a, u32 b, u32 c) {
  u8 m[NetCMsgDDD::kSize] = {id};
  KStore32(m + NetCMsgDDD::kA, a);
  KStore32(m + NetCMsgDDD::kB, b);
  KStore32(m + NetCMsgDDD::kC, c);
  SendToServer(m, sizeof(m));
}

void SendCmdDDDD(u8 id, u32 a, u32 b, u32 c, u32 d) {
  u8 m[NetCMsgDDDD::kSize] = {id};
  KStore32(m + NetCMsgDDDD::kA, a);
  KStore32(m + NetCMsgDDDD::kB, b);
  KStore32(m + NetCMsgDDDD::kC, c);
  KStore32(m + NetCMsgDDDD::kD, d);
  SendToServer(m, sizeof(m));
}

void SendRosterButton(u8 button, u32 flag, u32 playerId) {
  // The flag is reduced to 0 or 1 first; a plain cast to a byte would turn 0x100 into 0.
  u8 m[NetCMsgRosterButton::kSize] = {NetCMsgRosterButton::kId, button, static_cast<u8>(flag ? 1 : 0)};
  KStore32(m + NetCMsgRosterButton::kPlayerId, playerId);
  SendToServer(m, sizeof(m));
}

void SendRosterAction(u8 action, u32 id) {
  u8 m[NetCMsgRosterAction::kSize] = {NetCMsgRosterAction::kId, action};
  KStore32(m + NetCMsgRosterAction::kUnitId, id);
  SendToServer(m, sizeof(m));
}

// Packs the texts back to back, each with its end, and sends just the bytes used. Text "hi" and
// name "Bob" take 3 + 4 bytes, and the empty third text one more, so the length is kText + 8.
void SendChatCmd(const ChatCommand* command) {
  if (!command) ERROR_HALT(__LINE__);
  u8 m[NetCMsgChat::kMaxSize] = {command->id, command->first, command->second};
  u32 at = NetCMsgChat::kText;
  CopyText(m + at, command->text, NetCMsgChat::kTextMax);
  // Measures the copy, not the source, so a text that was cut advances by its cut length.
  at += static_cast<u32>(std::strlen(reinterpret_cast<char*>(m + at))) + 1;
  CopyText(m + at, command->name, NetCMsgChat::kNameMax);
  at += static_cast<u32>(std::strlen(reinterpret_cast<char*>(m + at))) + 1;
  m[at++] = 0;  // the empty third text
  SendToServer(m, at);
}

void BuildGameRequest(const char* gameName, u8 (&m)[46]) {
  static_assert(sizeof(m) == NetCMsgCreate::kSize);
  // Fields that are not filled below, such as difficulty and arena without start options, go out
  // as 0.
  std::memset(m, 0, sizeof(m));
  StartOptions* o = ClientGetStartOptions();
  const u32 type = ClientGetGameType();
  m[0] = NetCMsgCreate::kId;
  CopyText(m + NetCMsgCreate::kGameName, gameName, CLIENT_NAME_SIZE - 1);
  // Type 0 sends kind 3, type 6 kind 1, type 8 kind 2, and the others 0.
  m[NetCMsgCreate::kKind] = type == 0 ? 3 : type == 6 ? 1 : type == 8 ? 2 : 0;
  m[NetCMsgCreate::kClass] = RequestClass();
  CopyText(m + NetCMsgCreate::kCharName, ClientGetSettings().userName, CLIENT_NAME_SIZE - 1);
  m[NetCMsgCreate::kLanguage] = static_cast<u8>(StringTableGetLanguage());
  u32 flags = SCMD_DEFAULT_GAME_FLAGS;
  if (o) {
    m[NetCMsgCreate::kOption1] = startfields::CreateOption(o, 0);
    m[NetCMsgCreate::kDifficulty] = startfields::Difficulty(o);
    KStore16(m + NetCMsgCreate::kArena, o->arena);
    // Settings without flags get (and keep) the default ones.
    if (startfields::GameFlags(o) == 0) startfields::SetGameFlags(o, SCMD_DEFAULT_GAME_FLAGS);
    flags = startfields::GameFlags(o);
    m[NetCMsgCreate::kOption2] = startfields::CreateOption(o, 1);
    m[NetCMsgCreate::kOption3] = startfields::CreateOption(o, 2);
  }
  KStore32(m + NetCMsgCreate::kFlags, flags);
}

namespace {
// The switch is separate from the token, so that 0 can be an override too.
struct RealmJoin {
  bool on = false;
  u32 token = 0;
} gRealmJoin;
}  // namespace

// Stays in force for later joins until it is switched off.
void SCmdSetRealmJoin(bool on, u32 joinToken) {
  gRealmJoin.on = on;
  gRealmJoin.token = joinToken;
}

void BuildJoinGame(u16 joinId, u32 joinToken, u8 (&m)[37]) {
  static_assert(sizeof(m) == NetCMsgJoin::kSize);
  std::memset(m, 0, sizeof(m));
  m[0] = NetCMsgJoin::kId;
  KStore32(m + NetCMsgJoin::kToken, joinToken);
  KStore16(m + NetCMsgJoin::kGameId, joinId);
  m[NetCMsgJoin::kClass] = RequestClass();
  const GhClientInterface* host = ClientGetHostInterface();
  KStore32(m + NetCMsgJoin::kVersion,
           host && host->getVersionByte ? host->getVersionByte() : SCMD_LOCAL_CLIENT_VERSION);
  KStore32(m + NetCMsgJoin::kEdition, SysIsExpansionInstalled() ? SCMD_EDITION_EXPANSION : SCMD_EDITION_CLASSIC);
  KStore32(m + NetCMsgJoin::kBuild, SCMD_BUILD_TOKEN);
  m[NetCMsgJoin::kLanguage] = static_cast<u8>(StringTableGetLanguage());
  CopyText(m + NetCMsgJoin::kCharName, ClientGetSettings().userName, CLIENT_NAME_SIZE - 1);
  // Must follow the first store of the token: it writes to the same offset and so replaces
  // joinToken.
  if (gRealmJoin.on) KStore32(m + NetCMsgJoin::kToken, gRealmJoin.token);
}

void SendGameRequest(const char* gameName) {
  u8 m[NetCMsgCreate::kSize];
  BuildGameRequest(gameName, m);
  ClientSendToTransport(m, sizeof(m));
}

void SendJoinGame(u16 joinId, u32 joinToken) {
  u8 m[NetCMsgJoin::kSize];
  BuildJoinGame(joinId, joinToken, m);
  ClientSendToTransport(m, sizeof(m));
}

// The leave message goes out before any state changes. Types 2 to 5 and above 9 then mark the game
// as ending and disconnected, 6 and 7 ask the host interface to stop the game, and 0, 1, 8 and 9
// do nothing more here.
void SendLeaveGame() {
  const u8 m = NET_CMSG_LEAVE;
  ClientSendToTransport(&m, 1);
  const u32 type = ClientGetGameType();
  if ((type >= 2 && type <= 5) || type > 9) {
    ClientSetGameEnding();
    ClientSetStarted(0);
    ClientSetConnected(0);
  } else if (type == 6 || type == 7) {
    const GhClientInterface* host = ClientGetHostInterface();
    if (host && host->stopGame) host->stopGame();
  }
}

void SendShortReply() {
  const u8 m = NET_CMSG_SHORT_REPLY;
  ClientSendToTransport(&m, 1);
}

namespace {

// The save file of the user, or false when it cannot be read.
bool LoadSaveFileForUpload(std::vector<u8>* out) {
  const char* user = ClientGetSettings().userName;
  // An empty name halts, unlike an unreadable file, which returns false to the caller.
  if (!user[0]) ERROR_HALT(__LINE__);
  // A name is a file name, never a path.
  if (std::strpbrk(user, "\\/:") || std::strcmp(user, ".") == 0 || std::strcmp(user, "..") == 0) return false;
  char folder[1024];
  if (!SysGetSavePath(folder, sizeof(folder))) return false;
  char path[1024 + 32];
  // Folder and name are joined without a separator, so the folder must already end in one.
  std::snprintf(path, sizeof(path), "%s%s.vqs", folder, user);
  const std::string host = PlatPathToHost(path);
  return !host.empty() && PlatFileReadAll(host.c_str(), out);
}

// The count travels in one byte, so n may be 255 at most. The total is the size of the whole file,
// and a zero byte follows the data. With n at 0 the data pointer is not read.
void SendChunk(const u8* data, u32 n, u32 total) {
  u8 m[NetCMsgSaveChunk::SizeOf(NetCMsgSaveChunk::kDataMax)] = {NetCMsgSaveChunk::kId, static_cast<u8>(n)};
  KStore32(m + NetCMsgSaveChunk::kTotal, total);
  if (n) std::memcpy(m + NetCMsgSaveChunk::kData, data, n);
  m[NetCMsgSaveChunk::kData + n] = 0;
  ClientSendToTransport(m, NetCMsgSaveChunk::SizeOf(n));
}

}  // namespace

BOOL SendSaveFile(BOOL showProgress) {
  std::vector<u8> file;
  if (!LoadSaveFileForUpload(&file)) {
    LogPrintf("The save file of \"%s\" could not be read for the upload; the game ends.",
              ClientGetSettings().userName);
    ClientEndGameWithCode(6);
    return 0;
  }
  const u32 size = static_cast<u32>(file.size());
  // A file of 600 bytes gives two full chunks and a last one of 90. The last chunk is sent even
  // when empty: 510 bytes give 255, 255 and 0.
  const u32 chunks = size / SCMD_UPLOAD_CHUNK;
  if (showProgress) UploadProgressAnimate(0, 0);
  for (u32 i = 0; i < chunks; ++i) {
    SendChunk(file.data() + i * SCMD_UPLOAD_CHUNK, SCMD_UPLOAD_CHUNK, size);
    if (showProgress) UploadProgressAnimate(static_cast<i32>(i), static_cast<i32>(chunks));
  }
  SendChunk(file.data() + chunks * SCMD_UPLOAD_CHUNK, size % SCMD_UPLOAD_CHUNK, size);
  UploadProgressSet(static_cast<i32>(chunks), static_cast<i32>(chunks));
  return 1;
}

// A total of 0 yields 0 instead of a division by zero.
void UploadProgressSet(i32 done, i32 total) { gUploadProgress = total > 0 ? done * 256 / total : 0; }
i32 UploadProgressGet() { return gUploadProgress; }

// Runs from done/total up to one step short of (done + 1)/total: 0 of 2 gives 0, 16, 32 up to 112,
// and 1 of 2 goes on at 128. It sleeps in the caller's thread, about two seconds a call, so a
// shown upload waits that long after each full chunk.
void UploadProgressAnimate(i32 done, i32 total) {
  for (i32 step = 0; step < static_cast<i32>(SCMD_UPLOAD_STEPS); ++step) {
    gUploadProgress = total > 0 ? (done * 2048 + 256 * step) / (total * 8) : 0;
    UILoadingScreenDraw(0);
    PlatSleep(SCMD_UPLOAD_STEP_MS);
  }
}
