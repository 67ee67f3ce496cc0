/*
 * Keeps a Windows-style registry in two text files, one per hive, each with an in-memory cache.
 * Reads lock the hive's mutex, let Refresh reload the file if its stamp changed, and look keys up
 * by lower-cased path. Writes go through Modify, which also takes a lock file, refreshes, runs the
 * change on the cache and replaces the file atomically. Serialize and Parse convert between the
 * cache and the text form, and also serve PlatRegFormatStore and PlatRegParseStore. The last part
 * tracks start-up order, so that a callback can wait until the statics the store needs exist.
 */
#include "Platform/PlatRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"

namespace {

// The store's records come from the C library: a load makes and frees many
// records of like sizes, which the core heaps behind operator new serve by
// walking their size-class lists block by block (a store of many keys took
// time growing with the square of its keys), and those heaps read their own
// switches from this store.
template <typename T>
struct CAllocator {
  using value_type = T;
  CAllocator() = default;
  template <typename U>
  CAllocator(const CAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <typename U>
  bool operator==(const CAllocator<U>&) const {
    return true;
  }
};

using Str = std::basic_string<char, std::char_traits<char>, CAllocator<char>>;
using Bytes = std::vector<u8, CAllocator<u8>>;

struct StrHash {
  std::size_t operator()(const Str& s) const { return std::hash<std::string_view>{}(std::string_view(s)); }
};

// ASCII letters only and independent of the locale; bytes from 0x80 up stay as they are, so
// accented letters still differ by case.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

Str FoldPath(std::string_view s) {
  Str f(s);
  for (char& c : f) c = Fold(c);
  return f;
}

struct RegValue {
  Str name;
  u32 type = PLAT_REG_NONE;
  Bytes data;
};

// byName holds exactly one entry for each element of values, with that element's index. values
// keeps the order of insertion, which both enumeration and the file follow.
struct RegKeyData {
  Str path;  // as first written
  std::vector<RegValue, CAllocator<RegValue>> values;
  // Folded value name -> its place in values, so a lookup never walks them.
  std::unordered_map<Str, std::size_t, StrHash, std::equal_to<Str>, CAllocator<std::pair<const Str, std::size_t>>>
      byName;

  RegValue* Find(std::string_view name) {
    auto it = byName.find(FoldPath(name));
    return it == byName.end() ? nullptr : &values[it->second];
  }
  // Replaces the value of the same name, or adds it at the end.
  void Put(RegValue&& v) {
    // values.size() is the index a new element will get. For a known name the slot is left alone
    // and the element is overwritten in place, taking the new spelling of the name.
    auto [slot, fresh] = byName.try_emplace(FoldPath(v.name), values.size());
    if (fresh)
      values.push_back(std::move(v));
    else
      values[slot->second] = std::move(v);
  }
  bool Erase(std::string_view name) {
    auto it = byName.find(FoldPath(name));
    if (it == byName.end()) return false;
    const std::size_t at = it->second;
    byName.erase(it);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
    // Later elements moved down by one: with A, B, C at 0, 1, 2, erasing B turns C's 2 into 1.
    for (auto& [folded, place] : byName)
      if (place > at) --place;
    return true;
  }
};

using KeyMap = std::map<Str, RegKeyData, std::less<>, CAllocator<std::pair<const Str, RegKeyData>>>;

// A cache is current while the file's stamp equals the stored one. An atomic replacement brings a
// new inode, and ctime catches an edit whose mtime was set back. Two missing files compare equal,
// so an absent store is cached as empty.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  long long mtimeNs = 0;
  long long ctimeNs = 0;
  off_t size = 0;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs &&
           size == o.size;
  }
};

// The mutex guards every other field. keys is sorted by folded path, on which the prefix searches
// for subkeys rely.
struct Hive {
  std::mutex mutex;
  std::string file;  // host path the cache belongs to
  FileStamp stamp;
  bool loaded = false;
  KeyMap keys;        // by folded path
  std::string swept;  // the file whose stale temporaries were removed
};

// Indexed directly by PlatHive, so other hive values must be rejected first.
Hive gHives[2];

