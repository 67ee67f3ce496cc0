// The sound tests' world: sound running on the headless layer (mixer thread
// stopped), an archive of the client's two sound tables and their WAVE
// files, and a builder of those tables' texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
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
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "kit/WaveWriter.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "tools/yaq/YaqArchive.h"

namespace soundkit {

// A WAVE image of mono or stereo 16-bit samples, frames long.
inline std::vector<u8> Wave(u32 frames, u32 channels = 1, u32 rate = 22050) {
  vqdata::WaveSound s;
  s.channels = channels;
  s.rate = rate;
  s.samples.assign(static_cast<std::size_t>(frames) * channels, 1000);
  std::vector<u8> image;
  std::string why;
  EXPECT_TRUE(vqdata::BuildWave(s, "", &image, &why)) << why;
  return image;
}
// A mono image of exactly bytes bytes (an even count of at least 44).
inline std::vector<u8> WaveOfSize(u32 bytes) { return Wave((bytes - 44) / 2); }

// One row of sounds.txt: its name, file and the cells that differ from the
// defaults (volume 255, falloff 1, priority 10, no blocks).
struct Row {
  std::string name;
  std::map<std::string, std::string> cells;
};

inline const std::vector<std::string>& SoundColumns() {
  static const std::vector<std::string> c = {
      "Sound", "Filename", "Volume", "Group Size", "Loop", "Fade In", "Fade Out", "Defer Inst", "Stop Inst",
      "Duration", "Compound", "Falloff", "Reverb", "Cache", "Async Only", "Priority", "Stream", "Stereo",
      "Tracking", "Solo", "Music Vol", "Block 1", "Block 2", "Block 3"};
  return c;
}

// The text of sounds.txt; row 0 is the table's empty first row. A row
// without a "Filename" cell names t\NAME.wav.
inline std::string SoundsText(const std::vector<Row>& rows) {
  const std::map<std::string, std::string> defaults = {
      {"Volume", "255"}, {"Falloff", "1"}, {"Priority", "10"}, {"Block 1", "-1"}, {"Block 2", "-1"}, {"Block 3", "-1"}};
  std::string text;
  for (const std::string& c : SoundColumns()) text += (text.empty() ? "" : "\t") + c;
  text += "\r\n";
  for (const Row& r : rows) {
    std::string line;
    for (const std::string& c : SoundColumns()) {
      std::string v;
      if (c == "Sound") v = r.name;
      else if (auto it = r.cells.find(c); it != r.cells.end()) v = it->second;
      else if (c == "Filename") v = r.name.empty() ? "" : "t\\" + r.name + ".wav";
      else if (auto d = defaults.find(c); d != defaults.end()) v = d->second;
      else v = "0";
      line += (c == "Sound" ? "" : "\t") + v;
    }
    text += line + "\r\n";
  }
  return text;
}

// soundenviron.txt with the given songs (other columns 0, "EAX Environ" the
// row's index).
inline std::string EnvironText(const std::vector<int>& songs) {
  std::string text = "Song\tDay Ambience\tIndoors\tEAX Environ\tEAX Env Size\r\n";
  for (std::size_t i = 0; i < songs.size(); ++i)
    text += std::to_string(songs[i]) + "\t0\t0\t" + std::to_string(i) + "\t7500\r\n";
  return text;
}

// Packs the files into one archive of a temporary root and opens it.
class SoundWorld : public ::testing::Test {
 protected:
  static inline const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
  // Starts sound on the headless layer with the profile (null: software only).
  void StartSound(const PlatSoundProfile* profile = nullptr) {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatSoundSetProfile(profile);
    VqSoundInit(0, 0);
    ASSERT_NE(VqSoundIsEnabled(), nullptr);
    VqSoundStopMixerThread();
  }
  void Open(const std::map<std::string, std::vector<u8>>& files) {
    std::vector<yaq::SourceFile> sources;
    for (const auto& [name, data] : files) {
      yaq::SourceFile f;
      f.name = name;
      f.data = data;
      sources.push_back(std::move(f));
    }
    yaq::PackOptions options;
    std::string why;
    const std::string path = m_root / "sound.yaq";
    ASSERT_TRUE(yaq::WriteArchive(path, sources, options, nullptr, &why)) << why;
    FileSystemStart(0, 0);
    ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(path).c_str(), 0, 0, &m_archive));
  }
  static std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }
  // Opens the tables and the files (names below data\global\sfx\).
  void OpenTables(const std::vector<Row>& rows, const std::vector<int>& songs = {0},
                  std::map<std::string, std::vector<u8>> sfx = {}) {
    std::map<std::string, std::vector<u8>> files;
    files["data\\global\\excel\\sounds.txt"] = Bytes(SoundsText(rows));
    files["data\\global\\excel\\soundenviron.txt"] = Bytes(EnvironText(songs));
    for (auto& [name, data] : sfx) files["data\\global\\sfx\\" + name] = std::move(data);
    Open(files);
  }
  // A controlled unit, so that the sound code's draws come from its seed.
  void Control(u32 seed) {
    SeedInit(&m_player.tSeed, seed);
    SetPlayerUnit(&m_player);
  }
  // Also called by tests that start again in a new world.
  void TearDown() override {
    SetPlayerUnit(nullptr);
    SoundSetEventSink(nullptr);
    SoundSystemShutdown();
    SoundChannelsDestroy();
    SoundTablesFree();
    if (VqSoundIsEnabled()) VqSoundShutdown();
    PlatSoundSetProfile(nullptr);
    if (m_archive) KFileCloseArchive(m_archive);
    m_archive = nullptr;
    KFileDestroy();
  }
  vqtest::TempRoot m_root;
  HKARCHIVE m_archive = nullptr;
  Unit m_player{};
};

}  // namespace soundkit
