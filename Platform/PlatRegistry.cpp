#include "Platform/PlatRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"

namespace {

struct RegValue {
  std::string name;
  u32 type = PLAT_REG_NONE;
  std::vector<u8> data;
};

struct RegKeyData {
  std::string path;  // as first written
  std::vector<RegValue> values;
};

struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  long long mtimeNs = 0;
  off_t size = 0;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && mtimeNs == o.mtimeNs && size == o.size;
  }
};

struct Hive {
  std::mutex mutex;
  std::string file;  // host path the cache belongs to
  FileStamp stamp;
  bool loaded = false;
  std::map<std::string, RegKeyData> keys;  // by folded path
  std::string swept;                       // the file whose stale temporaries were removed
};

Hive gHives[2];

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string NormalizePath(const char* subKey) {
  std::string out;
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

std::string FoldPath(const std::string& s) {
  std::string f(s);
  for (char& c : f) c = Fold(c);
  return f;
}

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
  s.size = st.st_size;
  return s;
}

// ---- text form ----

const char* kHex = "0123456789abcdef";

void Escape(std::string* out, const std::string& s, const char* special, bool escapeLead) {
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

bool Unescape(const std::string& s, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
    if (h < 0 || l < 0) return false;
    *out += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return true;
}

bool ParseHex(const std::string& s, std::vector<u8>* out) {
  out->clear();
  if (s.size() % 2) return false;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out->push_back(static_cast<u8>(h * 16 + l));
  }
  return true;
}

bool IsPlainText(const std::vector<u8>& d) {
  if (d.empty() || d.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < d.size(); ++i)
    if (d[i] == 0) return false;
  return true;
}

std::string Serialize(const std::map<std::string, RegKeyData>& keys) {
  std::string out = "; settings store: [key] sections, name=type:value lines\n";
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
      if ((v.type == PLAT_REG_SZ || v.type == PLAT_REG_EXPAND_SZ) && IsPlainText(v.data)) {
        out += v.type == PLAT_REG_SZ ? "sz:" : "expand_sz:";
        Escape(&out, std::string(v.data.begin(), v.data.end() - 1), "", false);
      } else if (v.type == PLAT_REG_DWORD && v.data.size() == 4) {
        u32 n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<u32>(v.data[3]) << 24);
        char buf[16];
        std::snprintf(buf, sizeof(buf), "0x%08x", n);
        out += "dword:";
        out += buf;
      } else {
        if (v.type == PLAT_REG_BINARY) {
          out += "binary:";
        } else {
          out += "hex(" + std::to_string(v.type) + "):";
        }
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
// Each key keeps an index of its folded value names while the file is read, so
// a value named again replaces the first at once and a large store loads in
// time linear in its size.
void Parse(const std::vector<u8>& bytes, std::map<std::string, RegKeyData>* keys) {
  keys->clear();
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::unordered_map<RegKeyData*, std::unordered_map<std::string, std::size_t>> names;
  RegKeyData* cur = nullptr;
  std::unordered_map<std::string, std::size_t>* curNames = nullptr;
  std::string line, path, rawName, rest, kind, body, s;
  std::size_t pos = 0;
  while (pos < size) {
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : size;
    line.assign(text + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      std::size_t close = line.rfind(']');
      if (close == std::string::npos || !Unescape(line.substr(1, close - 1), &path)) {
        cur = nullptr;
        curNames = nullptr;
        continue;
      }
      path = NormalizePath(path.c_str());
      RegKeyData& k = (*keys)[FoldPath(path)];
      if (k.path.empty()) k.path = path;
      cur = &k;
      curNames = &names[cur];
      continue;
    }
    if (!cur) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    rawName.assign(line, 0, eq);
    rest.assign(line, eq + 1, std::string::npos);
    RegValue v;
    if (rawName == "@") {
      v.name.clear();
    } else if (!Unescape(rawName, &v.name) || v.name.empty()) {
      continue;
    }
    std::size_t colon = rest.find(':');
    if (colon == std::string::npos) continue;
    kind.assign(rest, 0, colon);
    body.assign(rest, colon + 1, std::string::npos);
    if (kind == "sz" || kind == "expand_sz") {
      if (!Unescape(body, &s)) continue;
      v.type = kind == "sz" ? PLAT_REG_SZ : PLAT_REG_EXPAND_SZ;
      v.data.assign(s.begin(), s.end());
      v.data.push_back(0);
    } else if (kind == "dword") {
      char* endp = nullptr;
      unsigned long n = std::strtoul(body.c_str(), &endp, 0);
      if (!endp || *endp) continue;
      v.type = PLAT_REG_DWORD;
      u32 w = static_cast<u32>(n);
      v.data = {static_cast<u8>(w), static_cast<u8>(w >> 8), static_cast<u8>(w >> 16), static_cast<u8>(w >> 24)};
    } else if (kind == "binary") {
      if (!ParseHex(body, &v.data)) continue;
      v.type = PLAT_REG_BINARY;
    } else if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
      char* endp = nullptr;
      unsigned long t = std::strtoul(kind.c_str() + 4, &endp, 10);
      if (!endp || *endp != ')') continue;
      if (!ParseHex(body, &v.data)) continue;
      v.type = static_cast<u32>(t);
    } else {
      continue;
    }
    auto [slot, fresh] = curNames->try_emplace(FoldPath(v.name), cur->values.size());
    if (fresh)
      cur->values.push_back(std::move(v));
    else
      cur->values[slot->second] = std::move(v);
  }
}

