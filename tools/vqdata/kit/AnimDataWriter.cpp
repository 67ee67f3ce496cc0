#include "kit/AnimDataWriter.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "Tessel/KBytes.h"
#include "kit/ExcelTableWriter.h"
#include "kit/Kit.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecordSize = 160;
constexpr std::size_t kMaxName = 7;
constexpr u32 kEventFrames = 144;

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A table that is absent gives no rows: the kit's sources without text
// tables still make the file.
bool ReadTable(const fs::path& path, ExcelTableSource* table, std::string* error) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + path.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  if (!ParseExcelTableSource(text, table, &why)) return Fail(error, path.string() + ": " + why);
  return true;
}

// The column of a header, -1 when absent.
int Column(const ExcelTableSource& t, const std::string& name) {
  for (std::size_t i = 0; i < t.header.size(); ++i)
    if (t.header[i] == name) return static_cast<int>(i);
  return -1;
}

std::string Cell(const std::vector<std::string>& row, int column) {
  return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column] : "";
}

// A token as names take it: up to three characters, ending at a space.
std::string Cut(const std::string& token) {
  std::string out;
  for (char c : token) {
    if (c == ' ' || out.size() == 3) break;
    out += c;
  }
  return out;
}

const char* const kWeaponClasses[] = {"hth", "1hs", "1ht", "bow", "2hs", "2ht", "stf",
                                      "xbw", "1js", "1jt", "1ss", "1st", "ht1", "ht2"};
// Player modes whose animation strikes: an event half-way.
const std::set<std::string> kStrikes = {"A1", "A2", "TH", "KK", "S1", "S2", "S3", "S4", "SC"};

// Records of one frame and of no frames, for monster class mon8 (code S8) in
// modes S3 and S4, which the sample world never puts it in.
template <typename Add>
void AddFrameEdgeRecords(Add& add) {
  add("S8S31hs", 1, {0});
  add("S8S41hs", 0, {});
}

// The archer (code AR, bow) strikes twice in its attack: events 1 and 2, and
// once in its skill.
void AddArcherRecords(std::vector<AnimDataEntry>* out) {
  out->push_back({"ARA1BOW", 10, 256, {3, 7}, {1, 2}});
  out->push_back({"ARS1BOW", 8, 256, {4}, {1}});
}

// The three spawnable melee classes (husk, thrall, gnawer): every mode they
// have, the attacks of 12 frames striking at frame 6.
template <typename Add>
void AddMeleeKitRecords(Add& add) {
  for (const char* code : {"HK", "TL", "GN"}) {
    const std::string c = code;
    add(c + "DTHTH", 20, {});
    add(c + "A1HTH", 12, {6});
    add(c + "A2HTH", 12, {6});
    add(c + "DDHTH", 1, {});
    for (const char* mode : {"NU", "GH", "KB"}) add(c + mode + "HTH", 8, {});
  }
}

// The fighter classes of the deep maze (codes Q0-Q9, QA-QN): their attacks,
// skills and cast strike at frame 6 of 12.
template <typename Add>
void AddFighterKitRecords(Add& add) {
  for (char c : std::string("0123456789ABCDEFGHIJKLMN")) {
    const std::string code = std::string("Q") + c;
    for (const char* mode : {"A1", "A2", "S1", "S2", "S3", "S4", "SC"}) add(code + mode + "HTH", 12, {6});
    for (const char* mode : {"NU", "GH", "KB"}) add(code + mode + "HTH", 8, {});
    add(code + "DTHTH", 20, {});
    add(code + "DDHTH", 1, {});
  }
}

// The zombie's figure (code ZM) and the town seller's (NP) stand and walk in 8 frames.
template <typename Add>
void AddZombieRecords(Add& add) {
  for (const char* mode : {"ZMNUHTH", "ZMWLHTH", "NPNUHTH", "NPWLHTH"}) add(mode, 8, {});
}

}  // namespace

bool BuildAnimData(const std::vector<AnimDataEntry>& entries, std::vector<u8>* out, std::string* error) {
  std::array<std::vector<std::array<u8, kRecordSize>>, 256> blocks;
  std::set<std::string> seen;
  for (const AnimDataEntry& e : entries) {
    std::string name;
    for (char c : e.name) name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (name.empty() || name.size() > kMaxName || name.find('\0') != std::string::npos)
      return Fail(error, "animation name \"" + e.name + "\" is empty or longer than 7 characters");
    if (!seen.insert(name).second) return Fail(error, "animation name \"" + name + "\" given twice");
    std::array<u8, kRecordSize> r{};
    u32 sum = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      r[i] = static_cast<u8>(name[i]);
      sum += static_cast<u8>(name[i]);
    }
    KStore32(r.data() + 8, e.frames);
    KStore32(r.data() + 12, e.speed);
    for (std::size_t i = 0; i < e.events.size(); ++i) {
      const u32 f = e.events[i];
      if (f >= kEventFrames) return Fail(error, "animation " + name + ": event frame past 143");
      r[16 + f] = i < e.kinds.size() ? e.kinds[i] : 1;
    }
    blocks[sum % 256].push_back(r);
  }
  out->clear();
  for (const auto& block : blocks) {
    u8 count[4];
    KStore32(count, static_cast<u32>(block.size()));
    out->insert(out->end(), count, count + 4);
    for (const auto& r : block) out->insert(out->end(), r.begin(), r.end());
  }
  return true;
}

