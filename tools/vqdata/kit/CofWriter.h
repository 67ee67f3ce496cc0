// Composite animation files of the sample data: the text source of one file
// (data/README.md), the file bytes, act packs of several files, the class
// figures' files in vqchar.yaq and the five act packs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

struct CofSource {
  std::vector<u8> components;  // layer records in order
  std::vector<u8> shadows;     // 1 where the layer casts a shadow
  u32 frames = 8, directions = 16;
  i32 left = 0, right = 0, top = 0, bottom = 0;
  u32 speed = 256;     // the menus' frame step, in 1/256 frames a draw
  std::string weapon;  // every layer's weapon-class code (the menus read it)
  // The painting order of every direction and frame, by component.
  std::vector<u8> order;
};

// Lines: "layers HD TR LG", "frames N", "directions D", "box L R T B",
// "shadow HD ...", "order LG TR HD" (components by their two-letter names).
bool ParseCofSource(const std::string& text, CofSource* out, std::string* error);
std::vector<u8> BuildCof(const CofSource& s);
struct CofPackEntry {
  std::string name;  // at most 7 characters
  std::vector<u8> bytes;
};
std::vector<u8> BuildCofPack(const std::vector<CofPackEntry>& entries);
// The COF name of a path: between the last backslash and ".COF".
std::string CofNameOf(const std::string& path);
// One line per header field, layer, frame byte run and order row.
std::string DescribeCof(const std::vector<u8>& bytes);

// The class figures' files (DATA\GLOBAL\CHARS\<class>\COF\<class><mode>HTH.COF,
// vqchar.yaq) and the five act packs with their town modes (vqdata.yaq).
bool AddCofFiles(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
