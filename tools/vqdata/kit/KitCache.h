// A cache of made sample data for the test runs: a build's tests make the same
// kit thousands of times, so the first make of a kind stores its files under
// the folder named by VQ_KIT_CACHE (the build tree's kit-cache, set by CTest)
// and later makes copy them. Off without VQ_KIT_CACHE.
//
// An entry is keyed by the bytes of every file below the data folder, the
// options of the make and the code that makes it: the kit's static libraries
// listed in the cache's "kit-code" file (written by the build), and for a make
// that compiles twins the program itself. A program older than any of those
// libraries (built before them, so not from them) neither reads nor writes
// the cache. Entries are written under a temporary name and renamed, so a
// reader sees a whole entry or none; copies, never links, reach the output
// folder, so what a test changes there stays its own.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

class KitCache {
 public:
  // Off when VQ_KIT_CACHE is unset or empty, or when the code cannot be named.
  KitCache(const std::string& dataDir, const std::string& broken, bool compiled, bool expansion);
  ~KitCache();
  KitCache(const KitCache&) = delete;
  KitCache& operator=(const KitCache&) = delete;

  // Copies a stored entry into outDir; false when there is none (then this
  // process holds the entry's lock until Store or its end, so the processes
  // that start together make the kit once).
  bool Fetch(const std::string& outDir);
  // Stores the named files of outDir (what the make wrote) as the entry.
  void Store(const std::string& outDir, const std::vector<std::string>& files);

  bool On() const { return !m_entry.empty(); }
  // The entry's folder (empty when off).
  const std::string& Entry() const { return m_entry; }

 private:
  void Unlock();

  std::string m_entry;
  int m_lock = -1;
};

// Turns the cache off for its life: a test of the make itself makes afresh.
class KitCacheOff {
 public:
  KitCacheOff();
  ~KitCacheOff();
  KitCacheOff(const KitCacheOff&) = delete;
  KitCacheOff& operator=(const KitCacheOff&) = delete;

 private:
  bool m_was = false;
  std::string m_folder;
};

}  // namespace vqdata