Str NormalizePath(const char* subKey) {
  Str out;
  if (!subKey) return out;
  for (const char* p = subKey; *p; ++p) {
    char c = *p;
    if (c == '\\') {
      if (out.empty() || out.back() == '\\') continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// Worked out afresh at each use, so a change of folders is noticed by Refresh, which compares the
// path with the cached one. The machine store sits in the install folder only when there is no
// persistent root.
std::string StorePath(PlatHive hive) {
  if (hive == PLAT_HKEY_CURRENT_USER) return PlatGetFolder(PLAT_FOLDER_CONFIG) + "/user.reg";
  std::string root = PlatGetPersistentRoot();
  if (!root.empty()) return PlatGetFolder(PLAT_FOLDER_CONFIG) + "/machine.reg";
  return PlatGetFolder(PLAT_FOLDER_INSTALL) + "/machine.reg";
}

FileStamp Stamp(const std::string& file) {
  FileStamp s;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  s.size = st.st_size;
  return s;
}

// ---- text form ----

const char* kHex = "0123456789abcdef";

// Writes awkward bytes as % and two hex digits, so that a record stays on one line and its
// separators stay unique. With = as special, the name "a=b " becomes a%3db%20. escapeLead also
// covers a first character that would read as a comment, a section or the default value: a value
// named @ is written %40.
void Escape(Str* out, std::string_view s, const char* special, bool escapeLead) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool esc = c < 0x20 || c == 0x7F || c == '%' || std::strchr(special, c) != nullptr;
    if (i == 0 && escapeLead && (c == '@' || c == '[' || c == ';' || c == '#' || c == ' ')) esc = true;
    if (i + 1 == s.size() && c == ' ') esc = true;
    if (esc) {
      *out += '%';
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    } else {
      *out += static_cast<char>(c);
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view s, Str* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    // Two digits must follow: %41 is A, while %4 at the end fails.
    if (i + 2 >= s.size()) return false;
    int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
    if (h < 0 || l < 0) return false;
    *out += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return true;
}

bool ParseHex(std::string_view s, Bytes* out) {
  out->clear();
  if (s.size() % 2) return false;
  out->reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out->push_back(static_cast<u8>(h * 16 + l));
  }
  return true;
}

// True when the data holds one zero and it is the last byte. Only then can the terminator be
// dropped in the file and put back by Parse; "ab" without a zero, or a, zero, b, zero, must be
// kept as hex.
bool IsPlainText(const Bytes& d) {
  if (d.empty() || d.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < d.size(); ++i)
    if (d[i] == 0) return false;
  return true;
}

Str Serialize(const KeyMap& keys) {
  Str out = "; settings store: [key] sections, name=type:value lines\n";
  for (const auto& [folded, key] : keys) {
    out += '[';
    Escape(&out, key.path, "[]", false);
    out += "]\n";
    for (const RegValue& v : key.values) {
      if (v.name.empty())
        out += '@';
      else
        Escape(&out, v.name, "=", true);
      out += '=';
      // A string or dword whose data does not fit its type falls through to hex(type), so type and
      // bytes survive a round trip.
      if ((v.type == PLAT_REG_SZ || v.type == PLAT_REG_EXPAND_SZ) && IsPlainText(v.data)) {
        out += v.type == PLAT_REG_SZ ? "sz:" : "expand_sz:";
        Escape(&out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1), "", false);
      } else if (v.type == PLAT_REG_DWORD && v.data.size() == 4) {
        // Stored low byte first: 01 02 00 00 is written as 0x00000201.
        u32 n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<u32>(v.data[3]) << 24);
        char buf[16];
        std::snprintf(buf, sizeof(buf), "0x%08x", n);
        out += "dword:";
        out += buf;
      } else {
        char buf[24];
        if (v.type == PLAT_REG_BINARY)
          std::snprintf(buf, sizeof(buf), "binary:");
        else
          std::snprintf(buf, sizeof(buf), "hex(%u):", v.type);
        out += buf;
        for (u8 b : v.data) {
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
      }
      out += '\n';
    }
  }
  return out;
}

// Lines that cannot be read are skipped: a damaged store loses only those lines.
// A value named again replaces the first at once through its key's name index,
// so a store loads in time linear in its size.
void Parse(const u8* bytes, std::size_t size, KeyMap* keys) {
  keys->clear();
  const char* text = reinterpret_cast<const char*>(bytes);
  RegKeyData* cur = nullptr;
  Str path, s;
  std::size_t pos = 0;
  while (pos < size) {
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : size;
    std::string_view line(text + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      std::size_t close = line.rfind(']');
      if (close == std::string_view::npos || !Unescape(line.substr(1, close - 1), &path)) {
        // Without a current key the values below a damaged header are skipped, not added to the
        // key before it.
        cur = nullptr;
        continue;
      }
      path = NormalizePath(path.c_str());
      // A section seen again adds to the same key, whose first spelling is kept.
      RegKeyData& k = (*keys)[FoldPath(path)];
      if (k.path.empty()) k.path = path;
      cur = &k;
      continue;
    }
    if (!cur) continue;
    // The first = and then the first : split the line, so the body may hold both: dir=sz:C:\a=b
    // gives the name dir and the text C:\a=b. An = in a name arrives escaped.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view rawName = line.substr(0, eq);
    const std::string_view rest = line.substr(eq + 1);
    RegValue v;
    // Compared before unescaping, so %40 still means a value really named @.
    if (rawName == "@") {
      v.name.clear();
    } else if (!Unescape(rawName, &v.name) || v.name.empty()) {
      continue;
    }
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view kind = rest.substr(0, colon);
    const std::string_view body = rest.substr(colon + 1);
    if (kind == "sz" || kind == "expand_sz") {
      if (!Unescape(body, &s)) continue;
      v.type = kind == "sz" ? PLAT_REG_SZ : PLAT_REG_EXPAND_SZ;
      v.data.assign(s.begin(), s.end());
      v.data.push_back(0);
    } else if (kind == "dword") {
      const Str number(body);
      char* endp = nullptr;
      unsigned long n = std::strtoul(number.c_str(), &endp, 0);
      if (!endp || *endp) continue;
      v.type = PLAT_REG_DWORD;
      u32 w = static_cast<u32>(n);
      v.data = {static_cast<u8>(w), static_cast<u8>(w >> 8), static_cast<u8>(w >> 16), static_cast<u8>(w >> 24)};
    } else if (kind == "binary") {
      if (!ParseHex(body, &v.data)) continue;
      v.type = PLAT_REG_BINARY;
    } else if (kind.size() > 5 && kind.substr(0, 4) == "hex(" && kind.back() == ')') {
      const Str number(kind.substr(4));
      char* endp = nullptr;
      unsigned long t = std::strtoul(number.c_str(), &endp, 10);
      if (!endp || *endp != ')') continue;
      if (!ParseHex(body, &v.data)) continue;
      v.type = static_cast<u32>(t);
    } else {
      continue;
    }
    cur->Put(std::move(v));
  }
}

// A temporary of an atomic write of this store: "<store>.tmp<pid>_<count>".
bool IsStoreTemporary(const std::string& entry, const std::string& storeName) {
  // The match is strict because what matches is deleted: user.reg.tmp12_3 does, user.reg.tmp12 and
  // user.reg.tmp_3 do not.
  const std::string lead = storeName + ".tmp";
  if (entry.size() <= lead.size() || entry.compare(0, lead.size(), lead) != 0) return false;
  std::size_t i = lead.size(), digits = 0;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9') ++i, ++digits;
  if (digits == 0 || i >= entry.size() || entry[i] != '_') return false;
  ++i;
  digits = 0;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9') ++i, ++digits;
  return digits > 0 && i == entry.size();
}

// A write killed between its temporary and the rename leaves the temporary
// behind. Writers hold the store's file lock from the temporary's creation to
// the rename, so whatever temporary is there while this holds it is stale.
// lockHeld: the caller holds it already (a second lock of this process on
// the file would wait for the first for ever).
void RemoveStaleTemporaries(const std::string& file, bool lockHeld) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return;
  const std::string dir = file.substr(0, slash), name = file.substr(slash + 1);
  std::vector<PlatDirEntry> entries;
  if (!PlatListDirectory(dir.c_str(), &entries)) return;
  bool any = false;
  for (const PlatDirEntry& e : entries) any = any || (!e.isDirectory && IsStoreTemporary(e.name, name));
  if (!any || access(dir.c_str(), W_OK) != 0) return;
  // Taken after the listing: a writer listed in mid-write has finished once the lock is held, its
  // temporary is renamed away, and unlink on that name just fails.
  std::optional<PlatFileLock> fileLock;
  if (!lockHeld) {
    fileLock.emplace((file + ".lock").c_str(), true);
    if (!fileLock->Held()) return;
  }
  for (const PlatDirEntry& e : entries)
    if (!e.isDirectory && IsStoreTemporary(e.name, name)) ::unlink((dir + "/" + e.name).c_str());
}

