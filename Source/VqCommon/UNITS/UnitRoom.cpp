#include "VqCommon/UNITS/UnitRoom.h"

#include "Corbel/Src/ErrorManager.h"

void UnitMarkChanged(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
}
