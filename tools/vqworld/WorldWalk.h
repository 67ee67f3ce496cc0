// Units walking the sample levels: the "walk" and "path" commands of vqworld
// and the level the path benchmark searches. A walker asks for a path to its
// target and steps it once per frame at speed factor 1024; when the path
// stops short it gets its speed back and asks again (the path check) or
// stops there, as a walk of one click does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct WorldAct;
struct DrlgLevel;
struct GameRoom;
struct Unit;
struct UnitPath;

namespace vqworld {

// A built level of a new act.
struct WalkLevel {
  WorldAct* act = nullptr;
  DrlgLevel* level = nullptr;
  std::vector<GameRoom*> rooms;  // the level's game rooms when every room was activated
};

// Makes the act of the level (seed, side) and builds the level; with
// allActive every room of it becomes a game room. The data tables must be
// loaded. False with the reason.
bool WalkOpenLevel(WalkLevel* out, i32 levelId, u32 seed, bool client, bool allActive, std::string* why);
void WalkCloseLevel(WalkLevel* level);

// The unit kinds a walker may be.
struct WalkUnit {
  bool monster = false;
  i32 classId = 0;  // monster class; players are class 0
  i32 type = -1;    // path type; -1 keeps the unit's own
};

// Why a type cannot be given to the unit kind, or empty.
std::string WalkRefusedType(const WalkUnit& kind, i32 type);

class Walker {
 public:
  // Called after every frame's step with the frame number (from 1) and square.
  using FrameHook = std::function<bool(i32 frame, i32 x, i32 y)>;
  // Called after every request with its point count.
  using RequestHook = std::function<bool(i32 count)>;

  Walker() = default;
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  ~Walker() { Free(); }

  // A new unit of the kind at (x, y) of the room, stamped there, holding the
  // room's level-0 reference.
  void Create(WorldAct* act, const WalkUnit& kind, GameRoom* room, i32 x, i32 y, bool client);
  // Walks toward (x, y) for at most `frames` frames; true when the unit stands
  // on the target. A hook answering false stops the walk. askAgain: a path
  // that stops short is asked for again; else the walk is the one request a
  // click makes.
  bool WalkTo(i32 x, i32 y, i32 frames, const FrameHook& onFrame, const RequestHook& onRequest,
              bool askAgain = true);
  // Takes the unit out of the world and drops its reference.
  void Free();

  Unit* unit() const { return m_unit; }
  UnitPath* path() const { return m_path; }
  // Whether the square the unit stands on is free for it, its own footprint
  // aside.
  bool StandsFree() const;

 private:
  void FollowRoom();

  Unit* m_unit = nullptr;
  UnitPath* m_path = nullptr;
  GameRoom* m_held = nullptr;
};

// The collision words of every game room of the act.
using RoomWords = std::map<const GameRoom*, std::vector<u16>>;
RoomWords WalkRoomWords(const WorldAct* act);

// The commands: arguments after the subcommand; the exit status.
int WalkCommand(const std::string& dir, const std::vector<std::string>& args);
int PathCommand(const std::string& dir, const std::vector<std::string>& args);

extern const char kWalkUsage[];
extern const char kPathUsage[];

}  // namespace vqworld
