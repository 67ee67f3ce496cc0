#include "VqCommon/UNITS/UnitRoom.h"

#include "Corbel/Src/ErrorManager.h"

// Units stand in no room until the world holds rooms.
GameRoom* UnitGetRoom(const Unit*) { return nullptr; }

void UnitMarkChanged(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
}
