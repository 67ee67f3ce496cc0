// Stand-ins of the client's NPC voices and the quest log's entries until
// their issues build them.
#include "VqClient/Sound/ClientSound.h"

#include "VqClient/UNIT/UnitSnd.h"

i32 NpcVoicePick(Unit*, i32) { return 0; }
i32 NpcSpeechSoundOfString(u16) { return 0; }
void UnitSndStopNpcSounds(Unit*) {}