bool KitAnimDataEntries(const fs::path& data, std::vector<AnimDataEntry>* out, std::string* error) {
  out->clear();
  ExcelTableSource monstats, monstats2, plrtype, plrmode;
  if (!ReadTable(data / "excel" / "monstats.txt", &monstats, error) ||
      !ReadTable(data / "excel" / "monstats2.txt", &monstats2, error) ||
      !ReadTable(data / "excel" / "plrtype.txt", &plrtype, error) ||
      !ReadTable(data / "excel" / "plrmode.txt", &plrmode, error))
    return false;
  std::set<std::string> names;
  auto add = [&](const std::string& name, u32 frames, std::vector<u32> events) {
    std::string upper;
    for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (!names.insert(upper).second) return;  // monsters of one code share their animations
    out->push_back({name, frames, 256, std::move(events), {}});
  };
  // Monster rows by their graphics row.
  std::map<std::string, const std::vector<std::string>*> rows2;
  const int id2 = Column(monstats2, "Id");
  for (const auto& r : monstats2.rows) rows2[Cell(r, id2)] = &r;
  const int code = Column(monstats, "Code"), ex = Column(monstats, "MonStatsEx");
  const int baseW = Column(monstats2, "BaseW"), walk = Column(monstats2, "mWL"), run = Column(monstats2, "mRN");
  for (const auto& r : monstats.rows) {
    const std::string token = Cut(Cell(r, code));
    auto it = rows2.find(Cell(r, ex));
    if (token.empty() || it == rows2.end()) continue;
    std::string weapon = Cut(Cell(*it->second, baseW));
    if (weapon.empty()) weapon = "hth";
    if (Cell(*it->second, walk) == "1") add(token + "WL" + weapon, 8, {});
    if (Cell(*it->second, run) == "1") add(token + "RN" + weapon, 6, {});
  }
  const int typeToken = Column(plrtype, "token"), modeToken = Column(plrmode, "token");
  for (const auto& t : plrtype.rows)
    for (const auto& m : plrmode.rows) {
      const std::string mode = Cut(Cell(m, modeToken));
      for (const char* weapon : kWeaponClasses) {
        if (kStrikes.count(mode))
          add(Cut(Cell(t, typeToken)) + mode + weapon, 12, {6});
        else
          add(Cut(Cell(t, typeToken)) + mode + weapon, mode == "DT" ? 20 : 8, {});
      }
    }
  AddFrameEdgeRecords(add);
  AddMeleeKitRecords(add);
  AddFighterKitRecords(add);
  AddZombieRecords(add);
  AddArcherRecords(out);
  return true;
}

bool AddAnimData(Kit& kit, const fs::path& data, std::string* error) {
  // Sources without text tables (twins only) have no animation data either.
  std::error_code ec;
  if (!fs::is_directory(data / "excel", ec)) return true;
  std::vector<AnimDataEntry> entries;
  if (!KitAnimDataEntries(data, &entries, error)) return false;
  std::size_t cut = 0;
  if (!kit.Broken().empty()) {
    const fs::path source = data / "broken" / kit.Broken() / "animdata";
    std::ifstream in(source);
    std::string line;
    int number = 0;
    while (in && std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::string word;
      if (!(words >> word) || word[0] == '#') continue;
      const std::string where = source.string() + ":" + std::to_string(number) + ": ";
      if (word == "cut") {
        if (!(words >> cut)) return Fail(error, where + "cut N");
      } else if (word == "record") {
        AnimDataEntry e;
        if (!(words >> e.name >> e.frames >> e.speed)) return Fail(error, where + "record NAME FRAMES SPEED [EVENT...]");
        u32 f = 0;
        while (words >> f) e.events.push_back(f);
        entries.push_back(e);
      } else {
        return Fail(error, where + "unknown line");
      }
    }
  }
  std::vector<u8> file;
  if (!BuildAnimData(entries, &file, error)) return false;
  if (cut > file.size()) return Fail(error, "animdata: cut past the file's start");
  file.resize(file.size() - cut);
  kit.Add("vqdata.yaq", "DATA\\GLOBAL\\AnimData.vq", std::move(file));
  return true;
}

}  // namespace vqdata
