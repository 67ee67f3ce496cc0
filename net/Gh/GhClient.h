// The online-service client as the front end, the lobby and the game client
// reach it: one static table of operations, called on the main thread. Long
// work runs on the client's own threads and is polled. Texts are zero-ended
// byte strings; a pointer result stays valid until the same data arrives
// again or the client disconnects.
#pragma once

#include "Platform/PlatTypes.h"

class GHGatewayAccess;

// The error the client recorded: a code and a text parameter or null.
struct GhStatusRecord {
  u32 code;
  const char* text;
};

using GhNewsItemFn = void (*)(u32 unixTime, const char* text);
using GhNewsBeginFn = void (*)();

// The slots in their fixed order (a slot's number is its place).
struct GhClientInterface {
  void (*setOwner)(void* owner);                                                    // 0 the caller's value, kept
  u32 (*connect)();                                                                 // 1 starts the connect thread
  u32 (*logon)(const char* account, const char* password);                          // 2
  u32 (*pollLogon)();                                                               // 3 the logon reply arrived
  u32 (*disconnect)();                                                              // 4 1 when fully stopped
  u32 (*sendChatCommand)(const char* line);                                         // 5
  const char* (*getUniqueName)();                                                   // 6
  u32 (*joinChannel)(const char* channel, u32 forced, u32 classic);                 // 7
  const char* (*getChannelList)(u32 classic);                                       // 8
  u32 (*popMessage)(u32* kind, u8* buffer288);                                      // 9 length taken, 0 none
  u32 (*takeStatus)(GhStatusRecord* out);                                           // 10
  u32 (*requestFile)(const char* name, u32 kind);                                   // 11
  u32 (*checkAd)();                                                                 // 12
  u32 (*createGame)(const char* name, const char* password, const char* text, u32 type);  // 13
  const u8* (*getGameList)(const char* name, const char* password, u32, u32);       // 14
  u32 (*notifyJoin)(const char* name, const char* password);                        // 15
  const u8* (*getRealmList)();                                                      // 16
  // {u32 length, payload}; a payload of 8 bytes is a refusal, else the realm
  // server's connection record.
  const u8* (*realmLogon)(const char* realm, const char* realmPassword);             // 17
  u32 (*applyPatches)(u32* mustRestart);                                            // 18
  u32 (*getDownloadProgress)();                                                     // 19 0-100, 101 done, 102 idle
  u32 (*downloadPatches)(const char* list, u32 size);                               // 20
  u32 (*enterChat)(const char* account, const char* text, u32, const char* channel, u32 flags);  // 21
  u32 (*leaveChat)();                                                               // 22
  u32 (*getVersionByte)();                                                          // 23
  u32 (*createAccount)(const char* account, const char* password);                  // 24
  u32 (*pollCreateAccount)(u32* result);                                            // 25
  u32 (*isConnected)();                                                             // 26 up with no error: logged on
  u32 (*clickAd)(u32 id, u32 kind);                                                 // 27
  void (*cancelDownloads)();                                                        // 28
  u32 (*writeProfile)(const char* account, u32 count, const char* const* keys, const char* const* values);  // 29
  u32 (*readProfile)(const char* account, u32 count, u32 requestId, const char* const* keys);  // 30
  u32 (*getProfileValues)(u32 count, u32 requestId, char* const* out, const u32* sizes);  // 31
  u32 (*getConnectPhase)(u32* phase);                                               // 32
  void (*logPrintf)(const char* format, ...);                                       // 33
  u32 (*logControl)(u32 operation, u32 value);                                      // 34
  u32 (*pollCreateGame)(u32* created);                                              // 35
  u32 (*stopGame)();                                                                // 36
  void (*unused37)();                                                               // 37 always null
  GHGatewayAccess* (*getGateways)();                                                // 38
  u32 (*changePassword)(const char* account, const char* oldPassword, const char* newPassword);  // 39
  u32 (*pollChangePassword)(u32* result);                                           // 40
  const char* (*queryAdText)(u32 id);                                               // 41
  u32 (*beginNews)(GhNewsItemFn item, GhNewsBeginFn begin);                         // 42
  u32 (*endNews)();                                                                 // 43
  u8 (*getRevision)();                                                              // 44
  u32 (*isEmailRequested)();                                                        // 45
  u32 (*setEmail)(const char* address);                                             // 46
  u32 (*resetPassword)(const char* account, const char* address);                   // 47
  u32 (*changeEmail)(const char* account, const char* oldAddress, const char* newAddress);  // 48
  u32 (*leaveGame)();                                                               // 49
  u32 (*cacheFree)(void* buffer);                                                   // 50
  u32 (*cacheRead)(const char* name, u32* fileTime, void** buffer, u32* size);      // 51
  u32 (*cacheWrite)(const char* name, const void* data, u32 size, u32 fileTime, u32 refresh, u32 expiry);  // 52
};
static_assert(sizeof(GhClientInterface) == 53 * sizeof(void (*)()));

// The client's table; called once, before any other operation.
const GhClientInterface* GhClientGetInterface();
// The caller is done with the client.
void GhStatusShutdown();
