// The client's messages to the server: the one sender of game messages with
// its size limit and its suppression of repeats, the fixed-layout senders the
// rest of the client calls, and the connection messages (create, join, leave,
// the short reply and the save-file upload) that go straight to the transport.
#pragma once

#include "Platform/PlatTypes.h"

// A game message must be shorter than this.
inline constexpr u32 SCMD_MAX_MESSAGE = 512;
// Repeats of the same bytes within these windows are dropped.
inline constexpr u32 SCMD_SHORT_WINDOW_MS = 50;
inline constexpr u32 SCMD_LONG_WINDOW_MS = 200;
inline constexpr u32 SCMD_UPLOAD_CHUNK = 255;
inline constexpr u32 SCMD_UPLOAD_STEPS = 8;
inline constexpr u32 SCMD_UPLOAD_STEP_MS = 250;
// Values of message 0x68 that the online service may check.
// The join's client version without an online service: the one a server's
// own join check takes.
inline constexpr u32 SCMD_LOCAL_CLIENT_VERSION = 14;
inline constexpr u32 SCMD_EDITION_EXPANSION = 0x56514558;  // "XEQV"
inline constexpr u32 SCMD_EDITION_CLASSIC = 0x56514344;    // "DCQV"
inline constexpr u32 SCMD_BUILD_TOKEN = 0x0000010E;
// Game flags sent when the start-up settings hold none.
inline constexpr u32 SCMD_DEFAULT_GAME_FLAGS = 0x100004;

// The suppression window of an id: 50 ms, 200 ms, or 0 for none.
u32 SendSuppressionWindow(u8 id);
void SendToServer(const u8* message, u32 length);
// Forgets the last message (it starts zeroed).
void SendResetLastMessage();

void SendCmdB(u8 id);
void SendCmdW(u8 id, u16 a);
void SendCmdWW(u8 id, u16 a, u16 b);
void SendCmdWWW(u8 id, u16 a, u16 b, u16 c);
void SendCmdD(u8 id, u32 a);
void SendCmdDD(u8 id, u32 a, u32 b);
void SendCmdDDD(u8 id, u32 a, u32 b, u32 c);
void SendCmdDDDD(u8 id, u32 a, u32 b, u32 c, u32 d);
void SendRosterButton(u8 button, u32 flag, u32 playerId);
void SendRosterAction(u8 action, u32 id);

// The chat line's request: the texts are cut to 255 and 15 characters.
struct ChatCommand {
  u8 id;
  u8 first;
  u8 second;
  char text[256];
  char name[16];
};
void SendChatCmd(const ChatCommand* command);

// Builders of the connection messages (the senders below use them).
void BuildGameRequest(const char* gameName, u8 (&out)[46]);
void BuildJoinGame(u16 joinId, u32 joinToken, u8 (&out)[37]);
// A realm game's join token for a run without the front end that fills it
// (the bot): sent in place of the start options' one. Off by default.
void SCmdSetRealmJoin(bool on, u32 joinToken = 0);

void SendGameRequest(const char* gameName);
void SendJoinGame(u16 joinId, u32 joinToken);
void SendLeaveGame();
void SendShortReply();
// Uploads the character's save file in chunks of 255 bytes. A file that
// cannot be read ends the game with end code 6 and a log line; 0 then.
BOOL SendSaveFile(BOOL showProgress);

void UploadProgressSet(i32 done, i32 total);
i32 UploadProgressGet();
// Eight steps of 250 ms towards done/total, the loading screen drawn at each.
void UploadProgressAnimate(i32 done, i32 total);

// Every message the client hands the transport, in either direction, passes
// the observer (a driver's trace); null removes it.
enum : u32 { CLIENT_TRACE_TO_SERVER = 0, CLIENT_TRACE_FROM_SERVER = 1 };
using ClientTraceSink = void (*)(u32 direction, const u8* bytes, u32 length);
void ClientSetTraceSink(ClientTraceSink sink);
void ClientTraceMessage(u32 direction, const u8* bytes, u32 length);
// What the client hands the transport; tests may catch it (null: the transport).
using ClientTransportSend = u32 (*)(const u8* bytes, u32 length);
void ClientSetTransportSend(ClientTransportSend send);
u32 ClientSendToTransport(const u8* bytes, u32 length);
