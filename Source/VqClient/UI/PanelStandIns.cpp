// Stand-ins of the panels not built yet (see the header): each is replaced
// by its panel's own code when that panel lands.
#include "VqClient/UI/PanelStandIns.h"

#include <map>
#include <utility>

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

#define VQ_PANEL_DEFINE_STEP(name) \
  void name() {}
VQ_PANEL_STAND_IN_STEPS(VQ_PANEL_DEFINE_STEP)
#undef VQ_PANEL_DEFINE_STEP



namespace {
std::map<const Unit*, std::pair<u32, u32>> gDrawMarks;
}  // namespace
void ClientUnitSetDrawMarkA(Unit* unit, u32 value) { gDrawMarks[unit].first = value; }
void ClientUnitSetDrawMarkB(Unit* unit, u32 value) { gDrawMarks[unit].second = value; }
u32 ClientUnitGetDrawMarkA(Unit* unit) { return gDrawMarks.count(unit) ? gDrawMarks[unit].first : 0; }
u32 ClientUnitGetDrawMarkB(Unit* unit) { return gDrawMarks.count(unit) ? gDrawMarks[unit].second : 0; }


