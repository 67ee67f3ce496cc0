/*
 * Runs the online logon and chat service on loopback: one thread polls the sockets, and each
 * connection owns a session that turns received bytes into frames and answers. The first byte of a
 * stream selects messages or a file download; message frames pass from Feed through Frame to
 * Accounts, Chat or Other. Replies go straight to the connection's output, while chat events wait
 * in m_later until the loop collects them. Sessions reach each other, the open games and the
 * old-form accounts through HallOnlineShared without a lock, so they all belong on one thread. The
 * last part fills a new state folder with its starting files.
 */
#include "net/Hall/HallOnline.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/PlatError.h"
#include "Platform/PlatPoll.h"
#include "Platform/PlatRandom.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallTicket.h"

namespace {

constexpr u32 kProfileKeysMax = 32;
constexpr u32 kChannelMax = 31;
// The most games one list reply holds; a request can ask for fewer.
constexpr u32 kGamesListed = 25;
// The news reply carries its number of entries in one byte, so this cannot grow past 255.
constexpr u32 kNewsEntriesMax = 255;
// The fixed part of a request, then a name of at most 259 characters and its closing zero.
constexpr u32 kDownloadRequestMax = GH_DOWNLOAD_REQUEST_FIXED + 260;

// Gives names their lookup form. The legacy map and m_squelched are keyed by it, so a lookup that
// skips it misses names with capitals. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Changes ASCII letters only, so bytes of a multi-byte UTF-8 character pass through untouched. The
// password proof is started with a name in this form, and both sides must hash the same bytes to
// agree.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Decodes each sequence and checks the number it stands for, not only the bit patterns. E2 82 AC
// starts with code 2 and two bytes to follow, becomes 0x82 and then 0x20AC, which is above the
// least value 0x800 and passes. An empty string is valid.
bool ValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    u32 follow = 0, code = 0, least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      follow = 1, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      follow = 2, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      follow = 3, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The whole sequence must lie inside the string: a three-byte lead at index 1 of 3 bytes gives
    // 1 + 2 >= 3 and is refused before the loop reads past the end.
    if (i + follow >= n) return false;
    for (u32 k = 1; k <= follow; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    // least turns down overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
    // values above 0x10FFFF are no characters either.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += follow + 1;
  }
  return true;
}

// A bounded reader of one payload; every failure says why.
class Reader {
 public:
  // Keeps a pointer into the caller's bytes without copying them, so the payload must outlive the
  // reader.
  Reader(const u8* p, u32 n) : m_p(p), m_n(n) {}
  bool U32(u32* v) {
    // m_at does not pass m_n, so the subtraction cannot wrap, whereas a sum of m_at and a large
    // count could.
    if (m_n - m_at < 4) return Fail("is cut short");
    *v = KLoad32(m_p + m_at);
    m_at += 4;
    return true;
  }
  bool Bytes(u8* out, u32 count) {
    if (m_n - m_at < count) return Fail("is cut short");
    std::memcpy(out, m_p + m_at, count);
    m_at += count;
    return true;
  }
  bool Text(std::string* out, u32 max = HALL_ONLINE_TEXT_MAX) {
    // With nothing left there is no search and the text counts as unended: even an empty text
    // needs its zero byte.
    const void* end = m_at < m_n ? std::memchr(m_p + m_at, 0, m_n - m_at) : nullptr;
    if (!end) return Fail("has a text that does not end inside it");
    const u32 length = static_cast<u32>(static_cast<const u8*>(end) - (m_p + m_at));
    if (length > max) return Fail("has an overlong text");
    out->assign(reinterpret_cast<const char*>(m_p + m_at), length);
    // The position moves only after all the checks, past the text and its zero.
    if (!ValidUtf8(*out)) return Fail("has a text that is not UTF-8");
    m_at += length + 1;
    return true;
  }
  // Belongs at the end of a chain of reads, so that a payload longer than its message is refused
  // as well.
  bool End() { return m_at == m_n || Fail("has bytes left over"); }
  const std::string& Why() const { return m_why; }

 private:
  bool Fail(const char* why) {
    // The first failure is kept, since that is the one that explains the message.
    if (m_why.empty()) m_why = why;
    return false;
  }
  const u8* m_p;
  u32 m_n;
  u32 m_at = 0;
  std::string m_why;
};

