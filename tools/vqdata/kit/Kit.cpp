#include "kit/Kit.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tools/yaq/YaqArchive.h"
#include "kit/AnimDataWriter.h"
#include "kit/ClassWriter.h"
#include "kit/CofWriter.h"
#include "kit/ControlTestWriter.h"
#include "kit/CodePageMapWriter.h"
#include "kit/ExcelTableWriter.h"
#include "kit/FieldWriter.h"
#include "kit/FontWriter.h"
#include "kit/GfxTestWriter.h"
#include "kit/ItemPaletteWriter.h"
#include "kit/ItemPictureWriter.h"
#include "kit/PalShiftWriter.h"
#include "kit/KitCache.h"
#include "kit/KitText.h"
#include "kit/LngWriter.h"
#include "kit/OutdoorKitWriter.h"
#include "kit/PaletteWriter.h"
#include "kit/PresetMapWriter.h"
#include "kit/StringTableWriter.h"
#include "kit/TileListWriter.h"
#include "kit/UiWriter.h"
#include "kit/VideoWriter.h"
#include "kit/WaveWriter.h"

namespace vqdata {

namespace fs = std::filesystem;

const char* const kRequiredArchives[] = {"vqdata.yaq", "vqsfx.yaq",  "vqspeech.yaq",
                                         "patch_vq.yaq", "vqchar.yaq", "vqmusic.yaq", nullptr};

bool AddTextSources(Kit& kit, const std::string& folder, const std::string& prefix, const KitTextBuilder& build,
                    std::string* error, const std::string& skip) {
  const fs::path root(folder);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return true;
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt" && (skip.empty() || e.path() != root / skip))
      sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    std::ifstream in(source, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
      *error = "cannot read " + source.string();
      return false;
    }
    std::vector<u8> image;
    std::string why;
    if (!build(text, &image, &why)) {
      *error = source.string() + ": " + why;
      return false;
    }
    std::string name = fs::relative(source, root).replace_extension().string();
    std::replace(name.begin(), name.end(), '/', '\\');
    kit.Add("vqdata.yaq", prefix + "\\" + name, std::move(image));
  }
  return true;
}

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool ReadFile(const fs::path& path, std::string* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + path.string());
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Sub-folders of a folder, sorted; none when it does not exist.
std::vector<fs::path> Folders(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_directory()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// strings/<language>/<table>.txt -> data\local\lng\<language>\<table>.tbl, in
// the archive each table belongs to.
bool StringTables(Kit& kit, const fs::path& data, std::string* error) {
  struct Table {
    const char* source;
    const char* archive;
  };
  const Table tables[] = {{"string", "vqdata.yaq"}, {"patchstring", "patch_vq.yaq"}, {"expansionstring", "vqexp.yaq"}};
  for (const fs::path& language : Folders(data / "strings")) {
    for (const Table& t : tables) {
      fs::path source = language / (std::string(t.source) + ".txt");
      if (!fs::exists(source)) continue;
      // An expansion archive makes the expansion count as installed.
      if (std::string(t.archive) == "vqexp.yaq" && !kit.Expansion()) continue;
      std::string text;
      std::vector<StringEntry> entries;
      std::vector<u8> table;
      if (!ReadFile(source, &text, error)) return false;
      if (!ParseStringSource(text, &entries, error) || !BuildStringTable(entries, &table, error))
        return Fail(error, source.string() + ": " + *error);
      kit.Add(t.archive, "data\\local\\lng\\" + language.filename().string() + "\\" + t.source + ".tbl",
              std::move(table));
    }
  }
  return true;
}

// font/<code page>/default.map.txt -> data\local\font\<code page>\default.map.
bool CodePageMaps(Kit& kit, const fs::path& data, std::string* error) {
  for (const fs::path& page : Folders(data / "font")) {
    fs::path source = page / "default.map.txt";
    if (!fs::exists(source)) continue;
    std::string text;
    CodePageMapSource map;
    std::vector<u8> bytes;
    if (!ReadFile(source, &text, error)) return false;
    if (!ParseCodePageMapSource(text, &map, error) || !BuildCodePageMap(map, &bytes, error))
      return Fail(error, source.string() + ": " + *error);
    kit.Add("vqdata.yaq", "data\\local\\font\\" + page.filename().string() + "\\default.map", std::move(bytes));
  }
  return true;
}

// files/<archive>/<path>: packed as they are under their path, except that
// ".txt" files get CR LF line ends. A broken set's own files/ replace them,
// and its files.remove lines ("ARCHIVE<TAB>PATH") take files out.
bool LooseFilesFrom(Kit& kit, const fs::path& root, std::string* error);

// A broken set's credits.encoding ("utf16le", "utf16be" or "empty") writes
// the credits files' same text in that encoding, or none.
bool RecodeCredits(Kit& kit, const fs::path& set, std::string* error) {
  if (!fs::exists(set / "credits.encoding")) return true;
  std::string word;
  if (!ReadFile(set / "credits.encoding", &word, error)) return false;
  while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
  if (word != "utf16le" && word != "utf16be" && word != "empty")
    return Fail(error, (set / "credits.encoding").string() + ": no such encoding: " + word);
  const auto held = kit.Archives().find("vqdata.yaq");
  if (held == kit.Archives().end()) return true;
  std::vector<std::pair<std::string, std::vector<u8>>> recoded;
  for (const auto& [name, bytes] : held->second) {
    if (name.size() < 11 || name.compare(name.size() - 11, 11, "Credits.txt") != 0) continue;
    std::vector<u8> out;
    if (word != "empty") {
      const bool little = word == "utf16le";
      out = little ? std::vector<u8>{0xFF, 0xFE} : std::vector<u8>{0xFE, 0xFF};
      // The sample's credits are Latin-1, one byte a character.
      for (u8 c : bytes) {
        out.push_back(little ? c : 0);
        out.push_back(little ? 0 : c);
      }
    }
    recoded.emplace_back(name, std::move(out));
  }
  for (auto& [name, bytes] : recoded) kit.Add("vqdata.yaq", name, std::move(bytes));
  return true;
}

bool LooseFiles(Kit& kit, const fs::path& data, std::string* error) {
  if (!LooseFilesFrom(kit, data / "files", error)) return false;
  if (kit.Broken().empty()) return true;
  const fs::path set = data / "broken" / kit.Broken();
  if (fs::is_directory(set / "files") && !LooseFilesFrom(kit, set / "files", error)) return false;
  if (!RecodeCredits(kit, set, error)) return false;
  if (!fs::exists(set / "files.remove")) return true;
  std::string list;
  if (!ReadFile(set / "files.remove", &list, error)) return false;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (line.empty()) continue;
    if (tab == std::string::npos) return Fail(error, (set / "files.remove").string() + ": no tab in: " + line);
    kit.Remove(line.substr(0, tab), line.substr(tab + 1));
  }
  return true;
}

