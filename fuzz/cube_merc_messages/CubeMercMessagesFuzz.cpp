// The cube and the mercenary's items from any bytes: values written into the
// loaded recipes (ops, params, inputs, outputs), items put into the cube or
// onto the cursor, then 0x4F actions 23 and 24 and 0x61 with any location,
// for a mercenary of one of several classes. After each step every item is
// in one place, and a transmutation either left the cube as it was or took
// every input. Nothing halts or leaks.
//
// Input: a header byte (the mercenary's class), then eight bytes a step: the
// kind and seven bytes of its values.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CubeSoak.h"
#include "DataHost.h"
#include "ItemScript.h"
#include "PartyScript.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrCube.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr size_t kStep = 8, kMaxSteps = 40;
constexpr i32 kMercClasses[] = {271, 338, 359, 560, 561};
const char* const kCodes[] = {"hp1", "mp1", "swd", "gmr", "rin", "amu", "cap", "bhm", "spr", "hlm", "leg", "tax"};

std::vector<CubeMainRecord> gRecipes;

// One value of a recipe, by the step's bytes.
void WriteRecipe(const uint8_t* b) {
  if (gRecipes.empty()) return;
  CubeMainRecord& r = sgptCubeMain[b[1] % sgnCubeMain];
  const uint32_t v = KLoad32(b + 3);
  CubeInput& in = r.aInputs[b[2] % NUM_CUBE_INPUTS];
  CubeOutput& out = r.aOutputs[b[2] % NUM_CUBE_OUTPUTS];
  CubeMod& mod = out.aMods[b[3] % NUM_CUBE_MODS];
  switch (b[2] >> 3 & 15) {
    case 0: r.nOp = static_cast<u8>(v); break;
    case 1: r.nParam = static_cast<i32>(v); break;
    case 2: r.nValue = static_cast<i32>(v); break;
    case 3: r.nNumInputs = static_cast<u8>(v % 8); break;
    case 4: in.wFlags = static_cast<u16>(v); break;
    case 5: in.wItem = static_cast<u16>(v); break;
    case 6: in.nQuality = static_cast<u8>(v); in.nQuantity = static_cast<u8>(v >> 8); break;
    case 7: in.wItemId = static_cast<u16>(v); break;
    case 8: out.wFlags = static_cast<u16>(v); break;
    case 9: out.wItem = static_cast<u16>(v); break;
    case 10: out.nType = static_cast<i8>(v); break;
    case 11: out.nQuality = static_cast<u8>(v); out.nQuantity = static_cast<u8>(v >> 8); break;
    case 12: out.nLvl = static_cast<u8>(v); out.nPLvl = static_cast<u8>(v >> 8); out.nILvl = static_cast<u8>(v >> 16); break;
    case 13: out.wItemId = static_cast<u16>(v); break;
    case 14: mod.nMod = static_cast<i32>(static_cast<i16>(v)); mod.nModParam = static_cast<i16>(v >> 16); break;
    default: mod.nModMin = static_cast<i16>(v); mod.nModMax = static_cast<i16>(v >> 16); mod.nModChance = b[7]; break;
  }
  r.nEnabled = 1;
}

