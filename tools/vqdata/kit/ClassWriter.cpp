/*
 * Turns the text of a figure into animation and cel files for each layer and mode and adds them to
 * a kit. AddClassGraphics reads a source, ParseClassSource checks it, ClassHeldForms copies it for
 * each pair of class and weapon, and BuildClassFiles makes the files of each copy. The pixels come
 * from the paint function set by ClassLayerCel, which draws the walker in the pose of ClassPose
 * and recolours its parts for one layer. A cache keeps drawn parts and the paths of finished
 * files, so that a layer drawn alike is recorded as a repeat. The quantiser has to be set up
 * before BuildClassFiles turns colours into palette indices.
 */
#include "kit/ClassWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit/AnimDataWriter.h"
#include "kit/Kit.h"
#include "kit/KitText.h"
#include "kit/TileWriter.h"
#include "kit/VccWriter.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPColor.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

// Decimal only: "010" is 10, and "0x10" stops at the x and fails. A number too large for the type
// comes back clamped and falls outside the limits used here. *out changes only on success.
bool Number(const std::string& word, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The walker parts by name, in WalkerPart order.
const char* const kParts[] = {nullptr, "leg-left", "leg-right", "arm", "body-shade", "body-lit", "head", "marker"};

// The search starts at 1 because entry 0 is null and cannot be compared. An unknown name gives 0,
// the value of kWalkerNone, so a layer cannot colour the background.
u32 PartOf(const std::string& name) {
  for (u32 p = 1; p < 8; ++p)
    if (name == kParts[p]) return p;
  return 0;
}

// A token of one to three characters: letters and digits.
bool IsToken(const std::string& t) {
  // The cast matters: isalnum is undefined for a negative char.
  return !t.empty() && t.size() <= 3 && std::all_of(t.begin(), t.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Up to three characters, padded with blanks.
u32 TokenValue(const std::string& t) {
  // Starts as four blanks and replaces them from the lowest byte up, so "AB" becomes 0x20204241.
  // The highest byte stays blank.
  u32 v = 0x20202020;
  for (size_t i = 0; i < t.size() && i < 3; ++i)
    v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
  return v;
}

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

}  // namespace

// Fills a local figure and assigns *out only once all checks have passed. Order matters for
// colours: a layer line looks its colours up at once, so they have to be defined above it.
bool ParseClassSource(const std::string& text, ClassSource* out, std::string* error) {
  ClassSource s;
  SourceLineReader lines(text, error);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    long long a = 0, b = 0;
    if (w[0] == "style" && w.size() == 2) {
      if (!IsToken(w[1])) return lines.Fail("a token is one to three letters or digits");
      s.style = w[1];
    } else if ((w[0] == "class" || w[0] == "weapon") && w.size() >= 2) {
      std::vector<std::string>& list = w[0] == "class" ? s.units : s.weapons;
      // A second line of the same kind replaces the list instead of adding to it.
      list.clear();
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (!IsToken(w[i])) return lines.Fail("a token is one to three letters or digits");
        // A token given twice would make ClassHeldForms produce the same pair, and so the same
        // paths, twice.
        for (const std::string& other : list)
          if (other == w[i]) return lines.Fail("the token " + w[i] + " twice");
        list.push_back(w[i]);
      }
      (w[0] == "class" ? s.unit : s.weapon) = list.front();
    } else if (w[0] == "directions" && w.size() == 2) {
      if (!Number(w[1], 1, 32, &a) || (a & (a - 1))) return lines.Fail("directions takes a power of two up to 32");
      s.directions = static_cast<u32>(a);
    } else if (w[0] == "frames" && w.size() == 2) {
      if (!Number(w[1], 1, 256, &a)) return lines.Fail("frames takes 1-256");
      s.frames = static_cast<u32>(a);
    } else if (w[0] == "size" && w.size() == 3) {
      // The sprite cache takes frames of at most 256 x 256.
      if (!Number(w[1], 8, 256, &a) || !Number(w[2], 8, 256, &b)) return lines.Fail("size takes W H of 8-256");
      s.width = static_cast<u32>(a);
      s.height = static_cast<u32>(b);
    } else if (w[0] == "hotspot" && w.size() == 3) {
      if (!Number(w[1], -4096, 4096, &a) || !Number(w[2], -4096, 4096, &b)) return lines.Fail("hotspot takes X Y");
      s.offsetX = static_cast<i32>(a);
      s.offsetY = static_cast<i32>(b);
    } else if (w[0] == "colour" && w.size() == 3) {
      char* end = nullptr;
      // Read as one hex number, red ends up in bits 16-23, green in 8-15 and blue in 0-7.
      const unsigned long rgb = std::strtoul(w[2].c_str(), &end, 16);
      if (w[2].size() != 6 || *end) return lines.Fail("a colour is NAME RRGGBB");
      for (const ClassSource::Colour& c : s.colours)
        if (c.name == w[1]) return lines.Fail("a second colour " + w[1]);
      s.colours.push_back({w[1], static_cast<u32>(rgb)});
    } else if (w[0] == "layer" && w.size() >= 4 && w.size() % 2 == 0) {
      ClassSource::Layer l;
      if (!IsToken(w[1])) return lines.Fail("a component token is one to three letters or digits");
      l.component = w[1];
      for (size_t i = 2; i < w.size(); i += 2) {
        const u32 part = PartOf(w[i]);
        if (!part) return lines.Fail("no part \"" + w[i] + "\"");
        // A part may belong to one layer only, and a component token to one layer line. The layer
        // being read is not in the list yet, so it is compared with earlier lines only.
        for (const ClassSource::Layer& other : s.layers) {
          if (other.colour[part]) return lines.Fail("the part " + w[i] + " is in a layer already");
          if (other.component == l.component) return lines.Fail("a second layer " + l.component);
        }
        const auto c = std::find_if(s.colours.begin(), s.colours.end(),
                                    [&](const ClassSource::Colour& k) { return k.name == w[i + 1]; });
        if (c == s.colours.end()) return lines.Fail("no colour \"" + w[i + 1] + "\"");
        // Stored as row plus one, which keeps 0 free for a part this layer does not draw.
        l.colour[part] = static_cast<u32>(c - s.colours.begin()) + 1;
      }
      s.layers.push_back(l);
    } else if (w[0] == "mode" && (w.size() == 10 || (w.size() == 13 && w[10] == "drop")) && w[2] == "legs" &&
               w[4] == "arms" && w[6] == "bob" && w[8] == "lean") {
      ClassSource::Mode m;
      long long v[4], d[2] = {0, 0};
      if (!IsToken(w[1])) return lines.Fail("a mode token is one to three letters or digits");
      // The values stand after their keywords, at words 3, 5, 7 and 9.
      for (int k = 0; k < 4; ++k)
        if (!Number(w[3 + 2 * k], 0, 100, &v[k])) return lines.Fail("a mode's legs, arms, bob and lean take 0-100");
      // The short form skips this test and leaves both drops at 0, which is an upright mode.
      if (w.size() == 13 && (!Number(w[11], 0, 200, &d[0]) || !Number(w[12], 0, 200, &d[1])))
        return lines.Fail("a mode's drop takes two values 0-200");
      for (const ClassSource::Mode& other : s.modes)
        if (other.token == w[1]) return lines.Fail("a second mode " + w[1]);
      m.token = w[1];
      m.legs = static_cast<u32>(v[0]);
      m.arms = static_cast<u32>(v[1]);
      m.bob = static_cast<u32>(v[2]);
      m.lean = static_cast<u32>(v[3]);
      m.dropFirst = static_cast<u32>(d[0]);
      m.dropLast = static_cast<u32>(d[1]);
      s.modes.push_back(m);
    } else {
      return lines.Fail("unknown or misplaced line \"" + lines.Text() + "\"");
    }
  }
  if (s.unit.empty() || s.style.empty() || s.weapon.empty()) return Fail(error, "the class, style and weapon tokens are needed");
  // A size line takes at least 8, so a width of 0 means there was none.
  if (!s.width) return Fail(error, "no size");
  if (s.layers.empty() || s.modes.empty()) return Fail(error, "a figure needs a layer and a mode");
  *out = s;
  return true;
}