bool LooseFilesFrom(Kit& kit, const fs::path& root, std::string* error) {
  for (const fs::path& archive : Folders(root)) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(archive))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::string name = fs::relative(f, archive).string();
      for (char& c : name)
        if (c == '/') c = '\\';
      std::string bytes;
      if (!ReadFile(f, &bytes, error)) return false;
      if (f.extension() == ".txt")
        kit.AddText(archive.filename().string(), name, bytes);
      else
        kit.Add(archive.filename().string(), name, std::vector<u8>(bytes.begin(), bytes.end()));
    }
  }
  return true;
}

// The steps of "make", in order.
struct Step {
  const char* name;
  bool (*run)(Kit& kit, const fs::path& data, std::string* error);
};
const Step kSteps[] = {
    {"string tables", StringTables},  // data\local\lng\<language>\*.tbl
    {"code-page maps", CodePageMaps},  // data\local\font\<code page>\default.map
    {"text tables", AddExcelTables},   // DATA\GLOBAL\EXCEL\*.txt
    {"animation data", AddAnimData},   // DATA\GLOBAL\AnimData.vq
    {"path field", AddPathField},      // DATA\GLOBAL\expfield.vq
    {"palettes", AddPalettes},         // DATA\GLOBAL\palette\act<n>\pal.pl2, pal.dat
    {"item palettes", AddItemPalettes},  // Data\Global\Items\Palette\<name>.dat
    {"palette shifts", AddPalShifts},    // Data\Global\Monsters\RandTransforms.dat, GreenBlood.dat, <code>\Cof\palshift.dat
    {"item pictures", AddItemPictures},  // DATA\GLOBAL\items\<name>.vc6 by the item rows
    {"test graphics", AddGfxTest},     // DATA\GLOBAL\GFXTEST\<name>.vc6, test.zi1
    {"fonts", AddFonts},               // DATA\LOCAL\Font\Latin\<name>.vc6, .tbl; DATA\GLOBAL\UI\Font
    {"front pictures", AddUiGraphics},  // DATA\GLOBAL\UI\Launch\Background.vc6, UI\Cursor\Pointer.vc6
    {"control pictures", AddControlTestGraphics},  // DATA\GLOBAL\UI\ControlTest\<name>.vc6 from gfx/ui
    {"front-end pictures", AddFrontEndGraphics},   // DATA\GLOBAL\UI\FrontEnd\... from gfx/ui/frontend
    {"automap sheets", AddAutomapSheets},          // DATA\GLOBAL\UI\AutoMap\<name>.vc6 from gfx/ui/automap
    {"tile lists", AddTileLists},      // DATA\GLOBAL\Tiles\<path> from tiles/<path>.txt
    {"preset maps", AddPresetMaps},    // DATA\GLOBAL\TILES\<path> from maps/<path>.txt
    {"maze chambers", AddMazeChambers},  // DATA\GLOBAL\TILES\<path> from chambers.txt
    {"outdoor pieces", AddOutdoorMaps},  // DATA\GLOBAL\TILES\Outdoors\Kit\* from maps/outdoor.txt
    {"class figures", AddClassGraphics},  // DATA\GLOBAL\CHARS\<class>\<component>\*.vcc, *.vc6 in vqchar.yaq
    {"composite files", AddCofFiles},  // DATA\GLOBAL\CHARS\<class>\COF\*.COF in vqchar.yaq, DATA\GLOBAL\cmncof_a*.vq
    {"loose files", LooseFiles},       // files\<archive>\... as they are
};