// A temporary of an atomic write of this store: "<store>.tmp<pid>_<count>".
bool IsStoreTemporary(const std::string& entry, const std::string& storeName) {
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
void RemoveStaleTemporaries(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return;
  const std::string dir = file.substr(0, slash), name = file.substr(slash + 1);
  std::vector<PlatDirEntry> entries;
  if (!PlatListDirectory(dir.c_str(), &entries)) return;
  bool any = false;
  for (const PlatDirEntry& e : entries) any = any || (!e.isDirectory && IsStoreTemporary(e.name, name));
  if (!any || access(dir.c_str(), W_OK) != 0) return;
  PlatFileLock fileLock((file + ".lock").c_str(), true);
  if (!fileLock.Held()) return;
  for (const PlatDirEntry& e : entries)
    if (!e.isDirectory && IsStoreTemporary(e.name, name)) ::unlink((dir + "/" + e.name).c_str());
}

// Brings the cache of a hive up to date with its file. Caller holds the hive mutex.
void Refresh(Hive& h, PlatHive which) {
  std::string file = StorePath(which);
  if (h.swept != file) {
    h.swept = file;
    RemoveStaleTemporaries(file);
  }
  FileStamp st = Stamp(file);
  if (h.loaded && h.file == file && h.stamp == st) return;
  h.file = file;
  h.stamp = st;
  h.loaded = true;
  h.keys.clear();
  if (!st.exists) return;
  std::vector<u8> bytes;
  if (PlatFileReadAll(file.c_str(), &bytes)) Parse(bytes, &h.keys);
}

bool KeyExists(const Hive& h, const std::string& folded) {
  if (folded.empty()) return true;  // the hive root
  if (h.keys.count(folded)) return true;
  std::string prefix = folded + "\\";
  auto it = h.keys.lower_bound(prefix);
  return it != h.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Runs a change under the cross-process lock and writes the store atomically.
template <typename F>
u32 Modify(PlatHive which, F&& change) {
  Hive& h = gHives[which];
  std::lock_guard<std::mutex> lock(h.mutex);
  std::string file = StorePath(which);
  std::string dir = file.substr(0, file.rfind('/'));
  if (!PlatIsDirectory(dir.c_str()) && !PlatMakeDirs(dir.c_str())) return PLAT_ERROR_ACCESS_DENIED;
  if (access(dir.c_str(), W_OK) != 0) return PLAT_ERROR_ACCESS_DENIED;
  PlatFileLock fileLock((file + ".lock").c_str(), true);
  if (!fileLock.Held()) return PLAT_ERROR_ACCESS_DENIED;
  h.loaded = false;  // re-read under the lock: another process may have written
  Refresh(h, which);
  bool changed = false;
  u32 rc = change(h, &changed);
  if (rc != PLAT_ERROR_SUCCESS || !changed) return rc;
  std::string text = Serialize(h.keys);
  if (!PlatFileWriteAtomic(file.c_str(), text.data(), text.size())) {
    h.loaded = false;
    return PlatGetLastError() ? PlatGetLastError() : PLAT_ERROR_CANTWRITE;
  }
  h.stamp = Stamp(file);
  return PLAT_ERROR_SUCCESS;
}

}  // namespace

struct PlatRegKey {
  PlatHive hive;
  std::string path;
  std::string folded;
};

u32 PlatRegOpenKey(PlatHive hive, const char* subKey, u32 access, PlatRegKey** out) {
  (void)access;
  if (!out || (hive != PLAT_HKEY_CURRENT_USER && hive != PLAT_HKEY_LOCAL_MACHINE))
    return PLAT_ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::string path = NormalizePath(subKey);
  std::string folded = FoldPath(path);
  Hive& h = gHives[hive];
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    Refresh(h, hive);
    if (!KeyExists(h, folded)) return PLAT_ERROR_FILE_NOT_FOUND;
  }
  *out = new PlatRegKey{hive, path, folded};
  return PLAT_ERROR_SUCCESS;
}

