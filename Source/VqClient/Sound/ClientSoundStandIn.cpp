// Stand-ins of the client's music, ambience and the quest
// log's entries until their issues build them.
#include "VqClient/Sound/ClientSound.h"

#include "VqClient/UNIT/UnitSnd.h"

void MusicStop() {}
void MusicReset() {}
// The music update's one part that is built: the level-entry remarks.
void MusicUpdate() { UnitSndLevelEntrySpeech(); }
void AmbienceUpdate() {}
void MusicPlayEvent(i32, i32, i32, i32, i32, i32, i32) {}
void MusicSetEventSecond(i32, i32) {}
void UnitSndStopNpcSounds(Unit*) {}
BOOL QuestLogIsEntryOpen(i32) { return 1; }