// The expansion's program file the game tests for in the install folder.
const char kExpansionProgramFile[] = "vqgame.dll";

// The twins go beside the texts.
const char kExcelFolder[] = "DATA\\GLOBAL\\EXCEL\\";

bool HasTextTables(const Kit& kit) {
  auto data = kit.Archives().find("vqdata.yaq");
  if (data == kit.Archives().end()) return false;
  for (const auto& [name, bytes] : data->second)
    if (name.rfind(kExcelFolder, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      return true;
  return false;
}

// A folder of its own below the temporary folder, removed with what it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vqdata-make.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) m_path = buf.data();
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Packs the kit into a scratch folder, compiles the twins there and adds
// them to vqdata.yaq; *compiled says whether they compiled.
bool AddCompiledTwins(Kit& kit, const fs::path& data, const TwinCompiler& compile, bool* compiled,
                      std::string* error) {
  *compiled = false;
  ScratchFolder scratch;
  if (scratch.Path().empty()) return Fail(error, "cannot make a scratch folder for the twins");
  if (!kit.Pack(scratch.Path(), error) || !WriteLanguageLibrary(data.string(), scratch.Path(), error)) return false;
  std::string why;
  // A set that does not compile (a broken set, a folder of a few tables)
  // is packed without twins: its fault shows when it is compiled.
  if (!compile(scratch.Path(), &why)) return true;
  *compiled = true;
  std::vector<fs::path> twins;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(scratch.Path()) / "DATA" / "GLOBAL" / "EXCEL", ec))
    if (e.is_regular_file() && e.path().extension() == ".bin") twins.push_back(e.path());
  if (twins.empty()) return Fail(error, "the compile wrote no twins");
  std::sort(twins.begin(), twins.end());
  for (const fs::path& t : twins) {
    std::string bytes;
    if (!ReadFile(t, &bytes, error)) return false;
    kit.Add("vqdata.yaq", kExcelFolder + t.filename().string(), std::vector<u8>(bytes.begin(), bytes.end()));
  }
  return true;
}

}  // namespace

void Kit::Add(const std::string& archive, const std::string& name, std::vector<u8> data) {
  m_archives[archive][name] = std::move(data);
  m_aliases[archive].erase(name);
}

void Kit::AddText(const std::string& archive, const std::string& name, const std::string& text) {
  std::string crlf = ToCrLf(text);
  Add(archive, name, std::vector<u8>(crlf.begin(), crlf.end()));
}