// Brings the cache of a hive up to date with its file. Caller holds the hive
// mutex, and with lockHeld the store's file lock.
void Refresh(Hive& h, PlatHive which, bool lockHeld = false) {
  std::string file = StorePath(which);
  if (h.swept != file) {
    // Set before the sweep, so a store path is swept once until the path changes or the cache is
    // reset.
    h.swept = file;
    RemoveStaleTemporaries(file, lockHeld);
  }
  // The stamp is taken before the file is read. If the file is replaced in between, the old stamp
  // fails to match next time and it is read again; the other order could keep old data under a new
  // stamp.
  FileStamp st = Stamp(file);
  if (h.loaded && h.file == file && h.stamp == st) return;
  h.file = file;
  h.stamp = st;
  h.loaded = true;
  h.keys.clear();
  if (!st.exists) return;
  std::vector<u8> bytes;
  if (PlatFileReadAll(file.c_str(), &bytes)) Parse(bytes.data(), bytes.size(), &h.keys);
}

// A key also exists when only something below it is stored. With software\game\video alone,
// software\game exists but software\ga does not, as the prefix ends in a backslash.
bool KeyExists(const Hive& h, const Str& folded) {
  if (folded.empty()) return true;  // the hive root
  if (h.keys.count(folded)) return true;
  Str prefix = folded + "\\";
  auto it = h.keys.lower_bound(prefix);
  return it != h.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Runs a change under the cross-process lock and writes the store atomically.
template <typename F>
u32 Modify(PlatHive which, F&& change) {
  // change reports through its second argument whether it altered the cache. It must leave the
  // cache alone when it returns an error or reports nothing, since neither case is written or
  // reloaded.
  Hive& h = gHives[which];
  std::lock_guard<std::mutex> lock(h.mutex);
  std::string file = StorePath(which);
  std::string dir = file.substr(0, file.rfind('/'));
  if (!PlatIsDirectory(dir.c_str()) && !PlatMakeDirs(dir.c_str())) return PLAT_ERROR_ACCESS_DENIED;
  if (access(dir.c_str(), W_OK) != 0) return PLAT_ERROR_ACCESS_DENIED;
  // Taken after the mutex and held until the function returns, so that two processes cannot both
  // read the old file and lose one of the changes.
  PlatFileLock fileLock((file + ".lock").c_str(), true);
  if (!fileLock.Held()) return PLAT_ERROR_ACCESS_DENIED;
  // Under the lock the file is what it is: read again only when another
  // process has replaced it since.
  Refresh(h, which, true);
  bool changed = false;
  u32 rc = change(h, &changed);
  if (rc != PLAT_ERROR_SUCCESS || !changed) return rc;
  const Str text = Serialize(h.keys);
  if (!PlatFileWriteAtomic(file.c_str(), text.data(), text.size())) {
    // The cache holds a change the file does not, so the next use must read the file again.
    h.loaded = false;
    return PlatGetLastError() ? PlatGetLastError() : PLAT_ERROR_CANTWRITE;
  }
  // Adopts the stamp of our own write; otherwise the next use would parse it again.
  h.stamp = Stamp(file);
  return PLAT_ERROR_SUCCESS;
}

// The DirectX version the system reports: the level the display and 3D
// layers implement, answered read-only and never kept in a store.
constexpr const char* kDirectXKey = "SOFTWARE\\Microsoft\\DirectX";
constexpr const char* kDirectXVersion = "4.07.00.0700";

bool IsDirectXKey(PlatHive hive, const Str& folded) {
  return hive == PLAT_HKEY_LOCAL_MACHINE && folded == FoldPath(kDirectXKey);
}

}  // namespace

