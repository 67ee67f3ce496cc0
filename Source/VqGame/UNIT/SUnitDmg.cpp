#include "VqGame/UNIT/SUnitDmg.h"

// stand-in (damage): nothing makes damage records yet.
void SUnitDmgApplyHitResult(KGAMEDATA*, Unit*, Unit*, DamageRecord*) {}
void SUnitDmgKillUnit(KGAMEDATA*, Unit*, Unit*) {}
void PlayerDamageFree(KGAMEDATA*, Unit*) {}
