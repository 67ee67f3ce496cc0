// The client's sound tick in a busy game: sixteen slots playing looping
// sounds, 300 rows loaded and the preload walk over rows 1-2933, on the
// headless sound layer with its mixer thread running. budget_ratio is the
// share of the 40 ms frame one tick takes (compare ClearPresent).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundSystem.h"
#include "kit/WaveWriter.h"
#include "media/VqSound.h"
#include "tools/yaq/YaqArchive.h"

namespace {

// A mean tick of 400 microseconds gives a budget_ratio of 0.01.
constexpr double kFrameSeconds = 0.040;
// Counts row 0 too, so the named rows run from 1 to 2933.
constexpr int kRows = 2934;
constexpr int kLoaded = 300;

// Returns a new, uniquely named directory under TMPDIR, or under /tmp when that is unset or empty.
// An empty result means it could not be made.
std::string Folder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_sound.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable copy with its own
  // terminating zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  return mkdtemp(buf.data()) ? buf.data() : "";
}

// Rows 1-300 loop (stereo for the first four) and have files; the rest
// name files that are never asked for.
bool OpenTables(const std::string& dir, HKARCHIVE* archive) {
  // The unnamed line after the header takes row 0, which makes the line written for r below land
  // in row r.
  std::string sounds = "Sound\tFilename\tVolume\tLoop\tStereo\tFalloff\tPriority\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t0\t0\t0\t0\t-1\t-1\t-1\r\n";
  std::vector<yaq::SourceFile> files;
  for (int r = 1; r < kRows; ++r) {
    const std::string name = "b\\s" + std::to_string(r) + ".wav";
    sounds += "s" + std::to_string(r) + "\t" + name + "\t255\t1\t0\t1\t10\t-1\t-1\t-1\r\n";
    // The table line is already added here; past kLoaded only the wave file is left out.
    if (r > kLoaded) continue;
    vqdata::WaveSound s;
    s.channels = r <= 4 ? 2 : 1;
    // The count covers all channels: 8820 samples for a stereo row and 4410 for a mono one, the
    // same playing time.
    s.samples.assign(4410u * s.channels, 500);
    yaq::SourceFile f;
    f.name = "data\\global\\sfx\\" + name;
    std::string why;
    if (!vqdata::BuildWave(s, "", &f.data, &why)) return false;
    files.push_back(std::move(f));
  }
  const std::string env = "Song\tEAX Environ\r\n0\t0\r\n";
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"sounds.txt", sounds}, {"soundenviron.txt", env}}) {
    yaq::SourceFile f;
    f.name = "data\\global\\excel\\" + name;
    f.data.assign(text.begin(), text.end());
    files.push_back(std::move(f));
  }
  yaq::PackOptions options;
  std::string why;
  const std::string path = dir + "/sound.yaq";
  if (!yaq::WriteArchive(path, files, options, nullptr, &why)) return false;
  FileSystemStart(0, 0);
  // The archive was written under its host path but is opened by its game path. On success the
  // caller owns the handle.
  return KFileOpenArchive(PlatHostToGamePath(path).c_str(), 0, 0, archive);
}

void SoundTickBusy(benchmark::State& state) {
  const std::string dir = Folder();
  HKARCHIVE archive = nullptr;
  PlatLayerSetHeadless(true);
  VqSoundInit(0, 0);
  // Tested left to right: the tables are written only once there is a folder and sound is enabled.
  if (dir.empty() || !VqSoundIsEnabled() || !OpenTables(dir, &archive)) {
    state.SkipWithError("no sound or no tables");
    return;
  }
  SoundSetMemoryBudget(16u << 20);
  SoundSystemInit(0);
  for (int r = 1; r <= kLoaded; ++r) SoundDataLoad(r, 1, 0);
  for (u32 i = 0; i < SOUND_CHANNEL_SLOTS; ++i) {
    // Resetting the pool entry first leaves every field not set below at its default.
    SoundInstance* in = &SoundInstancePool()[i];
    *in = SoundInstance{};
    in->inUse = 1;
    // Slots 0-3 play the stereo rows 1-4, and slots 4-15 the mono rows 14-25. All lie within the
    // loaded rows, and no two slots share one.
    in->sound = static_cast<i32>(i < 4 ? i + 1 : i + 10);
    in->volume = 255;
    in->flags = SOUND_FLAG_EXACT_ROW;
    in->startFrame = 2 * i;
    SoundInstanceSetPosition(in, 100.0f * static_cast<float>(i), 0, 640);
    SoundChannelStart(in);
  }
  u32 busy = 0;
  // Counts the slots that really hold an instance after the starts, so busy_slots shows whether
  // the intended load was reached.
  for (u32 i = 0; i < SOUND_CHANNEL_SLOTS; ++i) busy += SoundChannelSlots()[i].instance != nullptr;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) SoundTick();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["busy_slots"] = busy;
  state.counters["loaded_rows"] = kLoaded;
  // With no iterations there is no mean to take, and the division is skipped.
  if (state.iterations() > 0)
    state.counters["budget_ratio"] = spent.count() / static_cast<double>(state.iterations()) / kFrameSeconds;
  // Taken down in reverse: the sound system before the layer under it, the archive before the file
  // system, and the folder once its archive is closed.
  SoundSystemShutdown();
  VqSoundShutdown();
  KFileCloseArchive(archive);
  KFileDestroy();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(SoundTickBusy)->Name("SoundTick")->Unit(benchmark::kMicrosecond)->UseRealTime();
