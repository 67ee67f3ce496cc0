// Quest and waypoint buffers as saves and messages bring them: any bytes and
// any size. A buffer of the wrong size is refused before it reaches a record;
// a waypoint buffer with an unknown marker is refused and leaves a fresh
// record; whatever is taken comes out in the stored form with the first
// waypoint set, the marker current, and a normalised quest without bits 13
// and 14 below quest 42.
//
// Input: byte 0 picks quest (bit 0 clear) or waypoint, bit 1 the normalising
// load; the rest is the buffer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RulesProbe.h"
#include "Tessel/KBytes.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const bool waypoint = data[0] & 1, normalise = data[0] & 2;
  std::vector<u8> buffer(data + 1, data + size);
  std::string line, why;
  if (waypoint) {
    bool ok = vqrules::WaypointBufferLine(buffer, &line, &why);
    if (buffer.size() != WAYPOINT_RECORD_BYTES) {
      FuzzCheck(!ok);
      return 0;
    }
    const u16 marker = KLoad16(buffer.data());
    FuzzCheck(ok == (marker == 0 || marker == 0x101 || marker == 0x102));
    WaypointRecord* w = WaypointRecordAlloc(nullptr, __FILE__, __LINE__);
    FuzzCheck(WaypointRecordCopyFromBuffer(w, buffer.data()) == (ok ? 1 : 0));
    FuzzCheck(KLoad16(w->abBytes) == 0x102 && WaypointIsActivated(w, 0));
    for (i32 f = 1; f < MAX_WAYPOINT_FIELDS; ++f)
      FuzzCheck(WaypointIsActivated(w, f) == (marker == 0x102 ? ((buffer[2 + f / 8] >> (f % 8)) & 1) : 0));
    WaypointRecordFree(nullptr, w, __FILE__, __LINE__);
    return 0;
  }
  bool ok = vqrules::QuestBufferLine(buffer, normalise, &line, &why);
  FuzzCheck(ok == (buffer.size() == QUEST_RECORD_BYTES));
  if (!ok) return 0;
  QuestRecord* q = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
  QUESTRECORDCopyFromBuffer(q, buffer.data(), QUEST_RECORD_BYTES, normalise ? 1 : 0);
  u8 out[QUEST_RECORD_BYTES];
  QUESTRECORDCopyToBuffer(q, out, QUEST_RECORD_BYTES);
  for (i32 quest = 0; quest < NUM_QUEST_WORDS; ++quest) {
    u16 in = KLoad16(buffer.data() + 2 * quest), got = KLoad16(out + 2 * quest);
    u16 expect = in;
    if (normalise && quest < QUEST_NORMALISED_QUESTS) {
      expect = static_cast<u16>(expect & ~0x6000);
      if (expect & 2) expect |= 0x8000;
    }
    FuzzCheck(got == expect);
    for (i32 bit = 0; bit < 16; ++bit) FuzzCheck(QUESTRECORDGetQuestState(q, quest, bit) == ((got >> bit) & 1));
  }
  QUESTRECORDFree(nullptr, q, __FILE__, __LINE__);
  return 0;
}