// Two classes and three weapon classes give six forms, class by class. Each starts from a fresh
// copy of s, so a frame count found for one pair does not carry over to a pair without a record.
std::vector<ClassSource> ClassHeldForms(const ClassSource& s, const std::vector<AnimDataEntry>& anim) {
  std::vector<ClassSource> forms;
  for (const std::string& unit : s.units)
    for (const std::string& weapon : s.weapons) {
      ClassSource held = s;
      held.unit = unit;
      held.weapon = weapon;
      ClassTakeAnimFrames(&held, anim);
      forms.push_back(std::move(held));
    }
  return forms;
}

// A count of 0 means that no animation record was found, and the figure's own count applies.
u32 ClassModeFrames(const ClassSource& s, const ClassSource::Mode& mode) {
  return mode.frames ? mode.frames : s.frames;
}

namespace {

// What a mode's poses follow from: the geometry and the mode's motion alone.
std::string PoseKey(const ClassSource& s, const ClassSource::Mode& mode) {
  // Every value that ClassPose or WalkerParts draws from has to be in this key, or the cache would
  // hand out the parts of another pose; a new pose setting belongs here too. Class, weapon and
  // colours stay out so that figures can share parts. The slashes keep 1 and 12 apart from 11 and
  // 2.
  std::string key = mode.token;
  for (u32 v : {ClassModeFrames(s, mode), s.directions, s.width, s.height, mode.legs, mode.arms, mode.bob, mode.lean,
                mode.dropFirst, mode.dropLast})
    key += "/" + std::to_string(v);
  return key;
}

}  // namespace

