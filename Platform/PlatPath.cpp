#include "Platform/PlatPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Platform/PlatError.h"

namespace {

bool HasDrive(const std::string& s) {
  return s.size() >= 2 && s[1] == ':' &&
         ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Where the last lookup found its first missing part (a part count).
std::atomic<std::size_t> gLastGap{0};

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Finds an entry of dir whose name equals name without regard to ASCII case,
// the first in the folder's own order. The folder is read with getdents64
// straight into a buffer on the stack: no stream to allocate or check.
bool FindNoCase(const std::string& dir, const std::string& name, std::string* found) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char buf[8192];
  bool ok = false;
  for (;;) {
    ssize_t got = getdents64(fd, buf, sizeof(buf));
    if (got <= 0) break;
    for (ssize_t at = 0; at < got && !ok;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        *found = e->d_name;
        ok = true;
      }
      if (e->d_reclen == 0) break;
      at += e->d_reclen;
    }
    if (ok) break;
  }
  close(fd);
  return ok;
}

bool Convert(const char* gamePath, std::string* out, u32 flags, bool* exists = nullptr) {
  if (!gamePath) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  std::size_t len = std::strlen(gamePath);
  if (len >= PLAT_MAX_PATH) {
    PlatSetLastError(PLAT_ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::string s(gamePath, len);
  for (char& c : s)
    if (c == '\\') c = '/';
  bool absolute = !s.empty() && s[0] == '/';
  if ((flags & PLAT_PATH_UNTRUSTED) && (absolute || HasDrive(s))) {
    PlatSetLastError(PLAT_ERROR_BAD_PATHNAME);
    return false;
  }
  bool trailingSlash = !s.empty() && s.back() == '/';

  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      PlatSetLastError(PLAT_ERROR_BAD_PATHNAME);
      return false;
    }
    parts.push_back(part);
  }

  // The walk keeps each part as given while that prefix exists and otherwise
  // looks for it without case; the first part found neither way ends it, the
  // rest kept as given. The prefixes that exist as given are always the first
  // few (a path resolves only through existing folders), so the longest is
  // found by bisection: the same answer as an lstat per part, in fewer calls.
  // The first probes go where the previous lookup's first gap was: lookups
  // come in runs under one folder. Only a guess, checked like any probe, so
  // nothing is remembered about what is or is not on disk.
  const std::string root = absolute ? "/" : "";
  auto prefix = [&](std::size_t end) {
    std::string p(root);
    for (std::size_t m = 0; m < end; ++m) {
      if (m) p += '/';
      p += parts[m];
    }
    return p;
  };
  const std::size_t n = parts.size();
  bool complete = true;
  std::size_t k = 0;
  while (k < n) {
    // parts [0, k) are settled and prefix(k) exists (or is the start);
    // prefix(good) exists, prefix(bad) does not (n + 1: not asked yet).
    std::size_t good = k, bad = n + 1;
    auto probe = [&](std::size_t m) {
      if (m <= good || m >= bad) return;
      if (Exists(prefix(m)))
        good = m;
      else
        bad = m;
    };
    const std::size_t guess = gLastGap.load(std::memory_order_relaxed);
    if (k == 0 && guess < n) {
      probe(guess);
      probe(guess + 1);
    }
    probe(n);
    while (bad - good > 1) probe(good + (bad - good) / 2);
    if (k == 0) gLastGap.store(good, std::memory_order_relaxed);
    k = good;
    if (k == n) break;
    std::string found;
    if (!FindNoCase(prefix(k), parts[k], &found)) {  // the rest is new: keep it as given
      complete = false;
      break;
    }
    parts[k] = found;
    ++k;
  }
  if (exists) *exists = complete;
  std::string cur = prefix(parts.size());
  if (cur.empty()) cur = ".";
  if (trailingSlash && cur.back() != '/') cur += '/';
  *out = cur;
  return true;
}

}  // namespace

bool PlatPathToHost(const char* gamePath, char* out, std::size_t outSize, u32 flags) {
  if (!out || outSize == 0) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string host;
  if (!Convert(gamePath, &host, flags)) {
    out[0] = 0;
    return false;
  }
  if (host.size() + 1 > outSize) {
    out[0] = 0;
    PlatSetLastError(PLAT_ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(out, host.c_str(), host.size() + 1);
  return true;
}

std::string PlatPathToHost(const char* gamePath, u32 flags) {
  std::string host;
  if (!Convert(gamePath, &host, flags)) return std::string();
  return host;
}

std::string PlatPathToHost(const char* gamePath, u32 flags, bool* exists) {
  std::string host;
  if (exists) *exists = false;
  if (!Convert(gamePath, &host, flags, exists)) return std::string();
  return host;
}

bool PlatPathIsSafeRelative(const char* gamePath) {
  std::string host;
  return Convert(gamePath, &host, PLAT_PATH_UNTRUSTED);
}

std::string PlatHostToGamePath(const std::string& hostPath) {
  std::string g(hostPath);
  for (char& c : g)
    if (c == '/') c = '\\';
  return g;
}