// Builds a payload in b. Each call returns the writer, so a whole reply can be chained in one
// expression and its b passed to Reply before the temporary dies.
struct Writer {
  std::vector<u8> b;
  Writer& U32(u32 v) {
    u8 t[4];
    KStore32(t, v);
    b.insert(b.end(), t, t + 4);
    return *this;
  }
  Writer& Raw(const void* p, u32 n) {
    b.insert(b.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return *this;
  }
  Writer& Zeros(u32 n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Writer& Text(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
};

// The group lives in the one SRP context of the process, so each step that needs it sets it again
// and does not depend on an earlier call.
bool SetGroup() {
  return SrpSetGroup(GH_SRP_GENERATOR, sizeof(GH_SRP_GENERATOR), GH_SRP_MODULUS, sizeof(GH_SRP_MODULUS));
}

u32 Random32() {
  u32 v = 0;
  PlatRandomBytes(&v, sizeof(v));
  return v;
}

std::string FilesDir(const std::string& stateDir) { return stateDir + "/files"; }

// False only when the file cannot be opened; an empty file succeeds with no bytes.
bool ReadWhole(const std::string& path, std::vector<u8>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The file's modification time as a file time (100 ns since 1601).
u64 FileTimeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // The constant is the number of seconds from 1601 to 1970, so a modification time of 0 gives
  // 116444736000000000. The 0 returned above for a file that cannot be examined doubles as the
  // mark for no file in the 0x50 reply.
  return (static_cast<u64>(st.st_mtime) + 11644473600ull) * 10000000ull;
}

// A plain name of a regular file in STATEDIR/files.
std::string AdsDir(const std::string& stateDir) { return stateDir + "/" + HALL_ADS_DIR; }

bool BannerName(const std::string& name) {
  // Five characters are the least that leave one before the four of the extension; the length test
  // also keeps the substr below within the name.
  if (name.size() < 5 || !GhPlainFileName(name.c_str())) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pcx";
}

bool RegularFile(const std::string& path) {
  struct stat st {};
  // The size limit of 16 MiB matters because a download reads the whole file into memory.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (16 << 20);
}

// A file of files/, or a banner picture of ads/.
bool ServedFile(const std::string& stateDir, const std::string& name, std::string* path) {
  // The name can come from a peer and is about to be joined to a folder, so it must pass as a
  // plain file name before any path is built from it.
  if (!GhPlainFileName(name.c_str())) return false;
  *path = FilesDir(stateDir) + "/" + name;
  // files/ is tried first and so wins when both folders hold the name. On failure path is left at
  // the last place tried, so it means something only when the result is true.
  if (RegularFile(*path)) return true;
  *path = AdsDir(stateDir) + "/" + name;
  return BannerName(name) && RegularFile(*path);
}

// A banner of 510 x 60: 8-bit run-length PCX with its palette behind.
std::string BannerPicture() {
  constexpr u16 kWidth = 510, kHeight = 60;
  // A PCX header is 128 bytes; the fields not written below stay zero.
  std::string out(128, '\0');
  u8* h = reinterpret_cast<u8*>(out.data());
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 8;
  // The header holds the last column and row and not the sizes: 509 and 59, counted from a first
  // corner of 0, 0.
  KStore16(h + 8, kWidth - 1);
  KStore16(h + 10, kHeight - 1);
  KStore16(h + 12, 72);
  KStore16(h + 14, 72);
  h[65] = 1;
  KStore16(h + 66, kWidth);
  KStore16(h + 68, 1);
  // Each row is encoded by itself, so a run ends with its row even when the next one begins with
  // the same colour.
  for (u32 y = 0; y < kHeight; ++y) {
    u32 x = 0;
    while (x < kWidth) {
      // A checkerboard of tiles 34 wide and 12 high. At x 0, y 0 the sum is even and gives colour
      // 200, rising by one every 6 columns to 205; at x 34, y 0 it is odd and gives 1 + 0 = 1,
      // rising by one every 4 rows.
      const u8 colour = static_cast<u8>(((x / 34) + (y / 12)) % 2 ? 1 + y / 4 : 200 + x % 34 / 6);
      u32 run = 1;
      // A run length has six bits, hence at most 63. The expression below must stay the same as
      // the one for colour, or runs would swallow pixels of another colour.
      while (x + run < kWidth && run < 63 &&
             static_cast<u8>((((x + run) / 34) + (y / 12)) % 2 ? 1 + y / 4 : 200 + (x + run) % 34 / 6) == colour)
        ++run;
      // A byte with both top bits set is read as a run length, so a single pixel of colour 200
      // still needs a run of one before it. A tile of 34 equal pixels becomes E2 and the colour.
      if (run > 1 || colour >= 0xC0) out += static_cast<char>(0xC0 | run);
      out += static_cast<char>(colour);
      x += run;
    }
  }
  // The byte 12 announces the palette of 256 colours, three bytes each, at the end of the file.
  out += static_cast<char>(12);
  for (u32 i = 0; i < 256; ++i) {
    // Entries below 200 run through the blues and violets of the odd tiles, the rest through
    // orange: entry 200 is 255, 180, 40. The largest values, 239 for red and 180 for green, still
    // fit a byte.
    out += static_cast<char>(i < 200 ? 40 + i : 255);
    out += static_cast<char>(i < 200 ? 20 + i / 2 : 180 - (i - 200) * 3);
    out += static_cast<char>(i < 200 ? 90 : 40);
  }
  return out;
}

}  // namespace

// Takes the first usable line of the form id, extension, file, link and skips bad ones without a
// word. A missing file reads as no lines and falls through to the pictures in ads/. out is written
// only on success.
bool HallReadAd(const std::string& stateDir, HallAd* out) {
  std::ifstream in(stateDir + "/" + HALL_AD_FILE);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    unsigned long id = 0, extension = 0;
    std::string file, link;
    // unsigned long may have 64 bits, so values that would not fit the 32-bit fields are refused
    // here and not cut off below. Id 0 is refused too.
    if (!(fields >> id >> extension >> file) || id == 0 || id > 0xFFFFFFFFul || extension > 0xFFFFFFFFul) continue;
    // The link is the rest of the line, so it may contain spaces; only the blanks before it are
    // dropped.
    std::getline(fields >> std::ws, link);
    if (link.empty() || link.size() > HALL_ONLINE_TEXT_MAX || !GhPlainFileName(file.c_str())) continue;
    *out = HallAd{static_cast<u32>(id), static_cast<u32>(extension), file, link};
    return true;
  }
  // Without a line, the first banner picture of ads/ by name.
  std::error_code failed;
  std::vector<std::string> banners;
  // With the error code given, a missing ads/ folder yields an empty walk and no exception.
  for (const auto& e : std::filesystem::directory_iterator(AdsDir(stateDir), failed)) {
    const std::string name = e.path().filename().string();
    if (BannerName(name) && RegularFile(e.path().string())) banners.push_back(name);
  }
  if (banners.empty()) return false;
  // A directory walk has no fixed order. Sorting makes repeated calls pick the same picture as
  // long as the folder does not change.
  std::sort(banners.begin(), banners.end());
  *out = HallAd{HALL_BANNER_AD_ID, 0, banners.front(), HALL_BANNER_LINK};
  return true;
}

// Checks the whole shape of a summary: a count byte, then for each entry 15 bytes, the last of
// which tells how many 32-bit values follow. One entry with two values takes 1 + 15 + 8 = 24
// bytes. A count of 0 is valid only as a single byte. count may be written even when the result is
// false.
bool HallCrashSummaryCount(const u8* p, u32 n, u32* count) {
  if (n < 1 || n > HALL_CRASH_SUMMARY_MAX) return false;
  u32 at = 1;
  for (u32 i = 0; i < p[0]; ++i) {
    if (n - at < 15) return false;
    const u32 values = p[at + 14];
    at += 15;
    // Dividing the bytes left keeps the test free of overflow, and it ensures that at stays within
    // n for the next round.
    if ((n - at) / 4 < values) return false;
    at += 4 * values;
  }
  *count = p[0];
  return at == n;
}

// ------------------------------------------------------------------ shared

void HallOnlineShared::Log(const std::string& line) const {
  if (log) log(line);
  else std::fprintf(stderr, "vqhall: %s\n", line.c_str());
}

// Keeps only the digest of the password. A second call with the same name, whatever its case,
// replaces the first.
void HallOnlineShared::AddLegacyAccount(const std::string& name, const std::string& password) {
  HallLegacyAccount a{};
  GhPasswordDigest(password.c_str(), a.digest);
  legacy[Lower(name)] = a;
}

// Sessions that have not logged on are passed over, so an empty name finds nobody. When several
// sessions use one account, the first in the set's order is returned.
HallOnlineSession* HallOnlineShared::FindByAccount(const std::string& account) const {
  const std::string wanted = Lower(account);
  for (HallOnlineSession* s : sessions)
    if (!s->Account().empty() && Lower(s->Account()) == wanted) return s;
  return nullptr;
}

// Returns a list of its own, so callers may change channels while they walk it. The pointers hold
// only as long as the sessions live. An empty name gives no one, although sessions outside a
// channel have an empty channel too.
std::vector<HallOnlineSession*> HallOnlineShared::InChannel(const std::string& channel) const {
  std::vector<HallOnlineSession*> out;
  if (channel.empty()) return out;
  for (HallOnlineSession* s : sessions)
    if (Lower(s->Channel()) == Lower(channel)) out.push_back(s);
  return out;
}

// A listed game points at the session that made it, so this must run before that session is gone.
void HallOnlineShared::EndGamesOf(const HallOnlineSession* creator) {
  games.erase(std::remove_if(games.begin(), games.end(), [&](const HallOpenGame& g) { return g.creator == creator; }),
              games.end());
}

// ------------------------------------------------------------------ session

HallOnlineSession::HallOnlineSession(HallOnlineShared* shared, std::string peer, u32 peerAddress)
    : m_shared(shared), m_peer(std::move(peer)), m_peerAddress(peerAddress) {
  // The shared set holds this address, so a session must stay where it was built, and the shared
  // object must outlive it.
  m_shared->sessions.insert(this);
  // One token for the whole connection. It is sent in the 0x50 reply and goes into the digests of
  // 0x3A, 0x31 and 0x3E, which ties each of them to this connection.
  m_serverToken = Random32();
}

HallOnlineSession::~HallOnlineSession() {
  // Leaving comes first, so the others in the channel hear of it while this session can still give
  // its name. The games and the set entry follow because both hold this pointer.
  LeaveChannel();
  m_shared->EndGamesOf(this);
  m_shared->sessions.erase(this);
  WipeProof();
}

// A zero m_proofFor means that no challenge is open, which makes a following 0x54 or 0x56 fail.
// The record holds the session key and the private value, so it is cleared after use.
void HallOnlineSession::WipeProof() {
  std::memset(&m_proof, 0, sizeof(m_proof));
  m_proofFor = 0;
  m_proofAccount = 0;
}

bool HallOnlineSession::Squelches(const std::string& account) const { return m_squelched.count(Lower(account)) != 0; }

// Called for every session on each turn of the server loop, because a message from one session can
// raise events in others.
void HallOnlineSession::TakeLater(std::vector<u8>* out) {
  out->insert(out->end(), m_later.begin(), m_later.end());
  m_later.clear();
}

// Queues the event instead of writing it to the current reply, since the receiver is often not the
// session whose message is being handled. Events therefore go out after the direct replies of the
// same turn.
void HallOnlineSession::Event(u32 id, const std::string& name, const std::string& text, u32 flags) {
  Writer w;
  w.U32(id).U32(flags).U32(0).U32(0).U32(0).U32(0).Text(name).Text(text);
  Reply(&m_later, 0x0F, w.b);
}

// Frames a payload as FF, the id and a 16-bit little-endian length that counts the header too: the
// four-byte result of 0x52 goes out as FF 52 08 00 and the result. A payload too large for a frame
// is logged and not sent, so callers that build lists must limit them first.
void HallOnlineSession::Reply(std::vector<u8>* out, u8 id, const std::vector<u8>& payload) {
  const u32 total = static_cast<u32>(payload.size()) + GH_FRAME_HEADER;
  if (total >= GH_FRAME_MAX) {
    m_shared->Log("peer " + m_peer + ": a reply 0x" + std::to_string(id) + " would not fit a frame, not sent");
    return;
  }
  out->push_back(0xFF);
  out->push_back(id);
  out->push_back(static_cast<u8>(total));
  out->push_back(static_cast<u8>(total >> 8));
  out->insert(out->end(), payload.begin(), payload.end());
}

// Counts a refused message and tells whether the connection may go on. The peer gets no reply to
// the message itself; the strike that reaches HALL_ONLINE_STRIKES closes the connection.
bool HallOnlineSession::Strike(u8 id, u32 length, const std::string& why) {
  ++m_strikes;
  char head[64];
  std::snprintf(head, sizeof(head), "message 0x%02X of %u bytes ", id, length);
  m_shared->Log("peer " + m_peer + ": " + head + why + ", dropped (" + std::to_string(m_strikes) + " of " +
                std::to_string(HALL_ONLINE_STRIKES) + ")");
  if (m_strikes >= HALL_ONLINE_STRIKES) {
    m_shared->Log("peer " + m_peer + ": too many bad messages, closing");
    return false;
  }
  return true;
}

// Takes bytes in pieces of any size and keeps in m_held what does not yet make a whole frame.
// Returns false when the connection is to end; replies already placed in out are still meant to be
// sent. Once it has returned false, later calls do nothing.
bool HallOnlineSession::Feed(const u8* bytes, u32 length, std::vector<u8>* out) {
  if (m_closing) return false;
  m_held.insert(m_held.end(), bytes, bytes + length);
  // The first byte of a stream belongs to no frame; it is removed here once and decides how all
  // later bytes are read.
  if (!m_selector) {
    if (m_held.empty()) return true;
    m_selector = m_held[0];
    m_held.erase(m_held.begin());
    if (m_selector != GH_SELECTOR_MESSAGES && m_selector != GH_SELECTOR_DOWNLOADS) {
      m_shared->Log("peer " + m_peer + ": the stream starts with neither 0x01 nor 0x02, closing");
      return !(m_closing = true);
    }
  }
  if (m_selector == GH_SELECTOR_DOWNLOADS) return Download(out);
  // Counts the bytes of finished frames, which are erased together after the loop. With frames of
  // 4 and 8 bytes and 10 bytes held, the first is handled, at becomes 4 and 6 bytes wait for the
  // rest.
  size_t at = 0;
  bool open = true;
  while (open && m_held.size() - at >= GH_FRAME_HEADER) {
    // Points into m_held, so nothing called from Frame may add to or erase from m_held.
    const u8* f = m_held.data() + at;
    const u32 total = f[2] | (f[3] << 8);
    // A length below the header would wrap the payload size and keep at from moving past the
    // frame. After a bad marker there is no way to find the next frame, so this closes at once and
    // gives no strike.
    if (f[0] != 0xFF || total < GH_FRAME_HEADER || total >= GH_FRAME_MAX) {
      m_shared->Log("peer " + m_peer + ": a frame without its marker or of length " + std::to_string(total) +
                    ", closing");
      m_closing = true;
      return false;
    }
    if (m_held.size() - at < total) break;
    open = Frame(f[1], f + GH_FRAME_HEADER, total - GH_FRAME_HEADER, out);
    at += total;
  }
  m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(at));
  if (!open) m_closing = true;
  return open;
}

