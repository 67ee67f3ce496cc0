/*
 * Picks and remembers the gateway to connect to, from a list of zero-terminated texts kept in the
 * registry. Load reads the realms file and the list, falls back to the default list file when no
 * usable value is stored, and chooses the gateway nearest in time zone if none is selected.
 * Lookups by number then walk the texts in memory. A selection only marks the list as dirty;
 * SaveAndUnload writes it back and frees both blocks, so Load must run again before further
 * lookups. A newer list in ini form replaces the stored one through UpdateGatewaysFromIni.
 */
#include "net/Gh/GatherhallGW.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Tessel/KFile.h"
#include "Tessel/KReg.h"
#include "net/Gh/GhMessQueue.h"

namespace {

constexpr u32 kRegFlags = KREG_FLAG_SERVICE_ROOT;

bool SameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A decimal number at the start of a text; 0 when none.
u32 Decimal(const char* text) {
  u32 value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    // 0x19999998 is 429496728, and ten times that plus 9 still fits in 32 bits. Larger numbers
    // read as 0: "4294967290" stops here at its last digit.
    if (value > 0x19999998u) return 0;
    value = value * 10 + static_cast<u32>(*p - '0');
  }
  return value;
}

// A whole file of the data, with a zero byte behind it; null when missing.
char* LoadDataFile(const char* name, u32* size) {
  void* buffer = nullptr;
  *size = 0;
  if (!KFileLoadFile(name, &buffer, size, 1, nullptr) || !buffer) return nullptr;
  // The two zero bytes serve both uses of the file: one ends it as a plain text, two end it as a
  // list of texts. The copy also lets callers free it with delete[].
  auto* copy = new char[*size + 2];
  std::memcpy(copy, buffer, *size);
  copy[*size] = 0;
  copy[*size + 1] = 0;
  KFileFreeFile(buffer);
  return copy;
}

// The text of a value up to its line end.
std::string LineValue(const char* position) {
  const char* end = position + std::strlen(position);
  return std::string(position, GHGatewayAccess::SkipToEOL(position, end));
}

}  // namespace

// Counts the texts of a list, the closing empty one included, or returns 0 if the layout is wrong.
// The order is version, two-digit selection, then address, zone and name for each gateway. Two
// gateways give 2 + 6 + 1 = 9 texts, and a list without gateways gives 3.
u32 GhGatewayListTexts(const char* block, u32 size) {
  if (!block || size < 2 || block[size - 1] != 0 || block[size - 2] != 0) return 0;
  u32 texts = 0;
  u32 at = 0;
  u32 currentLength = 0;
  while (at < size) {
    // Always finds a zero, because the block's last byte was checked above.
    const void* zero = std::memchr(block + at, 0, size - at);
    const u32 length = static_cast<u32>(static_cast<const char*>(zero) - (block + at));
    if (texts == 1) currentLength = length;
    ++texts;
    at += length + 1;
    if (length == 0) break;  // the empty text ends the list
  }
  // The empty text has to be the very end of the block; anything behind it makes the list invalid.
  if (at != size || texts < 3 || (texts - 3) % 3 != 0) return 0;
  if (currentLength != 2) return 0;
  const char* current = block + std::strlen(block) + 1;
  if (!std::isdigit(static_cast<unsigned char>(current[0])) || !std::isdigit(static_cast<unsigned char>(current[1])))
    return 0;
  return texts;
}

GHGatewayAccess& GHGatewayAccess::operator=(const GHGatewayAccess& other) {
  if (this == &other) return *this;
  m_empty = other.m_empty;
  m_dirty = other.m_dirty;
  m_count = other.m_count;
  m_current = other.m_current;
  m_list = other.m_list;
  m_listSize = other.m_listSize;
  m_version = other.m_version;
  m_override = other.m_override;
  m_realms = other.m_realms;
  m_realmsSize = other.m_realmsSize;
  return *this;
}

const char* GHGatewayAccess::Text(u32 index) const {
  // Failed lookups return the address of m_empty, which Load sets to zero, so callers get an empty
  // text and never null.
  if (!m_list) return reinterpret_cast<const char*>(&m_empty);
  u32 at = 0;
  for (u32 i = 0; i < index; ++i) {
    if (at >= m_listSize) return reinterpret_cast<const char*>(&m_empty);
    at += static_cast<u32>(std::strlen(m_list + at)) + 1;
  }
  return at < m_listSize ? m_list + at : reinterpret_cast<const char*>(&m_empty);
}

const char* GHGatewayAccess::Nth(u32 n) const {
  if (!m_list || n < 1 || n > m_count) return reinterpret_cast<const char*>(&m_empty);
  // Gateways count from 1 and two texts come before them: gateway 1 has its address at text 2, its
  // zone at 3 and its name at 4.
  return Text(3 * n - 1);
}