bool Kit::Pack(const std::string& outDir, std::string* error) const {
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir)) return Fail(error, "cannot create the folder " + outDir);
  std::set<std::string> archives;
  for (const auto& a : m_archives) archives.insert(a.first);
  for (const char* const* r = kRequiredArchives; *r; ++r) archives.insert(*r);
  static const std::map<std::string, std::vector<u8>> kNone;
  for (const std::string& archive : archives) {
    const auto held = m_archives.find(archive);
    const auto& files = held == m_archives.end() ? kNone : held->second;
    std::vector<yaq::SourceFile> sources;
    for (const auto& [name, data] : files) {
      yaq::SourceFile f;
      f.name = name;
      f.bytes = &data;
      sources.push_back(std::move(f));
    }
    const auto aliases = m_aliases.find(archive);
    if (aliases != m_aliases.end())
      for (const auto& [name, target] : aliases->second) {
        const auto of = files.find(target);
        if (of == files.end()) return Fail(error, archive + ": " + name + " repeats " + target + ", which is not made");
        yaq::SourceFile f;
        f.name = name;
        f.bytes = &of->second;
        sources.push_back(std::move(f));
      }
    yaq::PackOptions options;
    // The figures' files repeat under every weapon class: one stored copy each.
    options.shareIdentical = true;
    // The movie player reads its files in place from the archive.
    if (archive == "vqvideo.yaq") options.compression = yaq::Compression::None;
    std::string path = (fs::path(outDir) / archive).string();
    std::string why;
    if (!yaq::WriteArchive(path, sources, options, nullptr, &why)) return Fail(error, archive + ": " + why);
  }
  return true;
}

std::vector<std::string> Kit::Written(const std::string& dataDir) const {
  std::map<std::string, bool> names;
  for (const auto& [archive, files] : m_archives) names[archive] = true;
  for (const char* const* r = kRequiredArchives; *r; ++r) names[*r] = true;
  std::vector<std::string> out;
  for (const auto& [name, unused] : names) out.push_back(name);
  const std::string library = LanguageLibraryName(dataDir);
  if (!library.empty()) out.push_back(library);
  if (m_expansion) out.push_back(kExpansionProgramFile);
  return out;
}

bool MakeSampleData(const std::string& dataDir, const std::string& outDir, std::string* error,
                    const std::string& broken, const TwinCompiler& compile, bool expansion) {
  if (!fs::is_directory(dataDir)) return Fail(error, "no data sources in " + dataDir);
  if (broken.find_first_of("/\\") != std::string::npos || broken == "." || broken == "..")
    return Fail(error, "a broken set is a folder name of data/broken: " + broken);
  KitCache cache(dataDir, broken, compile != nullptr, expansion);
  if (cache.Fetch(outDir)) return true;
  Kit kit;
  kit.SetBroken(broken);
  kit.SetExpansion(expansion);
  OutdoorTable outdoor;
  if (!ReadOutdoorTable(dataDir, &outdoor, error)) return false;
  if (!broken.empty() && !OverlayOutdoorRoles(fs::path(dataDir) / "broken" / broken / "outdoor.roles", &outdoor, error))
    return false;
  kit.SetOutdoor(std::move(outdoor));
  for (const Step& step : kSteps)
    if (!step.run(kit, dataDir, error)) return false;
  // Nothing to compile from without texts.
  bool compiled = true;
  if (compile && HasTextTables(kit) && !AddCompiledTwins(kit, dataDir, compile, &compiled, error)) return false;
  if (expansion)
    for (const char* archive : {"vqexp.yaq", "vqXmusic.yaq", "vqXtalk.yaq", "vqXvideo.yaq"}) kit.Touch(archive);
  // data\global\sfx\*.wav from data/sfx, the menu tracks
  if (!AddSounds(kit, dataDir, expansion, error)) return false;
  // The intro, the act introductions, the logos and the menu panels' videos
  if (!AddVideos(kit, error)) return false;
  // The language library lies beside the archives, outside them.
  if (!kit.Pack(outDir, error) || !WriteLanguageLibrary(dataDir, outDir, error)) return false;
  // The expansion's program file, which the game looks for beside the archives.
  if (expansion) {
    std::ofstream program(fs::path(outDir) / kExpansionProgramFile, std::ios::binary | std::ios::trunc);
    program << "sample expansion program file\n";
    if (!program) return Fail(error, "cannot write " + (fs::path(outDir) / kExpansionProgramFile).string());
  }
  // A set whose twins did not compile keeps saying why on each make.
  if (compiled) cache.Store(outDir, kit.Written(dataDir));
  return true;
}

}  // namespace vqdata