// Serves one file and ends the connection: it returns true only while the request is incomplete.
// The header and the data are put in out, and m_closing stops anything sent after the request from
// being read.
bool HallOnlineSession::Download(std::vector<u8>* out) {
  if (m_held.size() < 2) return true;
  const u32 declared = m_held[0] | (m_held[1] << 8);
  // The name needs at least one character and its zero, hence the 2. The upper limit bounds what
  // is held while waiting for the rest.
  if (declared < GH_DOWNLOAD_REQUEST_FIXED + 2 || declared > kDownloadRequestMax) {
    m_shared->Log("peer " + m_peer + ": a download request of length " + std::to_string(declared) + ", closing");
    return !(m_closing = true);
  }
  if (m_held.size() < declared) return true;
  const u8* r = m_held.data();
  const char* name = reinterpret_cast<const char*>(r + GH_DOWNLOAD_REQUEST_FIXED);
  std::string path;
  // The zero must lie inside the declared length before name may be used as a string, so this test
  // has to come before ServedFile.
  if (std::memchr(name, 0, declared - GH_DOWNLOAD_REQUEST_FIXED) == nullptr ||
      !ServedFile(m_shared->stateDir, name, &path)) {
    m_shared->Log("peer " + m_peer + ": a download of a name that is not one of the served files, closing");
    return !(m_closing = true);
  }
  std::vector<u8> data;
  if (!ReadWhole(path, &data)) {
    m_shared->Log("peer " + m_peer + ": cannot read " + path + ", closing");
    return !(m_closing = true);
  }
  // A peer can continue a broken download. For a file of 1000 bytes and a resume point of 400, the
  // header still gives the full size 1000 and 600 bytes follow. A point past the end is cut to the
  // size, so only the header goes out.
  u32 resume = KLoad32(r + 20);
  if (resume > data.size()) resume = static_cast<u32>(data.size());
  const std::string plain = name;
  Writer w;
  const u64 time = FileTimeOf(path);
  w.U32(0).U32(static_cast<u32>(data.size())).U32(KLoad32(r + 12)).U32(KLoad32(r + 16));
  w.U32(static_cast<u32>(time)).U32(static_cast<u32>(time >> 32)).Text(plain);
  // The first word is the length of the header with the name in it, known only now, so it replaces
  // the 0 written above.
  KStore32(w.b.data(), static_cast<u32>(w.b.size()));
  out->insert(out->end(), w.b.begin(), w.b.end());
  out->insert(out->end(), data.begin() + resume, data.end());
  m_held.clear();
  m_closing = true;
  return false;
}

// Routes a message by its id. The handlers return false only for messages they refuse, with the
// reason in why; an answer such as a wrong password is a normal reply and counts no strike.
bool HallOnlineSession::Frame(u8 id, const u8* p, u32 n, std::vector<u8>* out) {
  std::string why;
  bool ok;
  switch (id) {
    case 0x29: case 0x31: case 0x3A: case 0x3D: case 0x52: case 0x53: case 0x54:
    case 0x55: case 0x56: case 0x57: case 0x58:
      ok = Accounts(id, p, n, out, &why);
      break;
    case 0x0A: case 0x0B: case 0x0C: case 0x0E: case 0x10:
      ok = Chat(id, p, n, out, &why);
      break;
    default:
      ok = Other(id, p, n, out, &why);
      break;
  }
  return ok || Strike(id, n, why);
}