const char* GHGatewayAccess::DNS(u32 n) const { return Nth(n); }

i32 GHGatewayAccess::GMT(u32 n) const {
  if (!m_list || n < 1 || n > m_count) return 0;
  const char* text = Text(3 * n);
  char* end = nullptr;
  const long zone = std::strtol(text, &end, 10);
  // Text without a number, or a zone outside -24 to 24, counts as zone 0.
  if (end == text || zone < -24 || zone > 24) return 0;
  return static_cast<i32>(zone);
}

const char* GHGatewayAccess::Name(u32 n) const {
  if (!m_list || n < 1 || n > m_count) return reinterpret_cast<const char*>(&m_empty);
  return Text(3 * n + 1);
}

const char* GHGatewayAccess::Realm(u32 n) const {
  const char* address = DNS(n);
  if (!m_realms || !*address) return reinterpret_cast<const char*>(&m_empty);
  u32 at = 0;
  // The realms block is pairs of texts, a gateway address and then its realm, closed by an empty
  // text. The address must match in full, without regard to case.
  while (at < m_realmsSize && m_realms[at]) {
    const char* gateway = m_realms + at;
    at += static_cast<u32>(std::strlen(gateway)) + 1;
    if (at >= m_realmsSize) break;
    const char* realm = m_realms + at;
    at += static_cast<u32>(std::strlen(realm)) + 1;
    if (std::strlen(gateway) == std::strlen(address) && SameNoCase(gateway, address, std::strlen(address)))
      return realm;
  }
  return reinterpret_cast<const char*>(&m_empty);
}

void GHGatewayAccess::SetCurGateway(u32 n) {
  if (!m_list || n < 1 || n > m_count) return;
  // Capped because the selection is stored as two digits. The change reaches the registry only
  // when SaveAndUnload runs.
  m_current = n < GH_GATEWAY_MAX_CURRENT ? n : GH_GATEWAY_MAX_CURRENT;
  m_dirty = 1;
}

i32 GHGatewayAccess::GetSystemTimeZone() {
  // The first of these variables that is set and not empty decides.
  const char* language = std::getenv("LC_ALL");
  if (!language || !*language) language = std::getenv("LC_MESSAGES");
  if (!language || !*language) language = std::getenv("LANG");
  if (language && std::strncmp(language, "en_AU", 5) == 0) return 480;
  // timezone is valid only after tzset. It is in seconds, so 18000 becomes 300 minutes.
  tzset();
  return static_cast<i32>(timezone / 60);
}

void GHGatewayAccess::PickClosestZone(i32 bias) {
  GhLogControl(2, 4);
  GhLogPrintf("Find gateway closest to %02d.%02d", bias / 60, bias % 60);
  u32 best = 1;
  i32 bestDistance = 1380;
  for (u32 i = 1; i <= m_count; ++i) {
    const i32 distance = std::abs(GMT(i) * 60 - bias);
    // On equal distance the earlier gateway stays. With a bias of 300 and zones 8, 6 and -1 the
    // distances are 180, 60 and 360, so gateway 2 wins.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  GhLogPrintf("Gateway %d (%s at GMT %02d) is closest to %02d.%02d", best, DNS(best), GMT(best), bias / 60,
              bias % 60);
  GhLogControl(2, static_cast<u32>(-4));
  SetCurGateway(best);
}

bool GHGatewayAccess::GetGatewayList(const char* valueName) {
  auto* buffer = new char[GH_GATEWAY_MAX_LIST];
  u32 type = 0, size = 0;
  if (!KRegLoadData(GH_GATEWAY_KEY, valueName, kRegFlags, &type, buffer, GH_GATEWAY_MAX_LIST, &size) || size == 0) {
    delete[] buffer;
    return false;
  }
  if (!GhGatewayListTexts(buffer, size)) {
    GhLogPrintf("Gateway list '%s' does not fit its layout - ignored", valueName);
    delete[] buffer;
    return false;
  }
  // The object now owns the buffer, and Forget deletes it. On the failures above m_list is left as
  // it was.
  m_list = buffer;
  m_listSize = size;
  m_version = Decimal(buffer);
  return true;
}

void GHGatewayAccess::GetGatherhallGatewayList() {
  m_override = 0;
  if (GetGatewayList(GH_GATEWAY_OVERRIDE_VALUE)) {
    // Remembers which registry value the list came from, so that saving or deleting later goes to
    // that same value.
    m_override = 1;
    return;
  }
  GetGatewayList(GH_GATEWAY_PRODUCT_VALUE);
}

