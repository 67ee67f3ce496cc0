// The sample data kit: the steps of "make" collect files into archives, then
// the archive writer packs each archive. Later data adds steps to the table
// in Kit.cpp.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTypes.h"
#include "kit/OutdoorKitWriter.h"

namespace vqdata {

// The archives the game opens at start-up; each is written even when no step
// puts a file into it.
extern const char* const kRequiredArchives[];

class Kit {
 public:
  // Adds a file (archive name with "\" between folders) to an archive.
  void Add(const std::string& archive, const std::string& name, std::vector<u8> data);
  // The same for a text: LF line ends become CR LF, as the text tables need.
  void AddText(const std::string& archive, const std::string& name, const std::string& text);
  // Takes a file out again (a broken set's missing file).
  // A second name for a file already added to the same archive: stored once,
  // and held once while the kit is made.
  void AddAlias(const std::string& archive, const std::string& name, const std::string& target) {
    m_aliases[archive][name] = target;
  }
  void Remove(const std::string& archive, const std::string& name) {
    m_archives[archive].erase(name);
    m_aliases[archive].erase(name);
  }
  // Packs every archive into the host folder; false with a one-line reason.
  bool Pack(const std::string& outDir, std::string* error) const;
  // The names of the files a make of this kit writes into its folder: the
  // archives and, when dataDir has its source, the language library.
  std::vector<std::string> Written(const std::string& dataDir) const;

  const std::map<std::string, std::map<std::string, std::vector<u8>>>& Archives() const { return m_archives; }

  // The broken set (a folder of data/broken) whose tables replace the
  // sample ones; empty for none.
  void SetBroken(const std::string& name) { m_broken = name; }
  // The archive is written even when nothing is added to it.
  void Touch(const std::string& archive) { m_archives[archive]; }
  const std::string& Broken() const { return m_broken; }
  // Whether the expansion's archives are made too.
  void SetExpansion(bool expansion) { m_expansion = expansion; }
  bool Expansion() const { return m_expansion; }
  // The outdoor role table, read before the steps: the lvlprest rows and the
  // outdoor maps both come from it.
  void SetOutdoor(OutdoorTable table) { m_outdoor = std::move(table); }
  const OutdoorTable& Outdoor() const { return m_outdoor; }

 private:
  std::string m_broken;
  bool m_expansion = false;
  OutdoorTable m_outdoor;
  std::map<std::string, std::map<std::string, std::vector<u8>>> m_archives;
  std::map<std::string, std::map<std::string, std::string>> m_aliases;  // name to the name it repeats
};

// Builds every .txt file below folder (name order) into a file of vqdata.yaq
// named prefix, a backslash and its relative path without ".txt" (backslashes between
// folders); no folder adds nothing; a source named by skip (relative to the
// folder) is left out. False with the source named and the reason.
using KitTextBuilder = std::function<bool(const std::string& text, std::vector<u8>* image, std::string* why)>;
bool AddTextSources(Kit& kit, const std::string& folder, const std::string& prefix, const KitTextBuilder& build,
                    std::string* error, const std::string& skip = "");

// Compiles the text tables of the archives in a folder into their twins
// (DIR/DATA/GLOBAL/EXCEL/*.bin) as the game's compile switch does; false with
// a one-line reason.
using TwinCompiler = std::function<bool(const std::string& dir, std::string* error)>;

// Runs every step with the sources of dataDir and packs into outDir; a broken
// set's tables (data/broken/NAME) replace the sample ones when it is named.
// With a compiler, the archives are first packed into a scratch folder, the
// twins compiled there and packed into vqdata.yaq beside the texts, so that a
// start without compiling finds them. A set whose twins do not compile (a
// broken set, a folder of a few tables) is packed without twins; the compiler
// says why.
// With expansion the four expansion archives are written as well (empty
// placeholders), so that the expansion counts as installed.
bool MakeSampleData(const std::string& dataDir, const std::string& outDir, std::string* error,
                    const std::string& broken = "", const TwinCompiler& compile = nullptr, bool expansion = false);

}  // namespace vqdata
