// Stand-in of the client's NPC sound stop until its issue builds it.
#include "VqClient/Sound/ClientSound.h"

void UnitSndStopNpcSounds(Unit*) {}