bool GHGatewayAccess::GetGatherhallRealmsList() {
  u32 size = 0;
  m_realms = LoadDataFile(GH_REALMS_FILE, &size);
  m_realmsSize = m_realms ? size + 2 : 0;
  if (!m_realms) GhLogPrintf("%s is missing - no gateways", GH_REALMS_FILE);
  return m_realms != nullptr;
}

void GHGatewayAccess::WriteDefaultGatewayList() {
  GhLogPrintf("Writing default gateway list");
  u32 size = 0;
  char* text = LoadDataFile(GH_GATEWAY_DEFAULT_FILE, &size);
  if (!text) {
    GhLogPrintf("%s is missing - no gateways", GH_GATEWAY_DEFAULT_FILE);
    return;
  }
  UpdateGatewaysFromIni(text);
  delete[] text;
}

void GHGatewayAccess::Forget() {
  delete[] m_list;
  m_list = nullptr;
  m_listSize = 0;
  delete[] m_realms;
  m_realms = nullptr;
  m_realmsSize = 0;
  m_count = 0;
}

void GHGatewayAccess::Load() {
  // A list in memory means that everything is loaded. After Forget the pointer is null and the
  // next call loads again.
  if (m_list) return;
  m_count = 0;
  m_current = 0;
  m_realms = nullptr;
  m_realmsSize = 0;
  m_listSize = 0;
  m_version = 0;
  m_empty = 0;
  if (!GetGatherhallRealmsList()) return;
  GetGatherhallGatewayList();
  if (m_list && m_version < GH_GATEWAY_MIN_VERSION) {
    GhLogPrintf("Obsolete gateway list (%d) - autodeleting", m_version);
    const char* value = m_override ? GH_GATEWAY_OVERRIDE_VALUE : GH_GATEWAY_PRODUCT_VALUE;
    // Cleared so that SaveAndUnload only frees the memory and doesn't write the obsolete list
    // back. It frees the realms too, which is why they are loaded again below.
    m_dirty = 0;
    SaveAndUnload();
    KRegDeleteValue(GH_GATEWAY_KEY, value, kRegFlags);
    if (!GetGatherhallRealmsList()) return;
  }
  if (!m_list) {
    // The default update ends in a call to Load. If there is still no list by then, this flag
    // stops the two from calling each other without end.
    if (m_writingDefault) {
      GhLogPrintf("Gateway list could not be read back - no gateways");
      return;
    }
    delete[] m_realms;  // the update loads everything again
    m_realms = nullptr;
    m_realmsSize = 0;
    m_writingDefault = true;
    WriteDefaultGatewayList();
    m_writingDefault = false;
    // The update's own load did the rest, or left no list.
    if (!m_list) GhLogPrintf("No gateway list could be made - no gateways");
    return;
  }
  const u32 texts = m_list ? GhGatewayListTexts(m_list, m_listSize) : 0;
  // A list without a gateway is no more use than none.
  if (texts <= 3 || m_version < GH_GATEWAY_MIN_VERSION) {
    if (m_list) GhLogPrintf("Gateway list (%d) is not usable - no gateways", m_version);
    delete[] m_list;
    m_list = nullptr;
    m_listSize = 0;
    m_count = 0;
    return;
  }
  // Takes off version, selection and closing text: 9 texts leave 6, which is 2 gateways.
  m_count = (texts - 3) / 3;
  m_current = Decimal(Text(1));
  m_dirty = 0;
  // A newly built list carries the selection "00", which is out of range and so leads to the
  // automatic choice.
  if (m_current < 1 || m_current > m_count) {
    GhLogPrintf("Auto-picking gateway based on GMT");
    PickClosestZone(GetSystemTimeZone());
  }
}

void GHGatewayAccess::SaveAndUnload() {
  if (m_dirty && m_list) {
    GhLogPrintf("Recording gateway list selection");
    char* current = m_list + std::strlen(m_list) + 1;
    if (static_cast<u32>(current - m_list) + 2 <= m_listSize) {
      // The selection is changed in place, always as two digits, so the length of the list never
      // changes: gateway 7 becomes "07".
      current[0] = static_cast<char>('0' + (m_current / 10) % 10);
      current[1] = static_cast<char>('0' + m_current % 10);
    }
    // Checked once more so that a list with a broken layout is never recorded.
    if (GhGatewayListTexts(m_list, m_listSize)) {
      const char* value = m_override ? GH_GATEWAY_OVERRIDE_VALUE : GH_GATEWAY_PRODUCT_VALUE;
      if (!KRegSaveData(GH_GATEWAY_KEY, value, kRegFlags | KREG_FLAG_MULTI_SZ, m_list, m_listSize))
        GhLogPrintf("Gateway list could not be recorded");
    }
  }
  Forget();
}

