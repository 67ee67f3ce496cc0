// The figures of the sample data, player classes (data/gfx/class/NAME.txt) and
// monsters (data/gfx/monster/NAME.txt): the walker figure cut into layers,
// each layer of each mode an animation file and a cel file of the same frames
// at the paths the codec's sprite paths give them, the players' in
// vqchar.yaq, the monsters' in vqdata.yaq; see data/README.md for the lines.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/PlatTypes.h"
#include "kit/CelWriter.h"

namespace vqdata {

class Kit;

struct ClassSource {
  u32 unitType = 0;  // 0 a player class, 1 a monster (from the source's folder)
  std::string unit, style, weapon;  // tokens; unit and weapon the first of their lists
  std::vector<std::string> units;    // the classes the figure is made for
  std::vector<std::string> weapons;  // the weapon classes the figure is made for
  u32 directions = 16, frames = 8;
  u32 width = 0, height = 0;
  i32 offsetX = 0, offsetY = 0;
  struct Colour {
    std::string name;
    u32 rgb;
  };
  std::vector<Colour> colours;
  struct Layer {
    std::string component;
    u32 colour[8] = {};  // by WalkerPart: 1 + the row of its colour, 0 for none
  };
  std::vector<Layer> layers;
  struct Mode {
    std::string token;
    u32 legs = 0, arms = 0, bob = 0, lean = 0;
    // The body lowered by dropFirst pixels in frame 0 to dropLast in the last
    // frame (a fall, or a figure lying); both 0 for an upright mode.
    u32 dropFirst = 0, dropLast = 0;
    u32 frames = 0;  // per direction; 0: the figure's frames
  };
  std::vector<Mode> modes;
};

bool ParseClassSource(const std::string& text, ClassSource* out, std::string* error);
// Each mode's frames from the animation data record of the class, mode and
// weapon tokens (the figure's frames where the data has none).
struct AnimDataEntry;
void ClassTakeAnimFrames(ClassSource* s, const std::vector<AnimDataEntry>& anim);
// The figure once for each class and weapon class it lists, each with its
// modes' frames: every pair gets its files, or a unit of that class, or
// holding that class of weapon, would have nothing to draw.
std::vector<ClassSource> ClassHeldForms(const ClassSource& s, const std::vector<AnimDataEntry>& anim);
// The frames a mode is drawn with.
u32 ClassModeFrames(const ClassSource& s, const ClassSource::Mode& mode);

// The walker's pose facing sector s in frame f of a mode.
WalkerPose ClassPose(const ClassSource& s, const ClassSource::Mode& mode, u32 sector, u32 frame);
// The walker's parts of a class by mode token, sector and frame, drawn once for all its layers.
using ClassPartsCache = std::map<std::tuple<std::string, u32, u32>, std::vector<u8>>;
// A layer of a mode as a cel source; index[c] is the palette index of colour c.
CelSource ClassLayerCel(const ClassSource& s, const ClassSource::Layer& layer, const ClassSource::Mode& mode,
                        const std::vector<u8>& index, std::shared_ptr<ClassPartsCache> parts = nullptr);

struct ClassFile {
  std::string path;  // in the figure's archive
  std::vector<u8> bytes;
  std::string repeats;  // when set, the file of that path holds these bytes (bytes empty)
};
// Every layer and mode as a ".vcc" and a ".vc6", colours through the quantiser
// (which must be ready). False when a path cannot be formed or a frame would
// not keep its colours in the animation coding.
// The walker's parts and the layer files made so far, by what they draw: a
// layer's files under another weapon class, or of another figure of the same
// build and colours, repeat the first ones made.
struct ClassFileCache {
  std::shared_ptr<ClassPartsCache> parts;
  std::map<std::string, std::pair<std::string, std::string>> files;  // the first .vcc and .vc6 paths
};
bool BuildClassFiles(const ClassSource& s, std::vector<ClassFile>* files, std::string* error,
                     ClassFileCache* cache = nullptr);
// The figures' folders below data/gfx, their unit types and archives.
struct FigureFolder {
  const char* folder;
  u32 unitType;
  const char* archive;
  const char* gamePath;  // of the composite files, before the unit token
};
extern const FigureFolder kFigureFolders[2];
// The sources of one folder, sorted.
std::vector<std::filesystem::path> FigureSources(const std::filesystem::path& data, const FigureFolder& folder);
// Every figure below data/gfx/class into vqchar.yaq, below data/gfx/monster into vqdata.yaq.
bool AddClassGraphics(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