// Handles two kinds of account: 0x52 to 0x56 work on salt and verifier in the store, while 0x3A,
// 0x3D and 0x31 work on password digests in the shared legacy map. 0x57 and 0x58 move an account
// from the second kind to the first. Steps that span two messages leave their state in
// m_pendingName, m_proof, m_proofFor and m_upgradeToken.
bool HallOnlineSession::Accounts(u8 id, const u8* p, u32 n, std::vector<u8>* out, std::string* why) {
  Reader r(p, n);
  HallStore& store = *m_shared->store;
  auto fail = [&](const std::string& w) {
    *why = w;
    return false;
  };
  switch (id) {
    // Makes an account from a salt and verifier that the peer worked out, so the password itself
    // does not arrive. Names of old-form accounts count as in use too, since they still have to be
    // upgraded under that name.
    case 0x52: {
      u8 salt[32], verifier[32];
      std::string name;
      if (!r.Bytes(salt, 32) || !r.Bytes(verifier, 32) || !r.Text(&name) || !r.End()) return fail(r.Why());
      u32 result = GH_ACCOUNT_OK;
      HallAccount existing;
      std::string error;
      if (name.empty()) result = GH_ACCOUNT_NAME_BLANK;
      else if (!HallStore::ValidName(name)) result = GH_ACCOUNT_NAME_BAD_CHARACTERS;
      else if (store.FindAccount(name, &existing) || m_shared->legacy.count(Lower(name))) result = GH_ACCOUNT_NAME_IN_USE;
      else if (!store.AddAccountVerifier(name, salt, verifier, &error)) {
        m_shared->Log("peer " + m_peer + ": account " + name + " not made: " + error);
        result = GH_ACCOUNT_NAME_IN_USE;
      }
      std::memset(verifier, 0, sizeof(verifier));
      Reply(out, 0x52, Writer().U32(result).b);
      return true;
    }
    case 0x53:
    // The logon and the password change open with the same challenge. m_proofFor records which one
    // it was, so a 0x54 can only finish a 0x53, and a 0x56 only a 0x55.
    case 0x55: {
      u8 A[32];
      std::string name;
      if (!r.Bytes(A, 32) || !r.Text(&name) || !r.End()) return fail(r.Why());
      if (id == 0x53 && !m_account.empty()) return fail("repeats a logon");
      // Any earlier challenge is dropped before the new one is tried, so a request that fails
      // below leaves no old proof to be answered.
      WipeProof();
      m_pendingName = name;
      HallAccount account;
      u32 result = GH_ACCOUNT_OK;
      Writer w;
      // Tested before the store, so an old-form account is told to upgrade. m_pendingName, set
      // above, is what 0x57 and 0x58 then work on.
      if (m_shared->legacy.count(Lower(name))) {
        result = GH_ACCOUNT_NEEDS_UPGRADE;
      } else if (!store.FindAccount(name, &account)) {
        result = GH_ACCOUNT_UNKNOWN;
      } else if (!SetGroup() || !SrpServerStart(&m_proof, Upper(name).c_str(), account.salt, account.verifier, A)) {
        return fail("carries a public value the proof refuses");
      }
      if (result != GH_ACCOUNT_OK) {
        // The 64 zeros stand where the salt and B would be, so the reply has the same length
        // whatever the result.
        Reply(out, id, w.U32(result).Zeros(64).b);
        return true;
      }
      SrpServerComputeB(&m_proof);
      m_proofFor = id;
      m_proofAccount = account.id;
      Reply(out, id, w.U32(GH_ACCOUNT_OK).Raw(account.salt, 32).Raw(m_proof.B, 32).b);
      return true;
    }
    case 0x54:
    case 0x56: {
      u8 M1[20], salt[32], verifier[32];
      if (!r.Bytes(M1, 20)) return fail(r.Why());
      if (id == 0x56 && (!r.Bytes(salt, 32) || !r.Bytes(verifier, 32))) return fail(r.Why());
      if (!r.End()) return fail(r.Why());
      // A proof without its challenge is a strike. The messages refused up to here leave an open
      // challenge as it was.
      if (m_proofFor != (id == 0x54 ? 0x53 : 0x55)) return fail("has no challenge before it");
      Writer w;
      if (!SetGroup() || !SrpServerCheckClientProof(&m_proof, M1)) {
        m_shared->Log("peer " + m_peer + ": a wrong password for " + m_pendingName);
        Reply(out, id, w.U32(GH_ACCOUNT_BAD_PASSWORD).Zeros(20).b);
      } else {
        // Must follow a successful check. It gives M2, by which the peer can tell that this side
        // holds the verifier.
        SrpServerProof(&m_proof);
        std::string error;
        // The new salt and verifier are stored only after the old password was proved. When the
        // store refuses them the peer gets the bad password result and no M2.
        if (id == 0x56 && !store.SetVerifier(m_proofAccount, salt, verifier, &error)) {
          m_shared->Log("peer " + m_peer + ": the new password was not kept: " + error);
          Reply(out, id, w.U32(GH_ACCOUNT_BAD_PASSWORD).Zeros(20).b);
        } else {
          // Only a logon changes who the session is. The name is taken from the store, so the rest
          // of the session uses its spelling and not the one typed.
          if (id == 0x54) {
            HallAccount account;
            store.FindAccountById(m_proofAccount, &account);
            m_account = account.name;
            m_accountId = account.id;
          }
          Reply(out, id, w.U32(GH_ACCOUNT_OK).Raw(m_proof.M2, 20).b);
        }
      }
      std::memset(salt, 0, sizeof(salt));
      std::memset(verifier, 0, sizeof(verifier));
      // Each challenge allows one answer, right or wrong; another try needs a new 0x53 or 0x55.
      WipeProof();
      return true;
    }
    case 0x57: {
      if (!r.End()) return fail(r.Why());
      // Relies on m_pendingName from an earlier 0x53 or 0x55; without one it is empty and this
      // refuses.
      if (!m_shared->legacy.count(Lower(m_pendingName))) return fail("asks to upgrade no account of the old form");
      m_upgradeToken = Random32();
      Reply(out, 0x57, Writer().U32(GH_ACCOUNT_OK).U32(m_upgradeToken).b);
      return true;
    }
    case 0x58: {
      u32 clientToken = 0;
      u8 digest[20], salt[32], verifier[32];
      if (!r.U32(&clientToken) || !r.Bytes(digest, 20) || !r.Bytes(salt, 32) || !r.Bytes(verifier, 32) || !r.End())
        return fail(r.Why());
      auto it = m_shared->legacy.find(Lower(m_pendingName));
      // A token of 0 means that no upgrade was begun with 0x57.
      if (it == m_shared->legacy.end() || !m_upgradeToken) return fail("has no upgrade before it");
      u8 expected[20];
      GhDoubleDigest(clientToken, m_upgradeToken, it->second.digest, expected);
      // Spent before the digest is compared, so each 0x57 allows one attempt.
      m_upgradeToken = 0;
      u32 result = GH_ACCOUNT_BAD_PASSWORD;
      std::string error;
      if (std::memcmp(expected, digest, 20) == 0) {
        m_shared->legacy.erase(it);
        result = store.AddAccountVerifier(m_pendingName, salt, verifier, &error) ? GH_ACCOUNT_OK : GH_ACCOUNT_BAD_PASSWORD;
        if (result != GH_ACCOUNT_OK) m_shared->Log("peer " + m_peer + ": upgrade not kept: " + error);
      }
      std::memset(verifier, 0, sizeof(verifier));
      Reply(out, 0x58, Writer().U32(result).b);
      return true;
    }
    // Logs on an old-form account: the digest must match one made from both tokens and the stored
    // password digest. m_accountId is not set here, so requests that need an account of the store,
    // such as the realm logon, stay refused.
    case 0x3A: {
      u32 clientToken = 0, serverToken = 0;
      u8 digest[20];
      std::string name;
      if (!r.U32(&clientToken) || !r.U32(&serverToken) || !r.Bytes(digest, 20) || !r.Text(&name) || !r.End())
        return fail(r.Why());
      auto it = m_shared->legacy.find(Lower(name));
      u32 result = GH_ACCOUNT_UNKNOWN;
      if (it != m_shared->legacy.end()) {
        u8 expected[20];
        GhDoubleDigest(clientToken, m_serverToken, it->second.digest, expected);
        // The token sent back must be this connection's own, so a digest made for another
        // connection's token is turned down.
        result = serverToken == m_serverToken && std::memcmp(expected, digest, 20) == 0 ? GH_ACCOUNT_OK
                                                                                         : GH_ACCOUNT_BAD_PASSWORD;
        if (result == GH_ACCOUNT_OK) m_account = name;
      }
      Reply(out, 0x3A, Writer().U32(result).b);
      return true;
    }
    // Makes an old-form account in memory from a ready digest. Both places are searched, so a name
    // cannot exist in the two forms at once through this request.
    case 0x3D: {
      u8 digest[20];
      std::string name;
      if (!r.Bytes(digest, 20) || !r.Text(&name) || !r.End()) return fail(r.Why());
      HallAccount existing;
      u32 result = GH_ACCOUNT_OK;
      if (!HallStore::ValidName(name)) result = GH_ACCOUNT_NAME_BAD_CHARACTERS;
      else if (m_shared->legacy.count(Lower(name)) || store.FindAccount(name, &existing)) result = GH_ACCOUNT_NAME_IN_USE;
      else std::memcpy(m_shared->legacy[Lower(name)].digest, digest, 20);
      Reply(out, 0x3D, Writer().U32(result).b);
      return true;
    }
    // Changes an old-form password without needing a logon, because the digest proves the old one.
    // The answer is 1 when changed and 0 for an unknown name, a wrong token or a wrong digest.
    case 0x31: {
      u32 clientToken = 0, serverToken = 0;
      u8 digest[20], next[20];
      std::string name;
      if (!r.U32(&clientToken) || !r.U32(&serverToken) || !r.Bytes(digest, 20) || !r.Bytes(next, 20) ||
          !r.Text(&name) || !r.End())
        return fail(r.Why());
      auto it = m_shared->legacy.find(Lower(name));
      u32 changed = 0;
      if (it != m_shared->legacy.end()) {
        u8 expected[20];
        GhDoubleDigest(clientToken, m_serverToken, it->second.digest, expected);
        if (serverToken == m_serverToken && std::memcmp(expected, digest, 20) == 0) {
          std::memcpy(it->second.digest, next, 20);
          changed = 1;
        }
      }
      Reply(out, 0x31, Writer().U32(changed).b);
      return true;
    }
    default:
      return fail("is not a request of the service");
  }
}

void HallOnlineSession::LeaveChannel() {
  if (m_channel.empty()) return;
  // The name is copied and m_channel cleared before the channel is searched, so the list holds
  // only those who stay and the leaver gets no event about itself.
  const std::string left = m_channel;
  m_channel.clear();
  for (HallOnlineSession* s : m_shared->InChannel(left)) s->Event(GH_EVENT_LEAVE, ChatName(), "");
}

void HallOnlineSession::Join(const std::string& channel) {
  // Joining the channel one is already in, whatever the case of its name, does nothing and sends
  // no events.
  if (Lower(channel) == Lower(m_channel)) return;
  LeaveChannel();
  // Taken before m_channel is set, so the list leaves this session out and the loop below does not
  // announce it to itself.
  const std::vector<HallOnlineSession*> present = m_shared->InChannel(channel);
  // The first user's spelling wins: joining "lobby" while someone sits in "Lobby" shows "Lobby" to
  // the newcomer.
  m_channel = present.empty() ? channel : present.front()->Channel();
  Event(GH_EVENT_CHANNEL, "", m_channel);
  Event(GH_EVENT_SHOW_USER, ChatName(), "");
  for (HallOnlineSession* s : present) {
    Event(GH_EVENT_SHOW_USER, s->ChatName(), "");
    s->Event(GH_EVENT_JOIN, ChatName(), "");
  }
}

