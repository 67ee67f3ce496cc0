/*
 * Decides whether an earlier make can be reused, copies it out on a hit and keeps a fresh one
 * after a miss. The constructor hashes code, data and options into the entry's path; when one of
 * these cannot be had, the path stays empty and Fetch and Store do nothing. On a miss Fetch
 * normally returns with the entry's lock still held, so the caller makes the kit and then calls
 * Store, which publishes it and lets waiting processes go on.
 */
#include "kit/KitCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace vqdata {

namespace fs = std::filesystem;

namespace {

// Bumped when an entry's layout changes.
constexpr char kFormat[] = "kit-cache 1";
constexpr char kManifest[] = ".files";

// FNV-1a, 64 bits: tells one set of sources from another, not an adversary's.
struct Hash {
  std::uint64_t value = 14695981039346656037ull;
  void Add(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ b[i]) * 1099511628211ull;
  }
  // The closing zero byte keeps neighbouring texts apart: "ab", "c" feeds other bytes than "a",
  // "bc".
  void Add(const std::string& text) {
    Add(text.data(), text.size());
    Add("\0", 1);
  }
  std::string Hex() const {
    // Sixteen digits and the end zero; DropOtherCode knows code folders by that length.
    char out[17];
    std::snprintf(out, sizeof(out), "%016llx", static_cast<unsigned long long>(value));
    return out;
  }
};

bool Stat(const std::string& path, struct stat* st) { return !path.empty() && ::stat(path.c_str(), st) == 0; }

// Nanoseconds, so that a library and a program written within the same second can still be put in
// order.
std::int64_t MTimeNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string Identity(const std::string& path, const struct stat& st) {
  return path + " " + std::to_string(st.st_size) + " " + std::to_string(MTimeNs(st));
}

std::string SelfPath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

// The kit's libraries, or empty when this program may not use the cache: a
// library missing, or one newer than the program.
std::string CodeKey(const fs::path& cache, const struct stat& self) {
  std::ifstream list(cache / "kit-code");
  if (!list) return "";
  Hash h;
  h.Add(kFormat);
  std::string lib;
  int libs = 0;
  while (std::getline(list, lib)) {
    if (lib.empty()) continue;
    struct stat st {};
    // One failing library empties the whole key, which turns the cache off; an equal time still
    // passes.
    if (!Stat(lib, &st) || MTimeNs(st) > MTimeNs(self)) return "";
    h.Add(Identity(lib, st));
    ++libs;
  }
  if (libs == 0) return "";
  return h.Hex();
}

// Every file below the data folder, by relative path and bytes; empty when
// one cannot be read.
std::string DataKey(const std::string& dataDir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) return "";
  // The directory walk has no fixed order, and the hash depends on the order.
  std::sort(files.begin(), files.end());
  Hash h;
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in.is_open()) return "";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    h.Add(fs::relative(f, dataDir).string());
    // The size goes in ahead of the bytes, which carry no end mark: it fixes where one file stops
    // and the next path begins.
    h.Add(std::to_string(bytes.size()));
    h.Add(bytes.data(), bytes.size());
  }
  return h.Hex();
}

// A missing list gives no names, which CopyEntry takes as no entry.
std::vector<std::string> ReadManifest(const fs::path& entry) {
  std::vector<std::string> names;
  std::ifstream in(entry / kManifest);
  std::string name;
  while (std::getline(in, name))
    if (!name.empty()) names.push_back(name);
  return names;
}

// Entries of other code are of no further use once a program of this code runs.
void DropOtherCode(const fs::path& cache, const std::string& keep) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(cache, ec)) {
    const std::string name = e.path().filename().string();
    // Only folders named like the output of Hash::Hex go, so other things kept in the cache folder
    // stay.
    if (e.is_directory(ec) && name != keep && name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos)
      fs::remove_all(e.path(), ec);
  }
}

}  // namespace