// Holds paths, not a pointer into the cache, so a handle outlives reloads and the key's deletion.
// folded serves lookups; path keeps the spelling for a key written anew.
struct PlatRegKey {
  PlatHive hive;
  Str path;
  Str folded;
};

u32 PlatRegOpenKey(PlatHive hive, const char* subKey, u32 access, PlatRegKey** out) {
  (void)access;
  if (!out || (hive != PLAT_HKEY_CURRENT_USER && hive != PLAT_HKEY_LOCAL_MACHINE))
    return PLAT_ERROR_INVALID_PARAMETER;
  *out = nullptr;
  Str path = NormalizePath(subKey);
  Str folded = FoldPath(path);
  Hive& h = gHives[hive];
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    Refresh(h, hive);
    if (!KeyExists(h, folded) && !IsDirectXKey(hive, folded)) return PLAT_ERROR_FILE_NOT_FOUND;
  }
  *out = new PlatRegKey{hive, path, folded};
  return PLAT_ERROR_SUCCESS;
}

u32 PlatRegCreateKey(PlatHive hive, const char* subKey, PlatRegKey** out) {
  if (!out || (hive != PLAT_HKEY_CURRENT_USER && hive != PLAT_HKEY_LOCAL_MACHINE))
    return PLAT_ERROR_INVALID_PARAMETER;
  *out = nullptr;
  Str path = NormalizePath(subKey);
  Str folded = FoldPath(path);
  if (path.empty()) {
    *out = new PlatRegKey{hive, path, folded};
    return PLAT_ERROR_SUCCESS;
  }
  {
    // Looks first under the mutex alone, so opening an existing key needs no writable store. The
    // block must end before Modify, which locks the same non-recursive mutex.
    Hive& h = gHives[hive];
    std::lock_guard<std::mutex> lock(h.mutex);
    Refresh(h, hive);
    if (KeyExists(h, folded)) {
      *out = new PlatRegKey{hive, path, folded};
      return PLAT_ERROR_SUCCESS;
    }
  }
  u32 rc = Modify(hive, [&](Hive& h, bool* changed) {
    RegKeyData& k = h.keys[folded];
    // Another process may have made the key since the look above; then nothing is written.
    if (k.path.empty()) {
      k.path = path;
      *changed = true;
    }
    return PLAT_ERROR_SUCCESS;
  });
  if (rc != PLAT_ERROR_SUCCESS) return rc;
  *out = new PlatRegKey{hive, path, folded};
  return PLAT_ERROR_SUCCESS;
}