// Runs a chat line that starts with a slash. The first word picks the command without regard to
// case, and rest is what follows its spaces. Mistakes come back to the speaker as error events and
// count no strike.
void HallOnlineSession::Command(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  word = Lower(word);
  std::string rest;
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(' ');
  rest = first == std::string::npos ? std::string() : rest.substr(first);
  // Cuts at the first space: "bob hi there" gives "bob" and "hi there". Without a space the tail
  // is empty, which the whisper takes as nothing to say.
  auto split = [](const std::string& s, std::string* head, std::string* tail) {
    const size_t space = s.find(' ');
    *head = s.substr(0, space);
    *tail = space == std::string::npos ? std::string() : s.substr(space + 1);
  };
  // "*name" and "character*name" both name an account.
  auto accountOf = [](const std::string& name) {
    const size_t star = name.find('*');
    return star == std::string::npos ? name : name.substr(star + 1);
  };
  if (word == "/w" || word == "/whisper" || word == "/msg") {
    std::string who, text;
    split(rest, &who, &text);
    HallOnlineSession* target = m_shared->FindByAccount(accountOf(who));
    if (who.empty() || text.empty()) return Event(GH_EVENT_ERROR, "", "What do you want to say?");
    if (!target || !target->m_inChat) return Event(GH_EVENT_ERROR, "", "That user is not logged on.");
    // A whisper to someone who has squelched the sender is dropped, but the sender still gets the
    // usual confirmation.
    if (!target->Squelches(m_account)) target->Event(GH_EVENT_WHISPER, ChatName(), text);
    return Event(GH_EVENT_WHISPER_SENT, target->ChatName(), text);
  }
  if (word == "/me" || word == "/emote") {
    if (rest.empty()) return Event(GH_EVENT_ERROR, "", "What do you want to emote?");
    // The speaker is in this list too and so sees the emote come back, unlike plain talk, which
    // leaves the speaker out. Outside a channel the list is empty and nothing happens.
    for (HallOnlineSession* s : m_shared->InChannel(m_channel))
      if (!s->Squelches(m_account)) s->Event(GH_EVENT_EMOTE, ChatName(), rest);
    return;
  }
  if (word == "/join") {
    if (rest.empty() || rest.size() > kChannelMax) return Event(GH_EVENT_ERROR, "", "That channel name is not valid.");
    return Join(rest);
  }
  if (word == "/squelch" || word == "/unsquelch") {
    const std::string account = accountOf(rest);
    // The account must be logged on for either command. The list itself holds account names and
    // not sessions, so a squelch lasts when the other one reconnects.
    HallOnlineSession* target = m_shared->FindByAccount(account);
    if (account.empty() || !target) return Event(GH_EVENT_ERROR, "", "That user is not logged on.");
    if (word == "/squelch") m_squelched.insert(Lower(account));
    else m_squelched.erase(Lower(account));
    // The user's flags are sent again with 0x20 set or cleared, so the front end learns the new
    // state along with the text line.
    Event(GH_EVENT_USER_FLAGS, target->ChatName(), "", word == "/squelch" ? 0x20 : 0);
    return Event(GH_EVENT_INFO, "", target->ChatName() + (word == "/squelch" ? " has been squelched." : " has been unsquelched."));
  }
  if (word == "/who") {
    // Without a name this lists the speaker's own channel. Outside one the name is empty, nobody
    // is found and the error below is the answer.
    const std::string channel = rest.empty() ? m_channel : rest;
    const std::vector<HallOnlineSession*> users = m_shared->InChannel(channel);
    if (users.empty()) return Event(GH_EVENT_ERROR, "", "That channel does not exist.");
    std::string names;
    for (HallOnlineSession* s : users) names += (names.empty() ? "" : ", ") + s->ChatName();
    Event(GH_EVENT_INFO, "", "Users in channel " + users.front()->Channel() + ":");
    return Event(GH_EVENT_INFO, "", names);
  }
  Event(GH_EVENT_ERROR, "", "That is not a valid command.");
}

bool HallOnlineSession::Chat(u8 id, const u8* p, u32 n, std::vector<u8>* out, std::string* why) {
  Reader r(p, n);
  auto fail = [&](const std::string& w) {
    *why = w;
    return false;
  };
  // Checked before the id, so each request of this group needs a logon of either kind first.
  if (m_account.empty()) return fail("comes before a logon");
  switch (id) {
    // Enters chat, which joining and talking require. The account in the message is read only to
    // check its form; the reply names the one logged on.
    case 0x0A: {
      std::string account, statString;
      if (!r.Text(&account) || !r.Text(&statString) || !r.End()) return fail(r.Why());
      m_inChat = true;
      Reply(out, 0x0A, Writer().Text(m_account).b);
      return true;
    }
    case 0x0B: {
      u32 value = 0;
      if (!r.U32(&value) || !r.End()) return fail(r.Why());
      // The hall's own channel is listed first even when it is empty. The others come from the
      // sessions, each once whatever its case, and an empty text ends the list.
      std::vector<std::string> names = {GH_OWN_CHANNEL};
      for (HallOnlineSession* s : m_shared->sessions) {
        if (s->Channel().empty()) continue;
        bool known = false;
        for (const std::string& c : names) known = known || Lower(c) == Lower(s->Channel());
        if (!known) names.push_back(s->Channel());
      }
      Writer w;
      for (const std::string& c : names) w.Text(c);
      Reply(out, 0x0B, w.Text("").b);
      return true;
    }
    case 0x0C: {
      u32 flags = 0;
      std::string channel;
      if (!r.U32(&flags) || !r.Text(&channel, kChannelMax) || !r.End()) return fail(r.Why());
      // Joining needs 0x0A before it. A success has no direct reply: the peer learns of it through
      // the events that Join queues.
      if (!m_inChat) return fail("comes before entering chat");
      if (channel.empty()) return fail("names no channel");
      Join(channel);
      return true;
    }
    case 0x0E: {
      std::string line;
      if (!r.Text(&line, HALL_CHAT_LINE_MAX) || !r.End()) return fail(r.Why());
      if (!m_inChat) return fail("comes before entering chat");
      if (line.empty()) return fail("says nothing");
      // Commands are taken before the channel test, so /join and /w work for someone who is in no
      // channel yet.
      if (line[0] == '/') {
        Command(line);
        return true;
      }
      if (m_channel.empty()) return fail("is talk outside a channel");
      for (HallOnlineSession* s : m_shared->InChannel(m_channel))
        if (s != this && !s->Squelches(m_account)) s->Event(GH_EVENT_TALK, ChatName(), line);
      return true;
    }
    case 0x10:
      if (!r.End()) return fail(r.Why());
      // The channel is left but the logon stays, so the peer can enter chat again with 0x0A.
      LeaveChannel();
      m_inChat = false;
      return true;
    default:
      return fail("is not a request of the service");
  }
}

