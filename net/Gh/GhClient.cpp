// The online-service client's table of operations.
#include "net/Gh/GhClient.h"

#include "net/Gh/CACHE.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhGateways.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhMessages.h"
#include "net/Gh/GhNews.h"
#include "net/Gh/GhSend.h"

namespace {

void* gOwner = nullptr;

// The table's callers use 32-bit times and the cache 64-bit ones, so only the low half goes back.
// It is written even when the read fails; test the result first.
u32 CacheRead(const char* name, u32* fileTime, void** buffer, u32* size) {
  u64 time = 0;
  const u32 ok = GhCacheRead(name, &time, buffer, size);
  if (fileTime) *fileTime = static_cast<u32>(time);
  return ok;
}

u32 CacheWrite(const char* name, const void* data, u32 size, u32 fileTime, u32 refresh, u32 expiry) {
  const u64 time = fileTime;
  return GhCacheWrite(name, data, size, &time, refresh, expiry);
}

// Loads on every call, so the caller gets the list without a separate step.
GHGatewayAccess* Gateways() {
  GHGatewayAccess* g = GhGateways();
  g->Load();
  return g;
}

u8 Revision() { return GH_REVISION; }
u32 VersionByte() { return GH_VERSION_BYTE; }

// Filled by position, so the order must match GhClientInterface exactly, the null in slot 37
// included. Swapping two entries of the same type, such as GhStopGame and GhLeaveGame, would still
// compile.
constexpr GhClientInterface kTable = {
    [](void* owner) { gOwner = owner; },
    GhConnect,
    GhLogon,
    GhPollLogon,
    GhDisconnect,
    GhSendChatCommand,
    GhGetUniqueName,
    GhJoinChannel,
    GhGetChannelList,
    GhPopMessage,
    GhTakeStatus,
    GhRequestFile,
    GhCheckAd,
    GhCreateGame,
    GhGetGameList,
    GhNotifyJoin,
    GhGetRealmList,
    GhRealmLogon,
    GhApplyPatches,
    GhGetDownloadProgress,
    GhDownloadPatches,
    GhEnterChat,
    GhLeaveChat,
    VersionByte,
    GhCreateAccount,
    GhPollCreateAccount,
    GhIsConnected,
    GhClickAd,
    GhCancelDownloads,
    GhWriteProfile,
    GhReadProfile,
    GhGetProfileValues,
    GhGetConnectPhase,
    GhLogPrintf,
    GhLogControl,
    GhPollCreateGame,
    GhStopGame,
    nullptr,
    Gateways,
    GhChangePassword,
    GhPollChangePassword,
    GhQueryAdText,
    GhBeginNews,
    GhEndNews,
    Revision,
    GhIsEmailRequested,
    GhSetEmail,
    GhResetPassword,
    GhChangeEmail,
    GhLeaveGame,
    GhCacheFree,
    CacheRead,
    CacheWrite,
};

}  // namespace

// One shared instance, built at first use: the table's callers and a finished gateway download
// work on the same object.
GHGatewayAccess* GhGateways() {
  static GHGatewayAccess gateways;
  return &gateways;
}

// The status setup runs before the table is handed out, hence before any operation called through
// it.
const GhClientInterface* GhClientGetInterface() {
  GhStatusInit();
  return &kTable;
}