void PlatRegCloseKey(PlatRegKey* key) { delete key; }

u32 PlatRegQueryValue(PlatRegKey* key, const char* name, u32* type, void* data, u32* size) {
  if (!key || (data && !size)) return PLAT_ERROR_INVALID_PARAMETER;
  const std::string_view n = name ? name : "";
  Hive& h = gHives[key->hive];
  std::lock_guard<std::mutex> lock(h.mutex);
  Refresh(h, key->hive);
  auto it = h.keys.find(key->folded);
  RegValue fixed;
  const RegValue* v = it != h.keys.end() ? it->second.Find(n) : nullptr;
  // A stored Version value wins; the fixed one answers only when none is found.
  if (!v && IsDirectXKey(key->hive, key->folded) && FoldPath(n) == FoldPath("Version")) {
    fixed.type = PLAT_REG_SZ;
    fixed.data.assign(kDirectXVersion, kDirectXVersion + std::strlen(kDirectXVersion) + 1);
    v = &fixed;
  }
  // With no record of its own, a key that still has subkeys only lacks the value; otherwise the
  // handle's key is gone.
  if (!v && it == h.keys.end())
    return KeyExists(h, key->folded) || IsDirectXKey(key->hive, key->folded) ? PLAT_ERROR_FILE_NOT_FOUND
                                                                              : PLAT_ERROR_KEY_DELETED;
  if (!v) return PLAT_ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  u32 need = static_cast<u32>(v->data.size());
  // Null data asks for the size alone. The fixed version text needs 13 bytes with its zero, so a
  // buffer of 8 gets the more-data error and 13 in size.
  if (!data) {
    if (size) *size = need;
    return PLAT_ERROR_SUCCESS;
  }
  if (*size < need) {
    *size = need;
    return PLAT_ERROR_MORE_DATA;
  }
  if (need) std::memcpy(data, v->data.data(), need);
  *size = need;
  return PLAT_ERROR_SUCCESS;
}