u32 PlatRegCreateKey(PlatHive hive, const char* subKey, PlatRegKey** out) {
  if (!out || (hive != PLAT_HKEY_CURRENT_USER && hive != PLAT_HKEY_LOCAL_MACHINE))
    return PLAT_ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::string path = NormalizePath(subKey);
  std::string folded = FoldPath(path);
  if (path.empty()) {
    *out = new PlatRegKey{hive, path, folded};
    return PLAT_ERROR_SUCCESS;
  }
  {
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
  std::string n = name ? name : "";
  Hive& h = gHives[key->hive];
  std::lock_guard<std::mutex> lock(h.mutex);
  Refresh(h, key->hive);
  auto it = h.keys.find(key->folded);
  if (it == h.keys.end()) return KeyExists(h, key->folded) ? PLAT_ERROR_FILE_NOT_FOUND : PLAT_ERROR_KEY_DELETED;
  for (const RegValue& v : it->second.values) {
    if (!EqualNoCase(v.name, n)) continue;
    if (type) *type = v.type;
    u32 need = static_cast<u32>(v.data.size());
    if (!data) {
      if (size) *size = need;
      return PLAT_ERROR_SUCCESS;
    }
    if (*size < need) {
      *size = need;
      return PLAT_ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, v.data.data(), need);
    *size = need;
    return PLAT_ERROR_SUCCESS;
  }
  return PLAT_ERROR_FILE_NOT_FOUND;
}

u32 PlatRegSetValue(PlatRegKey* key, const char* name, u32 type, const void* data, u32 size) {
  if (!key || (!data && size)) return PLAT_ERROR_INVALID_PARAMETER;
  RegValue v;
  v.name = name ? name : "";
  v.type = type;
  if (size) v.data.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
  return Modify(key->hive, [&](Hive& h, bool* changed) {
    RegKeyData& k = h.keys[key->folded];
    if (k.path.empty()) k.path = key->path;
    for (RegValue& old : k.values) {
      if (EqualNoCase(old.name, v.name)) {
        // The same value again leaves the file as it is.
        if (old.type == v.type && old.data == v.data) return PLAT_ERROR_SUCCESS;
        old.type = v.type;
        old.data = v.data;
        *changed = true;
        return PLAT_ERROR_SUCCESS;
      }
    }
    k.values.push_back(v);
    *changed = true;
    return PLAT_ERROR_SUCCESS;
  });
}

u32 PlatRegDeleteValue(PlatRegKey* key, const char* name) {
  if (!key) return PLAT_ERROR_INVALID_PARAMETER;
  std::string n = name ? name : "";
  return Modify(key->hive, [&](Hive& h, bool* changed) {
    auto it = h.keys.find(key->folded);
    if (it == h.keys.end()) return PLAT_ERROR_FILE_NOT_FOUND;
    auto& vals = it->second.values;
    for (auto v = vals.begin(); v != vals.end(); ++v) {
      if (EqualNoCase(v->name, n)) {
        vals.erase(v);
        *changed = true;
        return PLAT_ERROR_SUCCESS;
      }
    }
    return PLAT_ERROR_FILE_NOT_FOUND;
  });
}

u32 PlatRegEnumValue(PlatRegKey* key, u32 index, char* name, u32* nameSize, u32* type, void* data,
                     u32* dataSize) {
  if (!key || !name || !nameSize || (data && !dataSize)) return PLAT_ERROR_INVALID_PARAMETER;
  Hive& h = gHives[key->hive];
  std::lock_guard<std::mutex> lock(h.mutex);
  Refresh(h, key->hive);
  auto it = h.keys.find(key->folded);
  if (it == h.keys.end() || index >= it->second.values.size()) return PLAT_ERROR_NO_MORE_ITEMS;
  const RegValue& v = it->second.values[index];
  if (v.name.size() + 1 > *nameSize) return PLAT_ERROR_MORE_DATA;
  std::memcpy(name, v.name.c_str(), v.name.size() + 1);
  *nameSize = static_cast<u32>(v.name.size());
  if (type) *type = v.type;
  u32 need = static_cast<u32>(v.data.size());
  if (data) {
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
  std::string folded = FoldPath(NormalizePath(subKey));
  if (folded.empty()) return PLAT_ERROR_ACCESS_DENIED;
  return Modify(hive, [&](Hive& h, bool* changed) {
    std::string prefix = folded + "\\";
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
  std::map<std::string, RegKeyData> keys;
  const u8* p = static_cast<const u8*>(bytes);
  Parse(std::vector<u8>(p, p + size), &keys);
  for (const auto& [folded, key] : keys) {
    if (key.values.empty()) out->push_back({key.path, std::string(), PLAT_REG_NONE, {}, false});
    for (const RegValue& v : key.values) out->push_back({key.path, v.name, v.type, v.data, true});
  }
}

std::string PlatRegFormatStore(const std::vector<PlatRegStoreValue>& values) {
  std::map<std::string, RegKeyData> keys;
  for (const PlatRegStoreValue& v : values) {
    const std::string path = NormalizePath(v.key.c_str());
    RegKeyData& k = keys[FoldPath(path)];
    if (k.path.empty()) k.path = path;
    if (!v.isValue) continue;
    RegValue value{v.name, v.type, v.data};
    bool replaced = false;
    for (RegValue& old : k.values)
      if (EqualNoCase(old.name, value.name)) {
        old = value;
        replaced = true;
      }
    if (!replaced) k.values.push_back(std::move(value));
  }
  return Serialize(keys);
}

namespace {
// The store can be read once its own statics and the folder module's exist.
constexpr unsigned kAllParts = PLAT_REGISTRY_PART_STORE | PLAT_REGISTRY_PART_FOLDERS;
std::atomic<unsigned> gReadyParts{0};
std::atomic<void (*)()> gWhenReady{nullptr};

// Defined after the hives, so it is constructed after them and destroyed before them.
struct StoreReadyMark {
  StoreReadyMark() { PlatRegistryNotePart(PLAT_REGISTRY_PART_STORE, true); }
  ~StoreReadyMark() { PlatRegistryNotePart(PLAT_REGISTRY_PART_STORE, false); }
} gStoreReadyMark;
}  // namespace

void PlatRegistryNotePart(unsigned part, bool constructed) {
  if (!constructed) {
    gReadyParts.fetch_and(~part);
    return;
  }
  if ((gReadyParts.fetch_or(part) | part) == kAllParts) {
    if (void (*fn)() = gWhenReady.exchange(nullptr)) fn();
  }
}

bool PlatRegistryReady() { return gReadyParts.load() == kAllParts; }

void PlatRegistryWhenReady(void (*fn)()) {
  if (!fn) return;
  if (!PlatRegistryReady()) {
    gWhenReady.store(fn);
    // Became ready meanwhile: whoever takes the callback back runs it.
    if (!PlatRegistryReady() || gWhenReady.exchange(nullptr) != fn) return;
  }
  fn();
}
