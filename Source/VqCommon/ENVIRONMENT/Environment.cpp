#include "VqCommon/ENVIRONMENT/Environment.h"

i32 EnvGetTimeOfDay(WorldAct*, i32* degree) {
  if (degree) *degree = 0;
  return 0;
}
