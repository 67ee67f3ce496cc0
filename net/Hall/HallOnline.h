// The local service's online half: the message connection (selector 0x01)
// with accounts, chat, open games, realm logon, news, profiles and the
// version check, and file downloads (selector 0x02) from STATEDIR/files, on
// one port. A session is one client's state fed raw bytes, so the server
// loop, the tests and the fuzzer drive it alike. Every malformed or unknown
// message, bad UTF-8 or overlong text is dropped with a line naming the
// peer; the tenth closes the connection.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "net/Gh/SRP.h"
#include "net/Hall/HallStore.h"

struct PlatPoller;
struct PlatThread;
class HallOnlineSession;

inline constexpr u32 HALL_ONLINE_STRIKES = 10;
inline constexpr u32 HALL_ONLINE_TEXT_MAX = 255;
inline constexpr u32 HALL_CHAT_LINE_MAX = 510;
inline constexpr char HALL_VERSION_FILE[] = "version-VqCL.txt";
// STATEDIR's advertisement: lines "ID EXTENSION FILE LINK", the first good one
// served; FILE is one of the served files.
inline constexpr char HALL_AD_FILE[] = "ad.txt";
// Without such a line the first STATEDIR/ads/*.pcx by name is the banner.
inline constexpr char HALL_ADS_DIR[] = "ads", HALL_BANNER_FILE[] = "banner.pcx", HALL_BANNER_LINK[] = "local";
inline constexpr u32 HALL_BANNER_AD_ID = 1;
inline constexpr u32 HALL_CRASH_SUMMARY_MAX = 1500;

struct HallAd {
  u32 id = 0, extension = 0;
  std::string file, link;
};
// False when STATEDIR has no advertisement line that reads.
bool HallReadAd(const std::string& stateDir, HallAd* out);
// A client's crash summary {count, per crash u16 repeats, three u32, u8 n, n
// u32}: false unless it ends exactly at its last entry within 1500 bytes.
bool HallCrashSummaryCount(const u8* p, u32 n, u32* count);

struct HallOpenGame {
  std::string name, password, description;
  u32 type = 0;
  u32 address = 0;  // network order
  u16 port = 0;
  HallOnlineSession* creator = nullptr;
};

// An account the test API holds in the old form (the digest of its
// lower-cased password), in memory only.
struct HallLegacyAccount {
  u8 digest[20];
};

// What every session of one service shares.
struct HallOnlineShared {
  HallStore* store = nullptr;
  u8 secret[32] = {};
  std::string stateDir;
  std::vector<std::string> realms = {"Local"};
  std::string realmPassword = "lanterns";
  u32 realmAddress = 0;  // network order; 127.0.0.1 when 0
  u16 realmPort = 6113;
  u32 versionCode = 0;
  std::string versionFile;  // the text of the version reply
  std::function<void(const std::string&)> log;
  std::function<u32()> now;  // Unix seconds; the wall clock when unset
  std::set<HallOnlineSession*> sessions;
  std::map<std::string, HallLegacyAccount> legacy;  // by name folded to lower case
  std::vector<HallOpenGame> games;

  void Log(const std::string& line) const;
  // Test API: an account of the old form, never written anywhere.
  void AddLegacyAccount(const std::string& name, const std::string& password);
  HallOnlineSession* FindByAccount(const std::string& account) const;
  std::vector<HallOnlineSession*> InChannel(const std::string& channel) const;
  void EndGamesOf(const HallOnlineSession* creator);
};

class HallOnlineSession {
 public:
  HallOnlineSession(HallOnlineShared* shared, std::string peer, u32 peerAddress = 0);
  ~HallOnlineSession();
  HallOnlineSession(const HallOnlineSession&) = delete;
  HallOnlineSession& operator=(const HallOnlineSession&) = delete;

  // Takes bytes from the client; replies go to *out. False once the
  // connection must close (the reason was logged) or a download was sent.
  bool Feed(const u8* bytes, u32 length, std::vector<u8>* out);
  // What other sessions sent this one (chat), taken once.
  void TakeLater(std::vector<u8>* out);
  const std::string& Peer() const { return m_peer; }
  const std::string& Account() const { return m_account; }
  const std::string& Channel() const { return m_channel; }
  // The name chat events give this user.
  std::string ChatName() const { return "*" + m_account; }
  u32 Strikes() const { return m_strikes; }
  // A chat event for this session.
  void Event(u32 id, const std::string& name, const std::string& text, u32 flags = 0);
  bool Squelches(const std::string& account) const;

 private:
  bool Frame(u8 id, const u8* payload, u32 length, std::vector<u8>* out);
  bool Strike(u8 id, u32 length, const std::string& why);
  void Reply(std::vector<u8>* out, u8 id, const std::vector<u8>& payload);
  bool Download(std::vector<u8>* out);
  // Each false when the message was malformed (why in *why).
  bool Accounts(u8 id, const u8* p, u32 n, std::vector<u8>* out, std::string* why);
  bool Chat(u8 id, const u8* p, u32 n, std::vector<u8>* out, std::string* why);
  bool Other(u8 id, const u8* p, u32 n, std::vector<u8>* out, std::string* why);
  void Command(const std::string& line);
  void Join(const std::string& channel);
  void LeaveChannel();
  void WipeProof();

  HallOnlineShared* m_shared;
  std::string m_peer;
  u32 m_peerAddress;
  std::vector<u8> m_held;
  u8 m_selector = 0;
  bool m_closing = false;
  u32 m_strikes = 0;
  u32 m_serverToken = 0;
  u32 m_upgradeToken = 0;
  // A proof under way: 0x53 (logon) or 0x55 (change), 0 for none.
  u8 m_proofFor = 0;
  SrpServerRecord m_proof{};
  u32 m_proofAccount = 0;
  std::string m_pendingName;  // the account a logon or change named
  std::string m_account;      // logged on
  u32 m_accountId = 0;
  std::string m_channel;
  bool m_inChat = false;
  std::set<std::string> m_squelched;  // account names folded to lower case
  std::vector<u8> m_later;
};

struct HallOnlineOptions {
  u32 bindAddress = 0;  // network order; 127.0.0.1 when 0
  u16 port = 0;         // 0: a free port
  u32 maxClients = 64;
};

// The listening loop over the sessions, in a thread of its own.
class HallOnlineServer {
 public:
  explicit HallOnlineServer(HallOnlineShared* shared) : m_shared(shared) {}
  ~HallOnlineServer();
  HallOnlineServer(const HallOnlineServer&) = delete;
  HallOnlineServer& operator=(const HallOnlineServer&) = delete;
  bool Start(const HallOnlineOptions& options, std::string* error);
  u16 Port() const { return m_port; }
  void Stop();

 private:
  static void Loop(void* self);
  HallOnlineShared* m_shared;
  HallOnlineOptions m_options;
  int m_listener = -1;
  u16 m_port = 0;
  PlatPoller* m_poller = nullptr;
  PlatThread* m_thread = nullptr;
  std::atomic<bool> m_stop{false};
};

// Writes news.txt (a message of the day and two items) and files/ (the terms
// text, the gateway list at version 1001, the version file) under stateDir,
// keeping what is there; false with a reason.
bool HallOnlineInit(const std::string& stateDir, u16 port, std::string* error);
// One banner picture, STATEDIR/ads/banner.pcx (kept when present).
bool HallOnlineAddBanner(const std::string& stateDir, std::string* error);
