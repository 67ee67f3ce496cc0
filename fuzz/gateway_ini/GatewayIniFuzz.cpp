// Any bytes as a gateway INI text and as a stored gateway list: the list that
// results has the list's layout, every accessor answers within it, and the
// recorded choice loads back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "Tessel/KReg.h"
#include "fuzz/FuzzRoot.h"
#include "net/Gh/GatherhallGW.h"

namespace {

// Both halves of a test input start with this, so that no override or product value saved earlier
// is still there when a list is loaded.
void Forget() {
  KRegDeleteValue(GH_GATEWAY_KEY, GH_GATEWAY_OVERRIDE_VALUE, KREG_FLAG_SERVICE_ROOT);
  KRegDeleteValue(GH_GATEWAY_KEY, GH_GATEWAY_PRODUCT_VALUE, KREG_FLAG_SERVICE_ROOT);
}

// Gateways are numbered from 1, and the walk steps one past each end on purpose. With two gateways
// n runs from 0 to 3, and 0 and 3 must give empty texts, never null, since strlen reads them. A
// current gateway of 0 is allowed only while the list is empty.
void Walk(const GHGatewayAccess& gateways) {
  const u32 count = gateways.NumGateways();
  if (gateways.CurGateway() > count || (count && gateways.CurGateway() == 0)) std::abort();
  for (u32 n = 0; n <= count + 1; ++n) {
    const size_t lengths = std::strlen(gateways.DNS(n)) + std::strlen(gateways.Name(n)) + std::strlen(gateways.Realm(n));
    if ((n == 0 || n > count) && lengths) std::abort();
    const i32 zone = gateways.GMT(n);
    if (zone < -24 || zone > 24) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string data = FuzzRoot() + "/install";
  PlatMakeDirs((data + "/Data/Global").c_str());
  // sizeof also counts the literal's own terminator, so the file ends in two zero bytes, the
  // second closing the list.
  const char realms[] = "127.0.0.1\0Local\0gw.example\0Far\0";
  PlatFileWriteAtomic((data + "/Data/Global/Realms.bin").c_str(), realms, sizeof(realms));
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(data) + "\\").c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Forget();
  {
    GHGatewayAccess gateways;
    gateways.UpdateGatewaysFromIni(text.c_str());
    Walk(gateways);
    const u32 count = gateways.NumGateways();
    if (count) gateways.SetCurGateway(count);
    // The last gateway is chosen, but the recorded number is expected to stop at
    // GH_GATEWAY_MAX_CURRENT, so a longer list loads back with that lower choice.
    const u32 chosen = count < GH_GATEWAY_MAX_CURRENT ? count : GH_GATEWAY_MAX_CURRENT;
    gateways.SaveAndUnload();
    GHGatewayAccess again;
    again.Load();
    Walk(again);
    if (count && (again.NumGateways() != count || again.CurGateway() != chosen)) std::abort();
    again.SaveAndUnload();
  }
  // The same bytes as a stored list.
  Forget();
  if (size && size < GH_GATEWAY_MAX_LIST) {
    KRegSaveData(GH_GATEWAY_KEY, GH_GATEWAY_PRODUCT_VALUE, KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, data,
                 static_cast<u32>(size));
    GHGatewayAccess stored;
    stored.Load();
    Walk(stored);
    // The check runs one way: bytes that GhGatewayListTexts rejects must load as no gateways,
    // while accepted bytes may still give none.
    if (stored.NumGateways() && !GhGatewayListTexts(reinterpret_cast<const char*>(data), static_cast<u32>(size)))
      std::abort();
    stored.SaveAndUnload();
  }
  return 0;
}
