// Stand-in until the cinematics are built: nothing is played.
#include "VqClient/GAME/Cinematic.h"

void ClientPlayCinematic(u32) {}
