// The online-service client until it is built: start and disconnect succeed,
// a connect ends at once with nothing connected, the error it then reports is
// "service unavailable" (18), there is never an update to fetch, and the
// gateway list is empty. So an online path reaches its error and goes back.
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhGateways.h"
#include "net/Gh/GhMessQueue.h"

namespace {

constexpr u32 kNoService = 18;
constexpr u32 kNothingToDownload = 102;

class EmptyGateways final : public GHGatewayAccess {
 public:
  u32 Count() const override { return 0; }
  void SaveAndUnload() override {}
};
EmptyGateways gGateways;

void* gOwner = nullptr;
u32 gConnectAsked = 0;

GhClientInterface MakeTable() {
  GhClientInterface t{};
  t.setOwner = [](void* owner) { gOwner = owner; };
  t.connect = []() -> u32 {
    LogPrintf("Online service: not available in this build");
    gConnectAsked = 1;
    return 1;
  };
  t.disconnect = []() -> u32 {
    gConnectAsked = 0;
    return 1;
  };
  t.takeStatus = [](GhStatusRecord* out) -> u32 {
    if (!out) return 0;
    out->code = gConnectAsked ? kNoService : 0;
    out->text = nullptr;
    return out->code;
  };
  t.isConnected = []() -> u32 { return 0; };
  t.getDownloadProgress = []() -> u32 { return kNothingToDownload; };
  t.getConnectPhase = [](u32* phase) -> u32 {
    if (phase) *phase = 0;
    return 1;
  };
  t.getGateways = []() -> GHGatewayAccess* { return &gGateways; };
  t.isEmailRequested = []() -> u32 { return 0; };
  t.popMessage = GhPopMessage;
  t.logPrintf = GhLogPrintf;
  t.logControl = GhLogControl;
  return t;
}

const GhClientInterface gTable = MakeTable();

}  // namespace

const GhClientInterface* GhClientGetInterface() {
  GhStatusInit();
  return &gTable;
}