void ClassTakeAnimFrames(ClassSource* s, const std::vector<AnimDataEntry>& anim) {
  auto upper = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  for (ClassSource::Mode& m : s->modes) {
    // Both sides are compared in upper case: class "ab", mode "wl" and weapon "hth" look for
    // ABWLHTH. A record with no frames is passed over, and of several matches the last one counts.
    const std::string name = upper(s->unit + m.token + s->weapon);
    for (const AnimDataEntry& e : anim)
      if (upper(e.name) == name && e.frames > 0) m.frames = e.frames;
  }
}

WalkerPose ClassPose(const ClassSource& s, const ClassSource::Mode& mode, u32 sector, u32 frame) {
  WalkerPose pose;
  const u32 frames = ClassModeFrames(s, mode);
  // The frame count cannot be 0 here, since a parsed figure has at least one frame and a mode's 0
  // falls back to it.
  const double phase = 2.0 * M_PI * frame / frames;
  pose.angle = 2.0 * M_PI * sector / s.directions;
  // A step cycle over the frames, frame 0 at the longest stride; the body is
  // lowest there and highest as the legs pass. Standing, it bobs once.
  pose.legReach = mode.legs / 100.0 * std::cos(phase);
  pose.alternate = true;
  pose.armReach = mode.arms / 100.0;
  // Both cycles start at 0. With bob 4 and 8 frames, a walking mode is raised 4 pixels in frames 2
  // and 6 and is down again in frame 4; a mode without legs movement peaks once, in frame 4.
  pose.lift = mode.bob * (1 - std::cos(mode.legs ? 2 * phase : phase)) / 2;
  // A fall lowers the body from the first frame's drop to the last's.
  const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 1.0;
  // A drop from 0 to 40 over 5 frames lowers frame 2 by 20. A single frame uses t 1 and so shows
  // the last drop, without dividing by 0. The cast keeps a drop that gets smaller from wrapping as
  // an unsigned difference.
  pose.lift -= mode.dropFirst + (static_cast<double>(mode.dropLast) - mode.dropFirst) * t;
  pose.lean = mode.lean;
  pose.limb = s.width / 28.0;
  // A larger head and marker than the walker's, so the facing shows at a glance.
  pose.head = 0.17;
  // Offset and radius add up to 0.95 head radii, which still keeps the marker inside the head.
  pose.marker = 0.45;
  pose.markerAt = 0.5;
  pose.markerUp = 0.3;
  return pose;
}

