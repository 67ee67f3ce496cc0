#include "VqCommon/ITEMS/ItemsData.h"

i32 ITEMSDataGetBodyLocation(Unit*) { return 0; }