std::set<u32> CubeIds(Unit* p) {
  std::set<u32> ids;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
    if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) ids.insert(it->dwUnitId);
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("cube_merc_messages");
  gRecipes.assign(sgptCubeMain, sgptCubeMain + sgnCubeMain);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + kStep || size > 1 + kStep * kMaxSteps) return 0;
  // Each input starts from the kit's recipes.
  std::copy(gRecipes.begin(), gRecipes.end(), sgptCubeMain);
  PlrCubeSetDate(1 + data[0] % 28, 1 + data[0] % 7);
  vqsrv::PartySession s(vqsrv::kUnitGameSeed, vqsrv::ItemGameFlags({}));
  KGAMEDATA* game = s.World().Game();
  Unit* p = s.MakePlayer("Cuber", 20, 0, true, {"box"});
  FuzzCheck(p != nullptr);
  Unit* merc = nullptr;
  u32 mercId = 0;
  const i32 cls = kMercClasses[data[0] % (sizeof(kMercClasses) / sizeof(kMercClasses[0]))];
  i32 x = 0, y = 0;
  GameRoom* room = nullptr;
  if (DataTablesGetMonStatsRecord(cls) && s.World().TownSquare(40, &x, &y, &room))
    merc = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
  if (merc) {
    if (!merc->pInventory) INVENTORYAlloc(game->pMemPool, merc);
    StatsSetUnitStat(merc, 0, 100, 0);
    StatsSetUnitStat(merc, 2, 100, 0);
    StatsSetUnitStat(merc, 12, 30, 0);
    PlayerPetsAddHireling(game, p, merc, PET_KIND_MERCENARY, 1, 2, 3);
    mercId = merc->dwUnitId;
  }
  u32 made = 0;
  for (size_t at = 1; at + kStep <= size; at += kStep) {
    const uint8_t* b = data + at;
    const std::set<u32> before = CubeIds(p);
    bool transmuted = false;
    switch (b[0] % 7) {
      case 0:
        WriteRecipe(b);
        break;
      case 1:
      case 2: {
        Unit* item = vqsrv::CubeMakeItem(game, kCodes[b[1] % (sizeof(kCodes) / sizeof(kCodes[0]))], made, 2 + made % 3);
        ++made;
        if (item) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
        if (!item) break;
        if (b[0] % 7 == 1) {
          ITEMSDataSetPage(item, CUBE_PAGE);
          if (!ItemModeAutoPlaceInPage(game, p, item, 0, CUBE_PAGE, __FILE__, __LINE__)) SUnitRemove(game, item);
        } else if (!ItemModePutOnCursor(game, p, item)) {
          SUnitRemove(game, item);
        }
        break;
      }
      case 3:
      case 4: {
        // Opened by using the cube item, unless the step leaves it shut.
        if (b[1] & 1)
          for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
            if (vqsrv::ItemCodeText(ITEMSGetCode(it)) == "box") SUnitSetInteractTarget(p, UNIT_ITEM, it->dwUnitId);
        const i32 action = b[0] % 7 == 3 ? CUBE_ACTION_TRANSMUTE : CUBE_ACTION_CLOSE;
        std::vector<u8> m = {0x4F, u8(action), u8(action >> 8), b[2], b[3], b[4], b[5]};
        // Now and then a length the message does not have.
        if ((b[6] & 7) == 7) m.resize(1 + b[6] % 6);
        s.Send(p, m);
        transmuted = action == CUBE_ACTION_TRANSMUTE;
        break;
      }
      case 5: {
        std::vector<u8> m = {0x61, b[1], b[2]};
        if ((b[3] & 7) == 7) m.resize(b[4] % 6);
        if (!m.empty()) s.Send(p, m);
        break;
      }
      default:
        s.Frames(1 + b[1] % 3);
        break;
    }
    s.Received();
    if (transmuted) {
      // Inputs go only all together, when something was made.
      const std::set<u32> after = CubeIds(p);
      if (after != before)
        for (u32 id : before) {
          if (after.count(id)) std::fprintf(stderr, "cube_merc_messages: input %u stayed beside the outputs\n", id);
          FuzzCheck(!after.count(id));
        }
    }
    std::string counts;
    Unit* hired = mercId ? SUnitFindUnit(game, UNIT_MONSTER, mercId) : nullptr;
    const bool one = vqsrv::CubeItemsInOnePlace(game, {p, hired}, &counts);
    if (!one) std::fprintf(stderr, "cube_merc_messages: %s\n", counts.c_str());
    FuzzCheck(one);
  }
  PlrCubeSetDate(0, 0);
  return 0;
}