// The index list needs one entry for each colour of the figure, in the same order. Without a
// shared cache the cel gets one of its own.
CelSource ClassLayerCel(const ClassSource& s, const ClassSource::Layer& layer, const ClassSource::Mode& mode,
                        const std::vector<u8>& index, std::shared_ptr<ClassPartsCache> parts) {
  CelSource cel;
  cel.directions = s.directions;
  cel.frames = ClassModeFrames(s, mode);
  cel.width = s.width;
  cel.height = s.height;
  cel.offsetX = s.offsetX;
  cel.offsetY = s.offsetY;
  cel.shape = "class";
  if (!parts) parts = std::make_shared<ClassPartsCache>();
  // Every layer and both files of a mode draw the same parts: each frame's are drawn once.
  const std::string key = PoseKey(s, mode);
  // Everything is captured by value, so the cel can outlive the arguments; the shared pointer
  // keeps the cache alive with it.
  cel.paint = [s, layer, mode, index, parts, key](u32 sector, u32 frame) {
    // The lookup inserts an empty vector for a new key, and empty means not drawn yet. The result
    // of WalkerParts is never empty for a parsed size.
    std::vector<u8>& drawn = (*parts)[{key, sector, frame}];
    if (drawn.empty()) drawn = WalkerParts(s.width, s.height, ClassPose(s, mode, sector, frame));
    // Recolours a copy, because the cached parts have to stay part numbers for the other layers. A
    // part outside this layer becomes index 0.
    std::vector<u8> px(drawn);
    for (u8& p : px) p = layer.colour[p] ? index[layer.colour[p] - 1] : 0;
    return px;
  };
  return cel;
}

// Appends to files, so one list can gather several forms. After a failure the list may already
// hold files of earlier layers and modes.
bool BuildClassFiles(const ClassSource& s, std::vector<ClassFile>* files, std::string* error,
                     ClassFileCache* cache) {
  std::vector<u8> index;
  ClassFileCache own;
  // Without a caller's cache, sharing is limited to the layers and modes of this one call.
  if (!cache) cache = &own;
  if (!cache->parts) cache->parts = std::make_shared<ClassPartsCache>();
  for (const ClassSource::Colour& c : s.colours)
    index.push_back(VqCMPQuantizeColor(static_cast<u8>(c.rgb), static_cast<u8>(c.rgb >> 8), static_cast<u8>(c.rgb >> 16)));
  for (const ClassSource::Layer& layer : s.layers)
    for (const ClassSource::Mode& mode : s.modes) {
      const std::string what = "layer " + layer.component + " of mode " + mode.token;
      CelContext c{};
      c.tUnitInfo.eUnitType = s.unitType;
      c.tUnitInfo.dwUnitToken = TokenValue(s.unit);
      c.tUnitInfo.dwComponentToken = TokenValue(layer.component);
      c.tUnitInfo.dwStyleToken = TokenValue(s.style);
      c.tUnitInfo.dwModeToken = TokenValue(mode.token);
      c.tUnitInfo.dwWClassToken = TokenValue(s.weapon);
      char base[260] = "", path[260] = "";
      // The length test also protects the cut below, where a path under four characters would make
      // the unsigned length wrap.
      if (!VqCMPBuildSpriteName(&c, base) || !VqCMPBuildSpritePath(&c, base, path) || std::string(path).size() < 4)
        return Fail(error, what + ": no sprite path");
      // The path ends in the extension the compressed-data setting picks; both files are made.
      const std::string stem(path, std::string(path).size() - 4);
      // The weapon class only names the files: a layer and mode of the same
      // frame count is the same pair of files under every weapon class.
      // Nor does the class: figures of one build whose layer has the same
      // colours share its files too.
      std::string drawnAs = layer.component + "/" + PoseKey(s, mode);
      // Uses the palette index rather than the RGB value, so two colours that quantise alike count
      // as the same. 256 is no byte value and marks a part that is not drawn, which keeps it apart
      // from a part coloured 0.
      for (u32 part : layer.colour) drawnAs += "/" + std::to_string(part ? index[part - 1] : 256);
      const auto made = cache->files.find(drawnAs);
      if (made != cache->files.end()) {
        // A repeat carries no bytes, only the path of the file made first.
        files->push_back({stem + ".vcc", {}, made->second.first});
        files->push_back({stem + ".vc6", {}, made->second.second});
        continue;
      }
      const CelSource cel = ClassLayerCel(s, layer, mode, index, cache->parts);
      std::vector<u8> vcc;
      u32 reduced = 0;
      std::string why;
      if (!BuildVccFromCel(cel, VccOptions{}, "", &vcc, &reduced, &why)) return Fail(error, what + ": " + why);
      if (reduced)
        return Fail(error, what + ": " + std::to_string(reduced) +
                               " cells hold more than four colours, which the animation file would lose");
      files->push_back({stem + ".vcc", std::move(vcc), ""});
      files->push_back({stem + ".vc6", BuildCel(cel), ""});
      // Recorded only after both files were made, so a later repeat refers to a complete pair.
      cache->files[drawnAs] = {stem + ".vcc", stem + ".vc6"};
    }
  return true;
}

