#include "Platform/PlatPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "Platform/PlatError.h"

namespace {

bool HasDrive(const std::string& s) {
  return s.size() >= 2 && s[1] == ':' &&
         ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Finds an entry of dir whose name equals name without regard to ASCII case.
bool FindNoCase(const std::string& dir, const std::string& name, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

bool Convert(const char* gamePath, std::string* out, u32 flags) {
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
  // found by one lstat of the whole path and, failing that, a bisection: the
  // same answer as an lstat per part, in fewer calls.
  const std::string root = absolute ? "/" : "";
  auto prefix = [&](std::size_t end) {
    std::string p(root);
    for (std::size_t m = 0; m < end; ++m) {
      if (m) p += '/';
      p += parts[m];
    }
    return p;
  };
  std::size_t k = 0;
  while (k < parts.size()) {
    // parts [0, k) are settled and prefix(k) exists (or is the start).
    std::size_t good = k, bad = parts.size() + 1;
    if (Exists(prefix(parts.size()))) {
      good = parts.size();
    } else {
      bad = parts.size();
      while (bad - good > 1) {
        std::size_t mid = good + (bad - good) / 2;
        if (Exists(prefix(mid)))
          good = mid;
        else
          bad = mid;
      }
    }
    k = good;
    if (k == parts.size()) break;
    std::string found;
    if (!FindNoCase(prefix(k), parts[k], &found)) break;  // the rest is new: keep it as given
    parts[k] = found;
    ++k;
  }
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