// Answers what is neither account nor chat: version and realm logon, news, profiles, game lists,
// files and banners. Some requests have no reply at all, in which case true only means that the
// message was well formed.
bool HallOnlineSession::Other(u8 id, const u8* p, u32 n, std::vector<u8>* out, std::string* why) {
  Reader r(p, n);
  auto fail = [&](const std::string& w) {
    *why = w;
    return false;
  };
  const std::string& stateDir = m_shared->stateDir;
  switch (id) {
    case 0x00:
      return true;
    case 0x50: {
      u8 fixed[40];
      std::string country;
      if (!r.Bytes(fixed, 40) || !r.Text(&country) || !r.End()) return fail(r.Why());
      std::string path;
      // A time of 0 stands for a version file that is not there; the reply then carries an empty
      // name in place of the file's.
      const u64 time = ServedFile(stateDir, HALL_VERSION_FILE, &path) ? FileTimeOf(path) : 0;
      Writer w;
      w.U32(GH_LOGON_PROOF).U32(m_serverToken).U32(0).U32(static_cast<u32>(time)).U32(static_cast<u32>(time >> 32));
      Reply(out, 0x50, w.Text(time ? HALL_VERSION_FILE : "").Text("1.14").b);
      return true;
    }
    case 0x51: {
      u32 product = 0, version = 0;
      std::string build;
      if (!r.U32(&product) || !r.U32(&version) || !r.Text(&build) || !r.End()) return fail(r.Why());
      // The configured code answers the two known products; any other product is told that its
      // version is unknown.
      u32 code = m_shared->versionCode;
      if (product != GH_PRODUCT_CLASSIC && product != GH_PRODUCT_EXPANSION) code = GH_VERSION_UNKNOWN;
      Reply(out, 0x51, Writer().U32(code).Text(m_shared->versionFile).b);
      return true;
    }
    case 0x40: {
      if (!r.End()) return fail(r.Why());
      Writer w;
      w.U32(0).U32(static_cast<u32>(m_shared->realms.size()));
      for (const std::string& realm : m_shared->realms) w.U32(0).Text(realm).Text("The local realm " + realm);
      Reply(out, 0x40, w.b);
      return true;
    }
    // Hands out the ticket for a realm. The peer proves the realm password with a digest over its
    // own key and this connection's token, and needs an account of the store: an old-form logon
    // leaves m_accountId at 0 and is refused here.
    case 0x3E: {
      u32 key = 0;
      u8 proof[20];
      std::string title;
      if (!r.U32(&key) || !r.Bytes(proof, 20) || !r.Text(&title, 31) || !r.End()) return fail(r.Why());
      if (m_account.empty() || !m_accountId) return fail("comes before a logon");
      u8 digest[20], expected[20];
      GhHashData(m_shared->realmPassword.data(), static_cast<u32>(m_shared->realmPassword.size()), digest);
      GhDoubleDigest(key, m_serverToken, digest, expected);
      // Ends at the number of realms when the title matches none, which the tests below read as
      // not found.
      u32 index = 0;
      while (index < m_shared->realms.size() && Lower(m_shared->realms[index]) != Lower(title)) ++index;
      if (std::memcmp(expected, proof, 20) != 0 || index == m_shared->realms.size()) {
        m_shared->Log("peer " + m_peer + ": realm logon to \"" + title + "\" refused");
        // 1 says that there is no such realm and 2 that the proof is wrong; when both hold, 1 is
        // sent.
        Reply(out, 0x3E, Writer().U32(key).U32(index == m_shared->realms.size() ? 1 : 2).b);
        return true;
      }
      // The clock can be replaced through now; otherwise the system time goes into the ticket.
      const u32 now = m_shared->now ? m_shared->now() : static_cast<u32>(std::time(nullptr));
      const HallTicket t = HallMakeTicket(m_shared->secret, m_accountId, m_account, now, key, index);
      u32 address = m_shared->realmAddress;
      // With no realm address set, the peer is sent to this machine.
      if (!address) PlatSocketParseDotted("127.0.0.1", &address);
      Writer w;
      w.Raw(t.block1, sizeof(t.block1)).Raw(&address, 4);
      // The port goes out high byte first and filled to four bytes: 4000 becomes 0F A0 00 00. The
      // address beside it is copied as it lies in memory, already in network order.
      const u8 port[4] = {static_cast<u8>(m_shared->realmPort >> 8), static_cast<u8>(m_shared->realmPort), 0, 0};
      // The realm server reads this name back from the startup as the realm asked for.
      w.Raw(port, 4).Raw(t.block2, sizeof(t.block2)).Text(m_shared->realms[index]);
      Reply(out, 0x3E, w.b);
      return true;
    }
    // Sends the lines of news.txt newer than the stamp the peer already has; lines with stamp 0 go
    // out each time. With the lines that HallOnlineInit writes and a request of 1700000000, the
    // reply holds the welcome line and the one of 1700086400. The file is read anew for each
    // request, so edits show without a restart.
    case 0x46: {
      u32 newest = 0;
      if (!r.U32(&newest) || !r.End()) return fail(r.Why());
      std::ifstream in(stateDir + "/news.txt");
      std::string line;
      struct Entry {
        u32 stamp;
        std::string text;
      };
      std::vector<Entry> entries;
      u32 oldest = 0, latest = 0;
      while (std::getline(in, line)) {
        unsigned long stamp = 0;
        char* end = nullptr;
        stamp = std::strtoul(line.c_str(), &end, 10);
        if (end == line.c_str() || stamp > 0xFFFFFFFFul) continue;
        std::string text(end);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        text = text.substr(0, 1023);
        // The range covers all stamped lines, also those not sent, while lines with stamp 0 are
        // left out so that they do not become the oldest.
        if (stamp) {
          oldest = oldest ? std::min<u32>(oldest, static_cast<u32>(stamp)) : static_cast<u32>(stamp);
          latest = std::max<u32>(latest, static_cast<u32>(stamp));
        }
        if ((stamp == 0 || stamp > newest) && entries.size() < kNewsEntriesMax) entries.push_back({static_cast<u32>(stamp), text});
      }
      Writer w;
      // Room for the number of entries, which is filled in after the loop because the frame may
      // fill up before all of them fit.
      w.b.push_back(0);
      w.U32(0).U32(oldest).U32(latest);
      u8 count = 0;
      for (const Entry& e : entries) {
        // Adds up the entry's stamp, its text with the zero and the frame header, and stops before
        // Reply would refuse the whole frame.
        if (w.b.size() + 4 + e.text.size() + 1 + GH_FRAME_HEADER >= GH_FRAME_MAX) break;
        w.U32(e.stamp).Text(e.text);
        ++count;
      }
      w.b[0] = count;
      Reply(out, 0x46, w.b);
      return true;
    }
    case 0x26: {
      u32 kind = 0, count = 0, requestId = 0;
      std::string account;
      if (!r.U32(&kind) || !r.U32(&count) || !r.U32(&requestId) || !r.Text(&account)) return fail(r.Why());
      // Limits the count before it sizes the vector, so a wrong number cannot ask for a huge
      // allocation.
      if (count > kProfileKeysMax) return fail("asks for too many keys");
      std::vector<std::string> keys(count);
      for (std::string& k : keys)
        if (!r.Text(&k)) return fail(r.Why());
      if (!r.End()) return fail(r.Why());
      HallAccount a;
      const bool known = m_shared->store->FindAccount(account, &a);
      Writer w;
      w.U32(kind).U32(count).U32(requestId);
      // One text goes out for each key, in the order asked, because the reply does not repeat the
      // keys. An unknown account gets empty texts.
      for (const std::string& k : keys) {
        std::string value;
        // The e-mail address stays its owner's.
        if (known && Lower(k) != "#email") m_shared->store->GetProfile(a.id, k, &value);
        w.Text(value);
      }
      Reply(out, 0x26, w.b);
      return true;
    }
    case 0x27: {
      u32 kind = 0, count = 0;
      std::string account;
      if (!r.U32(&kind) || !r.U32(&count) || !r.Text(&account)) return fail(r.Why());
      if (count > kProfileKeysMax) return fail("writes too many keys");
      // All the keys come first and then all the values, matched by position.
      std::vector<std::string> keys(count), values(count);
      for (std::string& k : keys)
        if (!r.Text(&k)) return fail(r.Why());
      for (std::string& v : values)
        if (!r.Text(&v)) return fail(r.Why());
      if (!r.End()) return fail(r.Why());
      if (m_account.empty() || Lower(account) != Lower(m_account)) return fail("writes a profile not its own");
      // Someone logged on with an old-form account has a name but no id in the store, so there is
      // no profile to write to.
      if (!m_accountId) return fail("writes a profile of an account the store does not hold");
      for (u32 i = 0; i < count; ++i) {
        std::string error;
        // Keys that start with # are kept from being written this way; "#email" is set by its own
        // messages below. A key that fails is logged, the others are still stored and the peer
        // gets no reply.
        if (keys[i].empty() || keys[i][0] == '#' || !m_shared->store->SetProfile(m_accountId, keys[i], values[i], &error))
          m_shared->Log("peer " + m_peer + ": profile key \"" + keys[i] + "\" not kept" + (error.empty() ? "" : ": " + error));
      }
      return true;
    }
    // Three messages about the e-mail address: 0x59 sets it for the account logged on, 0x5A asks
    // for a password reset and 0x5B replaces a held address. The last two act only when the
    // address given matches the one held, ignoring case. None of them is answered, so the peer
    // does not learn whether it matched.
    case 0x59:
    case 0x5A:
    case 0x5B: {
      std::string a, b, c;
      if (id == 0x59 && (!r.Text(&a) || !r.End())) return fail(r.Why());
      if (id == 0x5A && (!r.Text(&a) || !r.Text(&b) || !r.End())) return fail(r.Why());
      if (id == 0x5B && (!r.Text(&a) || !r.Text(&b) || !r.Text(&c) || !r.End())) return fail(r.Why());
      HallAccount account;
      std::string error, held;
      if (id == 0x59) {
        if (!m_accountId) return fail("comes before a logon");
        if (!m_shared->store->SetProfile(m_accountId, "#email", a, &error)) m_shared->Log("peer " + m_peer + ": " + error);
      } else if (id == 0x5A) {
        if (m_shared->store->FindAccount(a, &account) && m_shared->store->GetProfile(account.id, "#email", &held) &&
            Lower(held) == Lower(b))
          m_shared->Log("peer " + m_peer + ": a password reset for " + account.name + " asked; no mail is sent");
      } else if (m_shared->store->FindAccount(a, &account) && m_shared->store->GetProfile(account.id, "#email", &held) &&
                 Lower(held) == Lower(b)) {
        if (!m_shared->store->SetProfile(account.id, "#email", c, &error)) m_shared->Log("peer " + m_peer + ": " + error);
      }
      return true;
    }
    case 0x09: {
      u32 skip[4];
      std::string name, password, third;
      for (u32& v : skip)
        if (!r.U32(&v)) return fail(r.Why());
      if (!r.Text(&name, 31) || !r.Text(&password, 31) || !r.Text(&third) || !r.End()) return fail(r.Why());
      Writer w;
      w.U32(0);
      u32 count = 0;
      for (const HallOpenGame& g : m_shared->games) {
        // The fourth word is the number of games wanted, cut to kGamesListed: a request for 100
        // gets at most 25.
        if (count >= std::min<u32>(skip[3], kGamesListed)) break;
        if (!name.empty() && Lower(g.name) != Lower(name)) continue;
        // A game with a password is left out of the general list and shows only to a peer that
        // asks for it by name with the right password.
        if (!g.password.empty() && (name.empty() || g.password != password)) continue;
        // 32 bytes: the game's flags, port and password flag, the host's
        // address as the fourth word, then four zero words.
        w.U32(g.type).U32(g.port).U32(g.password.empty() ? 0 : 1);
        w.Raw(&g.address, 4);
        w.U32(0).U32(0).U32(0).U32(0).Text(g.name).Text("").Text(g.description);
        ++count;
      }
      // The number of games is known only after the filters, so it replaces the 0 written at the
      // front.
      KStore32(w.b.data(), count);
      Reply(out, 0x09, w.b);
      return true;
    }
    case 0x1C: {
      u32 state = 0, zero = 0, type = 0;
      std::string name, password, description;
      // The three words read into zero are only stepped over.
      if (!r.U32(&state) || !r.U32(&zero) || !r.U32(&type) || !r.U32(&zero) || !r.U32(&zero) || !r.Text(&name, 31) ||
          !r.Text(&password, 31) || !r.Text(&description, 127) || !r.End())
        return fail(r.Why());
      if (m_account.empty()) return fail("comes before a logon");
      // An empty name is answered like one in use. Names are compared without regard to case, in
      // line with the search in the game list.
      bool taken = name.empty();
      for (const HallOpenGame& g : m_shared->games) taken = taken || Lower(g.name) == Lower(name);
      if (!taken) {
        // A session has at most one open game, so a new one ends the one before. Its address is
        // the one the connection came from, and the port is the default one; neither is taken from
        // the message.
        m_shared->EndGamesOf(this);
        m_shared->games.push_back(HallOpenGame{name, password, description, type, m_peerAddress, GH_DEFAULT_PORT, this});
      }
      Reply(out, 0x1C, Writer().U32(taken ? 1 : 0).b);
      return true;
    }
    // Only checked for its form; nothing is recorded and nothing is answered.
    case 0x22: {
      u32 product = 0, version = 0;
      std::string name, password;
      if (!r.U32(&product) || !r.U32(&version) || !r.Text(&name, 31) || !r.Text(&password, 31) || !r.End())
        return fail(r.Why());
      return true;
    }
    // Both ids close the game this peer has open, and doing so without one changes nothing.
    case 0x02:
    case 0x1F:
      if (!r.End()) return fail(r.Why());
      m_shared->EndGamesOf(this);
      return true;
    case 0x33: {
      u32 kind = 0, zero = 0;
      std::string name;
      if (!r.U32(&kind) || !r.U32(&zero) || !r.Text(&name, 259) || !r.End()) return fail(r.Why());
      std::string path;
      if (!ServedFile(stateDir, name, &path)) return fail("asks for a file the service does not hold");
      const u64 time = FileTimeOf(path);
      Reply(out, 0x33, Writer().U32(kind).U32(0).U32(static_cast<u32>(time)).U32(static_cast<u32>(time >> 32)).Text(name).b);
      return true;
    }
    case 0x41: {
      u32 ad = 0;
      if (!r.U32(&ad) || !r.End()) return fail(r.Why());
      // The link of the banner now served; another id has none.
      HallAd served;
      const bool known = HallReadAd(stateDir, &served) && served.id == ad;
      Reply(out, 0x41, Writer().U32(ad).Text(known ? served.link : "").b);
      return true;
    }
    case 0x15: {
      u32 platform = 0, product = 0, last = 0, seconds = 0;
      if (!r.U32(&platform) || !r.U32(&product) || !r.U32(&last) || !r.U32(&seconds) || !r.End())
        return fail(r.Why());
      HallAd ad;
      std::string path;
      // Silence is the answer when there is no banner, when the peer already shows this one or
      // when its picture is not among the served files.
      if (!HallReadAd(stateDir, &ad) || ad.id == last || !ServedFile(stateDir, ad.file, &path)) return true;
      const u64 time = FileTimeOf(path);
      Writer w;
      w.U32(ad.id).U32(ad.extension).U32(static_cast<u32>(time)).U32(static_cast<u32>(time >> 32));
      Reply(out, 0x15, w.Text(ad.file).Text(ad.link).b);
      return true;
    }
    case 0x21: {
      u32 platform = 0, product = 0, ad = 0;
      std::string first, second;
      if (!r.U32(&platform) || !r.U32(&product) || !r.U32(&ad) || !r.Text(&first) || !r.Text(&second) || !r.End())
        return fail(r.Why());
      m_shared->Log("peer " + m_peer + ": has advertisement " + std::to_string(ad));
      return true;
    }
    case 0x5D: {
      u32 crashes = 0;
      if (!HallCrashSummaryCount(p, n, &crashes)) return fail("is no crash summary");
      m_shared->Log("peer " + m_peer + ": crash summary of " + std::to_string(crashes) + " distinct crashes");
      return true;
    }
    case 0x16: {  // a banner clicked; the second word says whether its link failed to open
      u32 ad = 0, failed = 0;
      if (!r.U32(&ad) || !r.U32(&failed) || !r.End()) return fail(r.Why());
      m_shared->Log("peer " + m_peer + ": advertisement " + std::to_string(ad) + " clicked, " +
                    (failed ? "failed" : "opened"));
      return true;
    }
    // Reports the service takes without an answer.
    case 0x25:
    case 0x4B:
      return true;
    default:
      return fail("has an unknown id");
  }
}