// AddClassGraphics goes through the rows in this order. The unit type passes from here into the
// sprite paths.
const FigureFolder kFigureFolders[2] = {
    {"class", 0, "vqchar.yaq", "DATA\\GLOBAL\\CHARS\\"},
    {"monster", 1, "vqdata.yaq", "DATA\\GLOBAL\\MONSTERS\\"},
};

// With the error code a missing folder gives an empty list instead of an exception. Directory
// order is unspecified; sorting fixes which figure is built first and so which files are made and
// which are repeats.
std::vector<fs::path> FigureSources(const fs::path& data, const FigureFolder& folder) {
  std::vector<fs::path> sources;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "gfx" / folder.folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  return sources;
}

bool AddClassGraphics(Kit& kit, const fs::path& data, std::string* error) {
  bool quantised = false;
  // Each mode has as many frames as its animation data record.
  std::vector<AnimDataEntry> anim;
  std::error_code ec;
  ClassFileCache cache;
  for (const FigureFolder& folder : kFigureFolders) {
    const std::vector<fs::path> sources = FigureSources(data, folder);
    // The setup runs once, and only when there is a figure to draw, so data without figures needs
    // none of it. Without an excel folder the list stays empty and each mode takes the figure's
    // frame count.
    if (!sources.empty() && !quantised) {
      if (!QuantizeToAct1(data, error)) return false;
      if (fs::is_directory(data / "excel", ec) && !KitAnimDataEntries(data, &anim, error)) return false;
      quantised = true;
    }
    for (const fs::path& source : sources) {
      std::ifstream in(source, std::ios::binary);
      // The extra parentheses are needed: without them this would declare a function.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Catches a file that could not be opened. An empty file passes here and fails in the parser
      // for lack of tokens.
      if (!in) return Fail(error, "cannot read " + source.string());
      ClassSource s;
      std::vector<ClassFile> files;
      std::string why;
      if (!ParseClassSource(text, &s, &why)) return Fail(error, source.string() + ": " + why);
      // Has to be set before the forms are made, as they are copies of s.
      s.unitType = folder.unitType;
      for (const ClassSource& held : ClassHeldForms(s, anim))
        if (!BuildClassFiles(held, &files, &why, &cache)) return Fail(error, source.string() + ": " + why);
      // Runs only after all forms of the source were built, so a figure that fails adds none of
      // its files to the kit.
      for (ClassFile& f : files)
        if (f.repeats.empty())
          kit.Add(folder.archive, f.path, std::move(f.bytes));
        else
          kit.AddAlias(folder.archive, f.path, f.repeats);
    }
  }
  return true;
}

}  // namespace vqdata
