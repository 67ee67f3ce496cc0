#include "VqGame/PLAYER/PlrSaveOld.h"

i32 PlrSaveReadOldNoOp(KGAMEDATA*, Unit*) { return 0; }