// ------------------------------------------------------------------ server

namespace {

// One connection of the server loop. The session sits behind a pointer because the shared set
// holds its address while the vector moves its clients around. closing means that no more is read,
// while output may still have to be sent. The socket is not closed by the destructor but by the
// loop.
struct Client {
  int socket = -1;
  std::unique_ptr<HallOnlineSession> session;
  std::vector<u8> output;
  bool closing = false;
};

std::string PeerText(const PlatSockAddrIn& a) {
  char dotted[20];
  PlatSocketFormatDotted(a.address, dotted, sizeof(dotted));
  return std::string(dotted) + ":" + std::to_string(PlatSocketAddressPort(&a));
}

// Sends as much as the socket takes. A full socket is no failure: the rest stays in output, and
// the loop then polls for write as well. False means that the connection is broken.
bool Flush(Client& c) {
  while (!c.output.empty()) {
    const int sent = PlatSocketSendNoWait(c.socket, c.output.data(), static_cast<i32>(c.output.size()));
    if (sent < 0) return PlatGetLastError() == PLAT_WSAEWOULDBLOCK;
    if (sent == 0) break;
    c.output.erase(c.output.begin(), c.output.begin() + sent);
  }
  return true;
}

}  // namespace

HallOnlineServer::~HallOnlineServer() { Stop(); }

// Binds, listens and starts the thread; false with a reason when the address is not loopback or
// the port cannot be had. Port 0 asks for a free one.
bool HallOnlineServer::Start(const HallOnlineOptions& options, std::string* error) {
  m_options = options;
  u32 bind = options.bindAddress;
  if (!bind) PlatSocketParseDotted("127.0.0.1", &bind);
  if ((bind & 0xFF) != 127) return *error = "the online service binds only to 127.0.0.0/8", false;
  PlatSocketStartup();
  m_listener = PlatSocketOpenTcp();
  PlatSockAddrIn address = PlatSocketAddress(bind, options.port);
  PlatSocketSetReuseAddr(m_listener, true);
  // The last call overwrites address with what was really bound, and that is where m_port gets its
  // value when the port asked for was 0.
  if (m_listener < 0 || PlatSocketBind(m_listener, &address) != 0 || PlatSocketListen(m_listener, 16) != 0 ||
      !PlatSocketGetSockName(m_listener, &address)) {
    if (m_listener >= 0) PlatSocketClose(m_listener);
    m_listener = -1;
    PlatSocketCleanup();
    return *error = "cannot listen on port " + std::to_string(options.port), false;
  }
  // The loop accepts until nothing is waiting, so a blocking listener would hang it on the last
  // call.
  PlatSocketSetNonBlocking(m_listener, true);
  m_port = PlatSocketAddressPort(&address);
  m_poller = PlatPollCreate(PLAT_POLL_ENGINE_POLL);
  // Set before the thread starts, or a restart after Stop would end at once.
  m_stop = false;
  m_thread = PlatThreadStart(Loop, this, "HallOnline");
  return true;
}

