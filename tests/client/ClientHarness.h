// The session test harness: the game program started as the game client with
// its in-process server over the sample data kit, headless and on the test
// clock, then stepped a game step at a time from a test. Between calls the
// game waits at the end of a client frame, so what a test reads (traces, the
// state line, the levels, the frame) is the game as that frame left it.
//
// One session at a time in a program (the game is one per process); sessions
// may follow each other. The game runs on a thread of its own that only ever
// runs while the test waits for it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqtest {

class TempRoot;

struct HarnessOptions {
  u32 gameType = 0;  // 0 or 1: the single-player game types
  u32 seed = 1;
  std::string name = "Hero";
  std::string charClass = "ama";  // ama, sor, nec, pal or bar
  // The client's and the server's traces and the state line; a session
  // without them leaves their texts empty.
  bool taps = true;
  std::vector<std::string> gameOptions;  // further options of the game program
  // The window on SDL's video driver (SDL_VIDEODRIVER, the dummy one in the
  // tests) in place of the headless backend: one such session a process.
  bool sdl = false;
  // Archives written into the session's install folder beside the kit's
  // (files the kit does not make, such as a video archive): each a file
  // name and its files by archive path.
  struct Archive {
    std::string file;
    std::vector<std::pair<std::string, std::vector<u8>>> files;
  };
  std::vector<Archive> archives;
  // Files of the kit the session's install folder leaves out (a video archive
  // the kit makes, for a game that must do without it).
  std::vector<std::string> withoutKitFiles;
  // The persistent root of the caller (settings, saves), kept after the
  // session so that a later session of the same name loads its character;
  // null: a fresh root for this session alone.
  const TempRoot* root = nullptr;
};

struct HarnessFrame {
  u32 width = 0, height = 0;
  std::vector<u8> pixels;   // palette indices, rows from the top
  std::vector<u8> palette;  // 256 entries of red, green, blue, flags
};

// The frame where the display keeps it.
struct HarnessFrameView {
  u32 width = 0, height = 0;
  const u8* pixels = nullptr;   // width x height palette indices, rows from the top
  const u8* palette = nullptr;  // 256 entries of red, green, blue, flags
};

enum class HarnessSide { kServer, kClient };

class ClientHarness {
 public:
  ClientHarness();
  ~ClientHarness();  // leaves a session still running
  ClientHarness(const ClientHarness&) = delete;
  ClientHarness& operator=(const ClientHarness&) = delete;

  // Starts the game and runs it until its first game step. False (with why)
  // when a session runs already, the options or the script are refused, or
  // the game ends or takes no step within its bound.
  bool Start(const HarnessOptions& options = {}, std::string* why = nullptr);
  // Runs n game steps; the steps that ran (fewer when the game ended or
  // stalled). 0 when no session runs.
  u32 Step(u32 n = 1);
  // A window message to the game's main window, sent as the game resumes.
  bool Post(u32 message, u32 wParam, u32 lParam);
  // The in-process server's player (the controlled unit's) is killed as the
  // game resumes, on the game's thread and under the game's lock: its life
  // goes to 0 and the server starts its death mode, as a blow without an
  // attacker does. False when no session runs.
  bool KillPlayer();
  // The in-process server's player is given unspent stat and skill points
  // (the base values of stats 4 and 5 set) as the game resumes, under the
  // game's lock; the server's stat updates carry them to the client. False
  // when no session runs.
  bool GrantPoints(i32 stats, i32 skills);
  // The input script of the next session, one script line each (the layer's
  // grammar; MS counts from the game window's creation; an aim line aims as
  // vqplay's do). False with "line N: why" when a line is refused, or when a
  // session runs.
  bool Script(const std::vector<std::string>& lines, std::string* why = nullptr);

  // What the frame path presented last; empty before the first frame.
  HarnessFrame Frame() const;
  // The same into a frame kept by the caller (its buffers reused); false
  // before the first frame.
  bool Frame(HarnessFrame* out) const;
  // The same without a copy, for a test that reads the frame and goes on:
  // valid until the game runs again (Step, Leave, Start); empty before the
  // first frame.
  HarnessFrameView FrameView() const;
  // "FRAME c2s|s2c ID HEX" lines: the client's transport, and the server's
  // pump and sends for the in-process client.
  const std::string& ClientTrace() const;
  const std::string& ServerTrace() const;
  // After each game step: "FRAME mode M x X y Y level L act A seed 0xS rooms N".
  const std::string& State() const;
  // The levels of the rooms active on the client, from either side's act.
  std::string DumpLevel(HarnessSide side) const;

  // Closes the window as a user would and runs the game to its end: the game
  // program's exit status, or -1 when no session ran.
  int Leave();
  bool Running() const;
  // Game type 0: the game steps after which the controlled unit disagreed
  // with the in-process server's.
  u32 SyncMismatches() const;
  // The frame of the first disagreement, counted as the traces count their
  // lines' frames (~0u when none).
  u32 FirstMismatchFrame() const;
  u32 GameSteps() const;
  u32 Frames() const;

  struct Session;  // the game's side, reached by its hooks

 private:
  std::unique_ptr<Session> m_session;
  std::vector<std::string> m_script;
};

}  // namespace vqtest
