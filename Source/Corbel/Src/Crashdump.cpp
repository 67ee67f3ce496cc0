// The crash record file: records of three numbers and up to eight values,
// appended raw, read back whole and condensed into a summary of distinct
// records with their repetitions.
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/Exceptions.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"

namespace {

// The fixed head of one record in the file; the values follow it.
struct CrashdumpRecordHead {
  u32 a;
  u32 b;
  u32 c;
  u32 n;
};
static_assert(sizeof(CrashdumpRecordHead) == 16, "a crash record head is four 32-bit words");

// A summary entry: u16 repetitions, u32 a, b, c, one count byte, the values.
constexpr u32 kEntryHead = 15;
static_assert(CRASHDUMP_SUMMARY_MAX_ENTRY == 47, "the largest summary entry is 47 bytes");

// The host path of "Crashdump" in the log folder; empty when there is none.
std::string CrashdumpPath() {
  char folder[PLAT_MAX_PATH];
  LogGetFolder(folder, sizeof(folder));
  const std::string path = std::string(folder) + "Crashdump";
  return PlatPathToHost(path.c_str());
}


// Whether the summary entry at e holds the record (head and values as in the file).
bool SameRecord(const u8* e, u32 a, u32 b, u32 c, u32 n, const u8* values) {
  if (KLoad32(e + 2) != a || KLoad32(e + 6) != b || KLoad32(e + 10) != c || e[14] != n) return false;
  return std::memcmp(e + kEntryHead, values, 4 * n) == 0;
}

}  // namespace

bool CrashdumpAppendRecordTo(const char* path, u32 a, u32 b, u32 c, u32 n, const u32* values) {
  if (!path || n > CRASHDUMP_MAX_VALUES || (n && !values)) return false;
  u8 bytes[sizeof(CrashdumpRecordHead) + 4 * CRASHDUMP_MAX_VALUES];
  KStore32(bytes, a);
  KStore32(bytes + 4, b);
  KStore32(bytes + 8, c);
  KStore32(bytes + 12, n);
  for (u32 i = 0; i < n; ++i) KStore32(bytes + 16 + 4 * i, values[i]);
  PlatFile* f = PlatFileOpen(path, PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_APPEND);
  if (!f) return false;
  const bool ok = PlatFileWrite(f, bytes, 16 + 4 * n);
  PlatFileClose(f);
  return ok;
}

void CrashdumpSummarize(const u8* data, std::size_t size, u8* buffer, u32* used, u32 capacity) {
  *used = 0;
  if (!buffer || capacity == 0) return;
  buffer[0] = 0;
  *used = 1;
  u32 distinct = 0;
  std::size_t at = 0;
  u32 recordNo = 0;
  while (at < size) {
    if (size - at < sizeof(CrashdumpRecordHead)) {
      LogPrintf("Crashdump: record %u is cut short; the rest of the file is skipped", recordNo);
      break;
    }
    const u32 a = KLoad32(data + at), b = KLoad32(data + at + 4), c = KLoad32(data + at + 8),
              n = KLoad32(data + at + 12);
    if (n > CRASHDUMP_MAX_VALUES) {
      LogPrintf("Crashdump: record %u holds %u values, more than %u; the rest of the file is skipped", recordNo, n,
                CRASHDUMP_MAX_VALUES);
      break;
    }
    const std::size_t length = sizeof(CrashdumpRecordHead) + 4 * static_cast<std::size_t>(n);
    if (size - at < length) {
      LogPrintf("Crashdump: record %u is cut short; the rest of the file is skipped", recordNo);
      break;
    }
    const u8* values = data + at + sizeof(CrashdumpRecordHead);
    bool counted = false;
    for (u32 e = 1; e < *used; e += kEntryHead + 4 * buffer[e + 14]) {
      if (SameRecord(buffer + e, a, b, c, n, values)) {
        const u16 reps = KLoad16(buffer + e);
        if (reps < 0xFFFF) KStore16(buffer + e, static_cast<u16>(reps + 1));
        counted = true;
        break;
      }
    }
    // A new record is kept only while one of the largest size still fits, and
    // while the count byte can count it.
    if (!counted && *used + CRASHDUMP_SUMMARY_MAX_ENTRY <= capacity && distinct < 255) {
      u8* e = buffer + *used;
      KStore16(e, 1);
      KStore32(e + 2, a);
      KStore32(e + 6, b);
      KStore32(e + 10, c);
      e[14] = static_cast<u8>(n);
      std::memcpy(e + kEntryHead, values, 4 * n);
      *used += kEntryHead + 4 * n;
      ++distinct;
    }
    at += length;
    ++recordNo;
  }
  buffer[0] = static_cast<u8>(distinct);
}

bool CrashdumpReadSummaryFrom(const char* path, u8* buffer, u32* inOutSize) {
  if (!path || !inOutSize || !PlatIsRegularFile(path)) return false;
  std::vector<u8> data;
  if (!PlatFileReadAll(path, &data)) return false;
  PlatDeleteFile(path);
  const u32 capacity = *inOutSize;
  CrashdumpSummarize(data.data(), data.size(), buffer, inOutSize, capacity);
  return true;
}

bool CrashdumpAppendRecord(u32 a, u32 b, u32 c, u32 n, const u32* values) {
  const std::string path = CrashdumpPath();
  return !path.empty() && CrashdumpAppendRecordTo(path.c_str(), a, b, c, n, values);
}

bool CrashdumpReadSummary(u8* buffer, u32* inOutSize) {
  const std::string path = CrashdumpPath();
  return !path.empty() && CrashdumpReadSummaryFrom(path.c_str(), buffer, inOutSize);
}
