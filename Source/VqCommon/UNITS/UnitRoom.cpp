#include "VqCommon/UNITS/UnitRoom.h"

// Units stand in no room until the world holds rooms.
GameRoom* UnitGetRoom(const Unit*) { return nullptr; }