void HallOnlineServer::Stop() {
  if (!m_thread) return;
  m_stop = true;
  // Wakes the poll, so the thread sees the flag without waiting out its 100 ms.
  PlatPollWake(m_poller);
  // The poller and the listener are used by the thread, so they may go only after the join.
  PlatThreadJoin(m_thread);
  m_thread = nullptr;
  PlatPollDestroy(m_poller);
  m_poller = nullptr;
  PlatSocketClose(m_listener);
  m_listener = -1;
  PlatSocketCleanup();
}

// One turn polls, reads, collects events, sends, drops finished clients and only then accepts new
// ones. The order matters: items[i] belongs to clients[i - 1], so the vector must keep its shape
// until all the results have been used.
void HallOnlineServer::Loop(void* self) {
  HallOnlineServer& s = *static_cast<HallOnlineServer*>(self);
  std::vector<Client> clients;
  static thread_local u8 buffer[8192];
  while (!s.m_stop) {
    PlatPollItem items[PLAT_POLL_MAX_SOCKETS];
    int count = 0;
    items[count++] = PlatPollItem{s.m_listener, PLAT_POLL_READ, 0, 0};
    for (Client& c : clients)
      items[count++] = PlatPollItem{c.socket, PLAT_POLL_READ | (c.output.empty() ? 0u : PLAT_POLL_WRITE), 0, 0};
    bool woken = false;
    // A failed poll returns at once, and the sleep keeps the loop from spinning on it.
    if (PlatPollSockets(s.m_poller, items, count, 100, &woken) < 0) PlatSleep(10);
    if (s.m_stop) break;
    for (int i = 1; i < count; ++i) {
      Client& c = clients[static_cast<size_t>(i - 1)];
      if (c.closing || !(items[i].revents & (PLAT_POLL_READ | PLAT_POLL_ERROR))) continue;
      const int got = PlatSocketRecv(c.socket, buffer, sizeof(buffer));
      if (got < 0 && PlatGetLastError() == PLAT_WSAEWOULDBLOCK) continue;
      // 0 means that the peer has closed and a negative value that the connection failed. Nothing
      // more can be delivered, so the output is dropped and the client goes in this same turn.
      if (got <= 0) {
        c.closing = true;
        c.output.clear();
        continue;
      }
      // The output is kept here, unlike above, so a last reply or a whole download still goes out
      // before the close.
      if (!c.session->Feed(buffer, static_cast<u32>(got), &c.output)) c.closing = true;
    }
    // Runs after all the reads, so an event goes out in this turn no matter where its receiver
    // stands in the list.
    for (Client& c : clients) c.session->TakeLater(&c.output);
    for (Client& c : clients) {
      if (!Flush(c)) {
        c.closing = true;
        c.output.clear();
      } else if (c.output.size() > (256u << 10)) {
        s.m_shared->Log("peer " + c.session->Peer() + ": reads none of its replies, closing");
        c.closing = true;
        c.output.clear();
      }
    }
    // A closing client is closed once what it was sent has gone.
    for (auto it = clients.begin(); it != clients.end();) {
      if (it->closing && it->output.empty()) {
        PlatSocketClose(it->socket);
        // Destroys the session, which leaves its channel. The leave events wait in the other
        // sessions until they are collected in the next turn.
        it = clients.erase(it);
      } else {
        ++it;
      }
    }
    if (items[0].revents & PLAT_POLL_READ) {
      for (;;) {
        PlatSockAddrIn peer{};
        const int socket = PlatSocketAccept(s.m_listener, &peer, true);
        if (socket < 0) break;
        // The listener takes one place in items, so the clients must stay one below
        // PLAT_POLL_MAX_SOCKETS or the array would overflow.
        if (clients.size() >= s.m_options.maxClients || clients.size() + 1 >= PLAT_POLL_MAX_SOCKETS) {
          s.m_shared->Log("peer " + PeerText(peer) + ": the service holds its most clients, closing");
          PlatSocketClose(socket);
          continue;
        }
        // The replies are small frames, and without this they could be held back to be joined with
        // later ones.
        PlatSocketSetNoDelay(socket, true);
        Client c;
        c.socket = socket;
        c.session = std::make_unique<HallOnlineSession>(s.m_shared, PeerText(peer), peer.address);
        clients.push_back(std::move(c));
      }
    }
  }
  clients.clear();
}

// ------------------------------------------------------------------ kit

namespace {

// The hall's terms of use as the front end downloads them: 16-bit text
// after its byte-order mark, paragraphs long enough to wrap and scroll.
std::string TermsOfUse() {
  static const char* const kParagraphs[] = {
      "Terms of use of the local hall",
      "This hall runs on your own computer for you and the friends you invite. By making an account you agree to "
      "play fair, to be kind to the other players and to keep your password to yourself.",
      "Accounts: an account name is seen by every player of the hall. Names that offend, or that pose as the "
      "hall's keepers, may be taken away. An account that is not used for a long time may be removed.",
      "Characters: characters made on a realm of the hall are kept on that realm and expire when they are not "
      "played. Characters of open games are kept on your own computer.",
      "Conduct: do not cheat, do not spoil the games of others and do not use the chat to harass anyone. The "
      "keepers of the hall may close an account that breaks these rules.",
      "Privacy: the hall keeps your account name, a proof of your password (never the password itself), your "
      "e-mail address when you give one, and your characters. Nothing leaves this computer.",
      "Changes: these terms may change. You are shown the new terms when you make your next account.",
  };
  // FF FE is the mark of little-endian UTF-16, so the low byte of each character comes first.
  std::string utf16 = "\xFF\xFE";
  for (const char* p : kParagraphs) {
    // Each character gets a zero high byte, which is right only for ASCII; the paragraphs must not
    // hold anything else.
    for (const char* c = p; *c; ++c) utf16 += std::string{*c, '\0'};
    // The length is given because the text has zeros in it and would otherwise end after the first
    // character. Two line ends leave an empty line between paragraphs.
    utf16 += std::string("\r\0\n\0\r\0\n\0", 8);
  }
  return utf16;
}

}  // namespace

// Puts the drawn banner into ads/, making the folder when needed. A picture already there under
// that name is kept, so it can be replaced by hand.
bool HallOnlineAddBanner(const std::string& stateDir, std::string* error) {
  const std::string ads = AdsDir(stateDir);
  if (::mkdir(ads.c_str(), 0700) != 0 && errno != EEXIST) return *error = "cannot make " + ads, false;
  const std::string path = ads + "/" + HALL_BANNER_FILE;
  if (RegularFile(path)) return true;
  std::ofstream out(path, std::ios::binary);
  out << BannerPicture();
  if (!out) return *error = "cannot write " + path, false;
  return true;
}

bool HallOnlineInit(const std::string& stateDir, u16 port, std::string* error) {
  ::mkdir(stateDir.c_str(), 0700);
  const std::string files = FilesDir(stateDir);
  // The folder may exist already. The result of making the state folder is not looked at above,
  // since without it this call fails and reports.
  if (::mkdir(files.c_str(), 0700) != 0 && errno != EEXIST) return *error = "cannot make " + files, false;
  struct Piece {
    std::string path, text;
  };
  const Piece pieces[] = {
      {stateDir + "/news.txt",
       "0 Welcome to the local hall.\n1700000000 The local hall opens its doors.\n"
       "1700086400 Realm Local now keeps characters between games.\n"},
      {files + "/tos-unicode_USA.txt", TermsOfUse()},
      {files + "/" + GH_GATEWAY_FILE,
       "[Server List Version]\nVER=1001\n[Server Gateways]\n1=127.0.0.1\n[127.0.0.1]\nZONE=0\nENU=Local hall (port " +
           std::to_string(port) + ")\n"},
      {files + "/" + HALL_VERSION_FILE, "Vharune II 1.14\n"},
      // The realm's messages, out of order: the lobby shows them by index.
      {stateDir + "/realm-messages.txt", "2 The local realms keep your characters between games.\n1 Welcome to the local hall.\n"},
  };
  for (const Piece& p : pieces) {
    struct stat st {};
    // A file that exists is left alone, so calling this again keeps what was edited. It also means
    // that the port in the gateway file is the one given when that file was first written.
    if (::stat(p.path.c_str(), &st) == 0) continue;
    std::ofstream out(p.path, std::ios::binary);
    out << p.text;
    if (!out) return *error = "cannot write " + p.path, false;
  }
  return true;
}
