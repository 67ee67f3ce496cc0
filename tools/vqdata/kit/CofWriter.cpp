// Composite animation files and act packs of the sample data.
#include "kit/CofWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Tessel/KBytes.h"
#include "kit/AnimDataWriter.h"
#include "kit/ClassWriter.h"
#include "kit/Kit.h"

namespace fs = std::filesystem;

namespace vqdata {

namespace {

// A name's position here is the component number stored in layer records and order rows.
const char* const kComponents[16] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                     "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
constexpr const char* kTownModes[] = {"TN", "TW"};
constexpr const char* kPacks[5] = {"cmncof_a1.vq", "cmncof_a2.vq", "cmncof_a3.vq", "cmncof_a4.vq", "cmncof_a6.vq"};

// Writes through error without a null test, so callers must pass a string.
bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// Matches upper-case names exactly and leaves *out alone when there is no match.
bool ComponentOf(const std::string& name, u8* out) {
  for (u8 c = 0; c < 16; ++c)
    if (name == kComponents[c]) {
      *out = c;
      return true;
    }
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The figure of a class source as a COF source: its layers, legs first.
CofSource FigureCof(const ClassSource& s, u32 frames) {
  CofSource c;
  for (const ClassSource::Layer& layer : s.layers) {
    u8 component = 0;
    ComponentOf(layer.component, &component);
    c.components.push_back(component);
    c.shadows.push_back(1);
  }
  c.frames = frames;
  c.directions = s.directions;
  c.weapon = s.weapon;
  // The box comes from the figure's size and offset: width 60, height 80 and offset (-30, 5) give
  // left -30, right 30, top -75 and bottom 5.
  c.left = s.offsetX;
  c.right = s.offsetX + static_cast<i32>(s.width);
  c.top = s.offsetY - static_cast<i32>(s.height);
  c.bottom = s.offsetY;
  // The reverse of the layer list: layers HD TR LG are painted LG, TR, HD. This is a single row,
  // which BuildCof repeats for each direction and frame.
  for (auto it = c.components.rbegin(); it != c.components.rend(); ++it) c.order.push_back(*it);
  return c;
}

// The broken variants of --break cof-*: the bytes of the figure's first file
// changed as the name says.
void Break(const std::string& broken, std::vector<u8>* bytes, std::string* name) {
  // The offsets below are those of BuildCof: byte 0 layers, 1 frames, 2 directions, 3 version. One
  // byte less leaves the file shorter than the layout its counts describe.
  if (broken == "cof-short") bytes->pop_back();
  if (broken == "cof-version") (*bytes)[3] = 19;
  if (broken == "cof-d0") (*bytes)[2] = 0;
  if (broken == "cof-d65") {
    (*bytes)[2] = 65;
    // The file grows to the full layout for 65 directions, so only the count is out of range and
    // not the length. With 3 layers and 8 frames that is 28 + 27 + 8 + 1560 = 1623 bytes; the
    // added order bytes are 0.
    bytes->resize(28 + 9u * (*bytes)[0] + (*bytes)[1] + 65u * (*bytes)[1] * (*bytes)[0], 0);
  }
  // The last byte belongs to the last order row, and 16 is one past the highest component number.
  if (broken == "cof-order16") bytes->back() = 16;
  // Changes the archive name only; the file's bytes stay as built.
  if (broken == "cof-name8") *name += "X";
}

}  // namespace

// Starts from the defaults of CofSource, so frames, directions and box may be left out. An error
// gives the line number where one line is at fault, and none where the source as a whole does not
// fit together.
bool ParseCofSource(const std::string& text, CofSource* out, std::string* error) {
  *out = CofSource{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    // Reads the rest of the current line as component names and appends them to the list, stopping
    // at the first unknown name.
    auto components = [&](std::vector<u8>* into) {
      std::string name;
      while (words >> name) {
        u8 c = 0;
        if (!ComponentOf(name, &c)) return Fail(error, where + "no component " + name);
        into->push_back(c);
      }
      return true;
    };
    if (word == "layers") {
      if (!components(&out->components)) return false;
      // Sizes the shadow flags to the layers and clears them, so a shadow line has to come after
      // the layers line to have an effect.
      out->shadows.assign(out->components.size(), 0);
    } else if (word == "shadow") {
      std::vector<u8> list;
      if (!components(&list)) return false;
      // Flags each layer with a listed component; a component that no layer uses changes nothing.
      for (u8 c : list)
        for (size_t i = 0; i < out->components.size(); ++i)
          if (out->components[i] == c) out->shadows[i] = 1;
    } else if (word == "order") {
      if (!components(&out->order)) return false;
    } else if (word == "frames") {
      if (!(words >> out->frames) || out->frames == 0 || out->frames > 255) return Fail(error, where + "frames 1-255");
    } else if (word == "directions") {
      if (!(words >> out->directions) || out->directions == 0 || out->directions > 64)
        return Fail(error, where + "directions 1-64");
    } else if (word == "box") {
      if (!(words >> out->left >> out->right >> out->top >> out->bottom)) return Fail(error, where + "box L R T B");
    } else {
      return Fail(error, where + "unknown line " + word);
    }
  }
  if (out->components.empty() || out->components.size() > 16) return Fail(error, "layers: 1-16 components");
  // Without an order line the layers are painted in the order they are listed.
  if (out->order.empty()) out->order = out->components;
  // BuildCof reads one order byte per layer, so a shorter list would be read past its end.
  if (out->order.size() != out->components.size()) return Fail(error, "order: one component per layer");
  return true;
}

// Lays out a 28-byte header, 9 bytes per layer, one byte per frame, then an order row of one byte
// per layer for each direction and frame. Three layers with the default 8 frames and 16 directions
// take 28 + 27 + 8 + 384 = 447 bytes. The source needs at least as many order bytes as layers;
// ParseCofSource checks this and FigureCof builds it so.
std::vector<u8> BuildCof(const CofSource& s) {
  const u32 layers = static_cast<u32>(s.components.size());
  std::vector<u8> b(28 + 9 * layers + s.frames + s.directions * s.frames * layers, 0);
  b[0] = static_cast<u8>(layers);
  b[1] = static_cast<u8>(s.frames);
  b[2] = static_cast<u8>(s.directions);
  b[3] = 20;  // the version the menus check
  KStore32(&b[8], static_cast<u32>(s.left));
  KStore32(&b[12], static_cast<u32>(s.right));
  KStore32(&b[16], static_cast<u32>(s.top));
  KStore32(&b[20], static_cast<u32>(s.bottom));
  KStore32(&b[24], s.speed);
  for (u32 i = 0; i < layers; ++i) {
    u8* layer = &b[28 + 9 * i];
    layer[0] = s.components[i];
    // A shadow list shorter than the layers leaves the remaining ones without a shadow.
    layer[1] = i < s.shadows.size() ? s.shadows[i] : 0;
    layer[2] = 1;  // outlined
    layer[4] = 5;
    // At most three characters go to bytes 5 to 7, and byte 8 stays zero behind them. A source
    // from ParseCofSource has no weapon, so there all four stay zero.
    for (size_t k = 0; k < s.weapon.size() && k < 3; ++k) layer[5 + k] = static_cast<u8>(s.weapon[k]);
  }
  // Steps over the frame bytes, which keep the zeros they were created with.
  u8* order = &b[28 + 9 * layers + s.frames];
  // n counts rows across all directions, so each one gets the same painting order.
  for (u32 n = 0; n < s.directions * s.frames; ++n)
    for (u32 k = 0; k < layers; ++k) order[n * layers + k] = s.order[k];
  return b;
}

// Puts a 24-byte record before each file, with the size at byte 8 and the name from byte 12.
// Nothing is padded, so the size is what leads to the next record: after a first file of 447 bytes
// it starts at 24 + 447 = 471. A name of seven characters leaves byte 19 zero as its end.
std::vector<u8> BuildCofPack(const std::vector<CofPackEntry>& entries) {
  std::vector<u8> pack;
  for (const CofPackEntry& e : entries) {
    u8 record[24] = {};
    KStore32(record + 8, static_cast<u32>(e.bytes.size()));
    for (size_t i = 0; i < e.name.size() && i < 8; ++i) record[12 + i] = static_cast<u8>(e.name[i]);
    pack.insert(pack.end(), record, record + 24);
    pack.insert(pack.end(), e.bytes.begin(), e.bytes.end());
  }
  return pack;
}

// Cuts the last four characters without looking at them. A path with no backslash is taken as a
// bare file name, and a file name of four characters or fewer gives an empty string.
std::string CofNameOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
}

// Describes damaged files too: the header's length is tested before its counts are read, and the
// whole layout before any layer or order byte.
std::string DescribeCof(const std::vector<u8>& b) {
  std::ostringstream out;
  if (b.size() < 28) return "shorter than its header\n";
  const u32 layers = b[0], frames = b[1], directions = b[2];
  out << "layers " << layers << " frames " << frames << " directions " << directions << " box "
      << static_cast<i32>(KLoad32(&b[8])) << " " << static_cast<i32>(KLoad32(&b[12])) << " "
      << static_cast<i32>(KLoad32(&b[16])) << " " << static_cast<i32>(KLoad32(&b[20])) << " bytes " << b.size() << "\n";
  const size_t need = 28 + 9 * layers + frames + directions * frames * layers;
  if (b.size() < need) {
    out << "shorter than its layout (" << need << " bytes)\n";
    return out.str();
  }
  for (u32 i = 0; i < layers; ++i) {
    const u8* l = &b[28 + 9 * i];
    // The unary plus makes the byte print as a number instead of a character.
    out << "layer " << i << " " << (l[0] < 16 ? kComponents[l[0]] : "??") << " shadow " << +l[1] << " selectable "
        << +l[2] << " own-blend " << +l[3] << " blend " << +l[4] << "\n";
  }
  out << "frame bytes";
  for (u32 f = 0; f < frames; ++f) out << " " << +b[28 + 9 * layers + f];
  out << "\n";
  const u8* order = &b[28 + 9 * layers + frames];
  for (u32 d = 0; d < directions; ++d)
    for (u32 f = 0; f < frames; ++f) {
      out << "order " << d << " " << f;
      for (u32 k = 0; k < layers; ++k) {
        // Rows run by direction, then frame: with 8 frames and 3 layers, direction 2, frame 1
        // starts at (8 * 2 + 1) * 3 = 51.
        const u8 c = order[(frames * d + f) * layers + k];
        // A number outside the table is printed as it is; the temporary string lives until the
        // output statement ends.
        out << " " << (c < 16 ? kComponents[c] : std::to_string(c).c_str());
      }
      out << "\n";
    }
  return out.str();
}

// Adds the figures' files first and collects the player classes' town modes on the way, then adds
// the objects' files, and writes the packs last, when the collection is complete. The first error
// ends the run, with what was added before it left in the kit.
bool AddCofFiles(Kit& kit, const fs::path& data, std::string* error) {
  std::vector<AnimDataEntry> anim;
  std::error_code ec;
  bool animRead = false;
  std::vector<CofPackEntry> town;
  bool broke = false, players = false;
  for (const FigureFolder& folder : kFigureFolders) {
    const std::vector<fs::path> sources = FigureSources(data, folder);
    if (sources.empty()) continue;
    // The animation data is read once, at the first folder that has sources. Without an excel
    // folder the list stays empty.
    if (!animRead && fs::is_directory(data / "excel", ec) && !KitAnimDataEntries(data, &anim, error)) return false;
    animRead = true;
    players = players || folder.unitType == 0;
    for (const fs::path& source : sources) {
      std::ifstream in(source, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ClassSource s;
      std::string why;
      if (!ParseClassSource(text, &s, &why)) return Fail(error, source.string() + ": " + why);
      for (const ClassSource& h : ClassHeldForms(s, anim)) {
        const std::string unit = Upper(h.unit), weapon = Upper(h.weapon);
        for (const ClassSource::Mode& m : h.modes) {
          std::string name = unit + Upper(m.token) + weapon;
          std::vector<u8> bytes = BuildCof(FigureCof(h, ClassModeFrames(h, m)));
          // Pack records carry the name as the game's path builder spells it;
          // the packs hold each class's town modes bare-handed, the others
          // load from the archive.
          if (folder.unitType == 0 && h.weapon == s.weapons.front())
            for (const char* t : kTownModes)
              if (Upper(m.token) == t) town.push_back({h.unit + m.token + h.weapon, bytes});
          // Only the first player file is broken. The packs took their copy of the bytes just
          // above, so they keep the whole form. "cof-pack-overlong" passes this test as well, but
          // Break has no case for it, and it is handled at the packs below.
          if (folder.unitType == 0 && !broke && !kit.Broken().empty() && kit.Broken().rfind("cof-", 0) == 0) {
            Break(kit.Broken(), &bytes, &name);
            broke = true;
          }
          kit.Add(folder.archive, std::string(folder.gamePath) + unit + "\\COF\\" + name + ".COF", std::move(bytes));
        }
      }
    }
  }
  // The objects' files: data/gfx/object/NAME.txt, a source each, named after
  // the file as the game's path builder spells it (type token first).
  std::vector<fs::path> objects;
  // With the error code passed in, an absent folder gives an empty list and no exception.
  for (const auto& e : fs::directory_iterator(data / "gfx" / "object", ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") objects.push_back(e.path());
  // Directory order is unspecified; sorting makes the order of the added files repeatable.
  std::sort(objects.begin(), objects.end());
  for (const fs::path& source : objects) {
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = source.stem().string();
    CofSource cof;
    std::string why;
    // The first two characters name the object's folder, so a shorter name has no place to go.
    if (name.size() < 2 || name.size() > 7) return Fail(error, source.string() + ": not a composite file's name");
    if (!ParseCofSource(text, &cof, &why)) return Fail(error, source.string() + ": " + why);
    kit.Add("vqdata.yaq", "DATA\\GLOBAL\\OBJECTS\\" + Upper(name.substr(0, 2)) + "\\COF\\" + name + ".COF", BuildCof(cof));
  }
  // Without sources for a player class there are no town modes to pack, and no packs are added.
  if (!players) return true;
  std::vector<u8> pack = BuildCofPack(town);
  // Raises the size in the first record by one, so it claims a byte more than its file has. An
  // empty pack has no record to change.
  if (kit.Broken() == "cof-pack-overlong" && pack.size() >= 24) KStore32(&pack[8], KLoad32(&pack[8]) + 1);
  for (const char* p : kPacks) kit.Add("vqdata.yaq", std::string("DATA\\GLOBAL\\") + p, pack);
  return true;
}

}  // namespace vqdata