const char* GHGatewayAccess::SkipToEOL(const char* position, const char* end) {
  while (position < end && *position != 0 && *position != '\r' && *position != '\n') ++position;
  return position;
}

const char* GHGatewayAccess::SkipEOL(const char* position, const char* end) {
  while (position < end && (*position == '\r' || *position == '\n')) ++position;
  return position;
}

// Returns the first line after the section's heading, with blank lines skipped, or null when no
// heading matches. Case is ignored.
const char* GHGatewayAccess::FindSection(const char* text, const char* name) {
  const char* end = text + std::strlen(text);
  const size_t length = std::strlen(name);
  const char* p = text;
  while ((p = static_cast<const char*>(std::memchr(p, '[', static_cast<size_t>(end - p))))) {
    ++p;
    if (static_cast<size_t>(end - p) >= length && SameNoCase(p, name, length)) {
      const char* after = p + length;
      if (after < end) ++after;  // the closing bracket
      return SkipEOL(SkipToEOL(after, end), end);
    }
    p += std::min(length, static_cast<size_t>(end - p));
  }
  return nullptr;
}

// Returns the text just behind the key and its one separator: for "VER=1007" it points at the 1. A
// null text gives null, so the result of FindSection can be passed straight in.
const char* GHGatewayAccess::FindKey(const char* text, const char* key) {
  if (!text) return nullptr;
  const char* end = text + std::strlen(text);
  const size_t length = std::strlen(key);
  const char* p = text;
  // A line that starts with a bracket opens the next section and ends the search, so a key there
  // isn't taken for one of this section.
  while (p < end && *p != '[') {
    if (static_cast<size_t>(end - p) > length && SameNoCase(p, key, length)) return p + length + 1;
    p = SkipEOL(SkipToEOL(p, end), end);
  }
  return nullptr;
}

void GHGatewayAccess::UpdateGatewaysFromIni(const char* text) {
  if (!text) return;
  const char* version = FindKey(FindSection(text, "Server List Version"), "VER");
  if (!version) return;
  const u32 newVersion = Decimal(version);
  // Only a higher version replaces the list. m_version outlives Forget, so this also holds against
  // a list that Load has just dropped.
  if (newVersion <= m_version) return;
  GhLogPrintf("Parsing new gateway list (version %d)", newVersion);
  // Has to be read before the old list is unloaded. An update then picks a gateway near the zone
  // of the one in use, and near the system's zone only if there was no list.
  const i32 bias = m_list ? GMT(m_current) * 60 : GetSystemTimeZone();

  // The new block is built first: one that would overflow its buffer (twice
  // the text) is refused and nothing changes.
  const size_t capacity = 2 * std::strlen(text);
  std::string block;
  auto append = [&](const std::string& piece) {
    block += piece;
    block += '\0';
    return block.size() <= capacity;
  };
  bool fits = append(std::to_string(newVersion)) && append("00");
  u32 count = 0;
  const char* gateways = FindSection(text, "Server Gateways");
  // The gateways are keyed 1, 2, 3 and so on; the first number missing ends the list.
  for (u32 key = 1; fits && gateways; ++key) {
    const char* value = FindKey(gateways, std::to_string(key).c_str());
    if (!value) break;
    const std::string section = LineValue(value);
    const char* body = section.empty() ? nullptr : FindSection(text, section.c_str());
    // A gateway without a section of its own is left out and doesn't count.
    if (!body) continue;
    const char* zone = FindKey(body, "ZONE");
    const char* name = FindKey(body, "ENU");
    // A missing zone becomes 0, and a missing name is replaced by the address.
    fits = append(section) && append(zone ? LineValue(zone) : "0") && append(name ? LineValue(name) : section);
    ++count;
  }
  fits = fits && append("");
  if (!fits) {
    GhLogPrintf("Gateway list (version %d) would not fit - update refused", newVersion);
    return;
  }
  // The old list is about to be replaced, so its pending selection isn't written out.
  m_dirty = 0;
  SaveAndUnload();
  m_version = newVersion;
  m_override = 0;
  m_dirty = 1;
  m_listSize = static_cast<u32>(block.size());
  m_list = new char[m_listSize];
  std::memcpy(m_list, block.data(), m_listSize);
  m_count = count;
  m_current = 0;
  // Needs m_list and m_count already set, since SetCurGateway ignores a number outside them.
  PickClosestZone(bias);
  SaveAndUnload();
  // Reads the saved list back, which also brings back the realms and lets a valid override value
  // take precedence again.
  Load();
}