KitCache::KitCache(const std::string& dataDir, const std::string& broken, bool compiled, bool expansion) {
  const char* folder = std::getenv("VQ_KIT_CACHE");
  if (!folder || !*folder) return;
  const fs::path cache(folder);
  const std::string selfPath = SelfPath();
  struct stat self {};
  if (!Stat(selfPath, &self)) return;
  const std::string code = CodeKey(cache, self);
  if (code.empty()) return;
  const std::string data = DataKey(dataDir);
  if (data.empty()) return;
  Hash options;
  options.Add(broken);
  options.Add(expansion ? "expansion" : "classic");
  // The twins are compiled by the program itself.
  options.Add(compiled ? "twins by " + Identity(selfPath, self) : "texts");
  std::error_code ec;
  // False without an error when the folder is already there, so only the process that creates it
  // clears out the others.
  const bool fresh = fs::create_directory(cache / code, ec);
  if (ec) return;
  if (fresh) DropOtherCode(cache, code);
  m_entry = (cache / code / (data + "-" + options.Hex())).string();
}

// Frees the lock when a miss was not followed by Store, for instance after a failed make.
KitCache::~KitCache() { Unlock(); }

void KitCache::Unlock() {
  if (m_lock < 0) return;
  ::flock(m_lock, LOCK_UN);
  ::close(m_lock);
  // Makes a repeated call do nothing; Store and the destructor both come here.
  m_lock = -1;
}

namespace {

// Files of the same name are overwritten and others in outDir stay. A failure midway leaves behind
// what was copied so far.
bool CopyEntry(const fs::path& entry, const std::string& outDir) {
  const std::vector<std::string> names = ReadManifest(entry);
  if (names.empty()) return false;
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const std::string& name : names) {
    fs::copy_file(entry / name, fs::path(outDir) / name, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
}

}  // namespace

bool KitCache::Fetch(const std::string& outDir) {
  if (!On()) return false;
  const fs::path entry(m_entry);
  if (CopyEntry(entry, outDir)) return true;
  // Wait for a process making the same entry, then look again.
  m_lock = ::open((m_entry + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Failing to get the lock is no error: the process goes on without it and at worst makes a kit
  // that another is making too.
  if (m_lock >= 0 && ::flock(m_lock, LOCK_EX) != 0) Unlock();
  if (!CopyEntry(entry, outDir)) return false;
  Unlock();
  return true;
}

void KitCache::Store(const std::string& outDir, const std::vector<std::string>& files) {
  if (!On()) return;
  const fs::path entry(m_entry);
  std::error_code ec;
  if (!fs::exists(entry / kManifest, ec)) {
    std::random_device random;
    // Beside the entry, so the rename stays within one filesystem and happens in one step; process
    // id and random number keep the folders of several writers apart.
    const fs::path temp = entry.parent_path() / (".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    bool whole = fs::create_directory(temp, ec);
    std::string manifest;
    for (const std::string& name : files) {
      if (!whole) break;
      fs::copy_file(fs::path(outDir) / name, temp / name, ec);
      whole = !ec;
      manifest += name + "\n";
    }
    if (whole) {
      // The list last: an entry without it is never read.
      std::ofstream list(temp / kManifest, std::ios::binary | std::ios::trunc);
      list << manifest;
      list.close();
      // Checked after close, which flushes, so a write that fails late still drops the entry.
      whole = static_cast<bool>(list);
    }
    // The rename fails when a filled entry already stands there; that one stays and this copy is
    // removed. The caller is not told of a failed store.
    if (!whole || ::rename(temp.c_str(), entry.c_str()) != 0) fs::remove_all(temp, ec);
  }
  Unlock();
}

KitCacheOff::KitCacheOff() {
  // The value is copied because getenv's pointer may not outlive unsetenv. m_was tells a variable
  // set to nothing from one not set, so the destructor restores either case.
  if (const char* folder = std::getenv("VQ_KIT_CACHE")) {
    m_was = true;
    m_folder = folder;
  }
  ::unsetenv("VQ_KIT_CACHE");
}

KitCacheOff::~KitCacheOff() {
  if (m_was) ::setenv("VQ_KIT_CACHE", m_folder.c_str(), 1);
}

}  // namespace vqdata
