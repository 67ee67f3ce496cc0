#include "VqGame/UNIT/SUnitMsg.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmd.h"

void SUnitMsgQueue(Unit* unit, const u8* data, u32 size) {
  if (!unit || size > SUNIT_QUEUED_MSG_MAX) ERROR_HALT(__LINE__);
  auto* m = static_cast<SUnitQueuedMsg*>(MEM_POOL_ALLOC(unit->pMemPool, sizeof(SUnitQueuedMsg)));
  m->pNext = nullptr;
  m->nSize = size;
  if (size) std::memcpy(m->abData, data, size);
  if (unit->pLastQueuedMsg) unit->pLastQueuedMsg->pNext = m;
  else unit->pFirstQueuedMsg = m;
  unit->pLastQueuedMsg = m;
}

void SUnitMsgFreeQueue(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  for (SUnitQueuedMsg* m = unit->pFirstQueuedMsg; m;) {
    SUnitQueuedMsg* next = m->pNext;
    MEM_POOL_FREE(unit->pMemPool, m);
    m = next;
  }
  unit->pFirstQueuedMsg = nullptr;
  unit->pLastQueuedMsg = nullptr;
}

void SUnitRemoveFromClient(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  SCmdSendRemoveUnit(client, unit->eType, unit->dwUnitId);
}

// stand-in (skill messages).
void SUnitQueueHandSkillMessage(Unit*, i32, i32, u32) {}