u32 PlatRegSetValue(PlatRegKey* key, const char* name, u32 type, const void* data, u32 size) {
  if (!key || (!data && size)) return PLAT_ERROR_INVALID_PARAMETER;
  RegValue v;
  v.name = name ? name : "";
  v.type = type;
  if (size) v.data.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
  return Modify(key->hive, [&](Hive& h, bool* changed) {
    // A key deleted since the handle was opened is created again here.
    RegKeyData& k = h.keys[key->folded];
    if (k.path.empty()) k.path = key->path;
    if (RegValue* old = k.Find(v.name)) {
      // The same value again leaves the file as it is.
      if (old->type == v.type && old->data == v.data) return PLAT_ERROR_SUCCESS;
      old->type = v.type;
      old->data = v.data;
    } else {
      k.Put(RegValue(v));
    }
    *changed = true;
    return PLAT_ERROR_SUCCESS;
  });
}

u32 PlatRegDeleteValue(PlatRegKey* key, const char* name) {
  if (!key) return PLAT_ERROR_INVALID_PARAMETER;
  const std::string_view n = name ? name : "";
  return Modify(key->hive, [&](Hive& h, bool* changed) {
    auto it = h.keys.find(key->folded);
    if (it == h.keys.end()) return PLAT_ERROR_FILE_NOT_FOUND;
    if (!it->second.Erase(n)) return PLAT_ERROR_FILE_NOT_FOUND;
    *changed = true;
    return PLAT_ERROR_SUCCESS;
  });
}

u32 PlatRegEnumValue(PlatRegKey* key, u32 index, char* name, u32* nameSize, u32* type, void* data,
                     u32* dataSize) {
  if (!key || !name || !nameSize || (data && !dataSize)) return PLAT_ERROR_INVALID_PARAMETER;
  Hive& h = gHives[key->hive];
  std::lock_guard<std::mutex> lock(h.mutex);
  Refresh(h, key->hive);
  auto it = h.keys.find(key->folded);
  // Deleting a value moves later ones down, so a caller that deletes while counting upward skips
  // some. A key known only through its subkeys has no items.
  if (it == h.keys.end() || index >= it->second.values.size()) return PLAT_ERROR_NO_MORE_ITEMS;
  const RegValue& v = it->second.values[index];
  // On entry the size counts the terminator, on return it does not: Width needs 6 and gives back
  // 5.
  if (v.name.size() + 1 > *nameSize) return PLAT_ERROR_MORE_DATA;
  std::memcpy(name, v.name.c_str(), v.name.size() + 1);
  *nameSize = static_cast<u32>(v.name.size());
  if (type) *type = v.type;
  u32 need = static_cast<u32>(v.data.size());
  if (data) {
    // By now the name and its size are written, so a retry must set nameSize again.
    if (*dataSize < need) {
      *dataSize = need;
      return PLAT_ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, v.data.data(), need);
  }
  if (dataSize) *dataSize = need;
  return PLAT_ERROR_SUCCESS;
}

