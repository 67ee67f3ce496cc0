// Rooms made by hand in the tests: each of them near every other, as the
// generator's nearby arrays are. The arrays are new[]ed; the rooms' owner
// deletes them.
#pragma once

#include <memory>
#include <vector>

#include "VqCommon/DRLG/Drlg.h"

namespace vqtest {

// Room is any record with a DrlgRoom member `room`.
template <class Room>
void MakeAllNearby(std::vector<std::unique_ptr<Room>>& rooms) {
  for (auto& r : rooms) {
    delete[] r->room.ppNearby;
    r->room.ppNearby = new DrlgRoom*[rooms.size()];
    r->room.nNearby = static_cast<i32>(rooms.size());
    for (size_t i = 0; i < rooms.size(); ++i) r->room.ppNearby[i] = &rooms[i]->room;
  }
}

}  // namespace vqtest
