#include "Platform/PlatPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>

#include "Platform/PlatError.h"

namespace {

// Where the last lookup found its first missing part (a part count).
std::atomic<std::size_t> gLastGap{0};

// Finds an entry of dir whose name equals the len bytes at name without regard
// to ASCII case, the first in the folder's own order, and writes its spelling
// over them (a match without case has the same length). The folder is read
// with getdents64 into a buffer on the stack: no stream to allocate.
bool FindNoCase(const char* dir, char* name, std::size_t len) {
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char buf[8192];
  bool ok = false;
  while (!ok) {
    ssize_t got = getdents64(fd, buf, sizeof(buf));
    if (got <= 0) break;
    for (ssize_t at = 0; at < got && !ok;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      if (std::strlen(e->d_name) == len && strncasecmp(e->d_name, name, len) == 0) {
        std::memcpy(name, e->d_name, len);
        ok = true;
      }
      if (e->d_reclen == 0) break;
      at += e->d_reclen;
    }
  }
  close(fd);
  return ok;
}

// Works in one buffer: the path joined from its parts, each part a span of it.
bool Convert(const char* gamePath, std::string* out, u32 flags, bool* exists = nullptr) {
  if (!gamePath) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::size_t len = std::strlen(gamePath);
  if (len >= PLAT_MAX_PATH) {
    PlatSetLastError(PLAT_ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  char s[PLAT_MAX_PATH];
  for (std::size_t i = 0; i < len; ++i) s[i] = gamePath[i] == '\\' ? '/' : gamePath[i];
  const bool absolute = len > 0 && s[0] == '/';
  const bool drive = len >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  if ((flags & PLAT_PATH_UNTRUSTED) && (absolute || drive)) {
    PlatSetLastError(PLAT_ERROR_BAD_PATHNAME);
    return false;
  }
  const bool trailingSlash = len > 0 && s[len - 1] == '/';

  // The joined path is never longer than the given one: empty and "." parts go.
  struct Part {
    std::size_t at, len;
  };
  Part parts[PLAT_MAX_PATH / 2 + 1];
  char path[PLAT_MAX_PATH + 1];
  std::size_t n = 0, plen = 0;
  const std::size_t root = absolute ? 1 : 0;
  if (absolute) path[plen++] = '/';
  for (std::size_t i = 0; i < len;) {
    std::size_t j = i;
    while (j < len && s[j] != '/') ++j;
    const std::size_t partLen = j - i;
    const char* part = s + i;
    i = j + 1;
    if (partLen == 0 || (partLen == 1 && part[0] == '.')) continue;
    if (partLen == 2 && part[0] == '.' && part[1] == '.') {
      PlatSetLastError(PLAT_ERROR_BAD_PATHNAME);
      return false;
    }
    if (n) path[plen++] = '/';
    parts[n++] = Part{plen, partLen};
    std::memcpy(path + plen, part, partLen);
    plen += partLen;
  }
  path[plen] = 0;

  // The walk keeps each part as given while that prefix exists and otherwise
  // looks for it without case; the first part found neither way ends it, the
  // rest kept as given. The prefixes that exist as given are always the first
  // few (a path resolves only through existing folders), so the longest is
  // found by bisection: the same answer as an lstat per part, in fewer calls.
  // The first probes go where the previous lookup's first gap was: lookups
  // come in runs under one folder. Only a guess, checked like any probe, so
  // nothing is remembered about what is or is not on disk.
  auto endOf = [&](std::size_t m) { return m ? parts[m - 1].at + parts[m - 1].len : root; };
  auto exists_ = [&](std::size_t m) {  // prefix m, m >= 1
    const std::size_t end = endOf(m);
    const char saved = path[end];
    path[end] = 0;
    struct stat st;
    const bool there = lstat(path, &st) == 0;
    path[end] = saved;
    return there;
  };
  bool complete = true;
  std::size_t k = 0;
  while (k < n) {
    // parts [0, k) are settled and prefix k exists (or is the start);
    // prefix good exists, prefix bad does not (n + 1: not asked yet).
    std::size_t good = k, bad = n + 1;
    auto probe = [&](std::size_t m) {
      if (m <= good || m >= bad) return;
      if (exists_(m))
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
    bool found;
    if (k == 0) {
      found = FindNoCase(absolute ? "/" : ".", path + parts[0].at, parts[0].len);
    } else {
      const std::size_t end = endOf(k);  // the "/" before part k
      path[end] = 0;
      found = FindNoCase(path, path + parts[k].at, parts[k].len);
      path[end] = '/';
    }
    if (!found) {  // the rest is new: keep it as given
      complete = false;
      break;
    }
    ++k;
  }
  if (exists) *exists = complete;
  if (plen == 0) path[plen++] = '.';
  if (trailingSlash && path[plen - 1] != '/') path[plen++] = '/';
  out->assign(path, plen);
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