u32 PlatRegDeleteKey(PlatHive hive, const char* subKey) {
  if (hive != PLAT_HKEY_CURRENT_USER && hive != PLAT_HKEY_LOCAL_MACHINE) return PLAT_ERROR_INVALID_PARAMETER;
  const Str folded = FoldPath(NormalizePath(subKey));
  if (folded.empty()) return PLAT_ERROR_ACCESS_DENIED;
  return Modify(hive, [&](Hive& h, bool* changed) {
    const Str prefix = folded + "\\";
    // Subkeys must be deleted first; the prefix test also refuses a key that exists only through
    // them.
    auto below = h.keys.lower_bound(prefix);
    if (below != h.keys.end() && below->first.compare(0, prefix.size(), prefix) == 0)
      return PLAT_ERROR_ACCESS_DENIED;
    auto it = h.keys.find(folded);
    if (it == h.keys.end()) return PLAT_ERROR_FILE_NOT_FOUND;
    h.keys.erase(it);
    *changed = true;
    return PLAT_ERROR_SUCCESS;
  });
}

u32 PlatRegFlushKey(PlatRegKey* key) {
  // Every write is already durable when it returns.
  return key ? PLAT_ERROR_SUCCESS : PLAT_ERROR_INVALID_PARAMETER;
}

std::string PlatRegGetStorePath(PlatHive hive) { return StorePath(hive); }

void PlatRegResetCache() {
  for (Hive& h : gHives) {
    std::lock_guard<std::mutex> lock(h.mutex);
    h.loaded = false;
    h.keys.clear();
    h.swept.clear();
  }
}

void PlatRegParseStore(const void* bytes, std::size_t size, std::vector<PlatRegStoreValue>* out) {
  out->clear();
  KeyMap keys;
  Parse(static_cast<const u8*>(bytes), size, &keys);
  for (const auto& [folded, key] : keys) {
    const std::string path(key.path);
    // A key without values still gets one row, so PlatRegFormatStore can write its section again.
    if (key.values.empty()) out->push_back({path, std::string(), PLAT_REG_NONE, {}, false});
    for (const RegValue& v : key.values)
      out->push_back({path, std::string(v.name), v.type, std::vector<u8>(v.data.begin(), v.data.end()), true});
  }
}

std::string PlatRegFormatStore(const std::vector<PlatRegStoreValue>& values) {
  KeyMap keys;
  for (const PlatRegStoreValue& v : values) {
    const Str path = NormalizePath(v.key.c_str());
    RegKeyData& k = keys[FoldPath(path)];
    if (k.path.empty()) k.path = path;
    if (!v.isValue) continue;
    k.Put(RegValue{Str(v.name), v.type, Bytes(v.data.begin(), v.data.end())});
  }
  return std::string(Serialize(keys));
}

namespace {
// The store can be read once its own statics and the folder module's exist.
constexpr unsigned kAllParts = PLAT_REGISTRY_PART_STORE | PLAT_REGISTRY_PART_FOLDERS;
// Constant-initialized, so static constructors in other source files may use both before this
// one's have run.
std::atomic<unsigned> gReadyParts{0};
std::atomic<void (*)()> gWhenReady{nullptr};

// Defined after the hives, so it is constructed after them and destroyed before them.
struct StoreReadyMark {
  StoreReadyMark() { PlatRegistryNotePart(PLAT_REGISTRY_PART_STORE, true); }
  // At exit the store stops counting as ready before the hives are destroyed.
  ~StoreReadyMark() { PlatRegistryNotePart(PLAT_REGISTRY_PART_STORE, false); }
} gStoreReadyMark;
}  // namespace

void PlatRegistryNotePart(unsigned part, bool constructed) {
  if (!constructed) {
    gReadyParts.fetch_and(~part);
    return;
  }
  // fetch_or gives the old bits, so part is added to get the new ones. Taking the callback out
  // with exchange makes it run once.
  if ((gReadyParts.fetch_or(part) | part) == kAllParts) {
    if (void (*fn)() = gWhenReady.exchange(nullptr)) fn();
  }
}

bool PlatRegistryReady() { return gReadyParts.load() == kAllParts; }

void PlatRegistryWhenReady(void (*fn)()) {
  if (!fn) return;
  if (!PlatRegistryReady()) {
    // Stored first and then checked again, or readiness reached between the two would leave the
    // callback waiting for ever. There is one slot: a later callback replaces a waiting one.
    gWhenReady.store(fn);
    // Became ready meanwhile: whoever takes the callback back runs it.
    if (!PlatRegistryReady() || gWhenReady.exchange(nullptr) != fn) return;
  }
  fn();
}
