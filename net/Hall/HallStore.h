// The local service's account store: one SQLite database, STATEDIR/hall.db
// (write-ahead log, full syncs, readable by its owner only). An account is a
// name with the salt and verifier of the password proof; the password itself
// is never kept. Every change is one transaction, so a kill leaves the old
// state or the new.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct sqlite3;

inline constexpr u32 HALL_NAME_MAX = 15;      // account names: 2..15 characters
inline constexpr u32 HALL_PASSWORD_MAX = 31;  // the proof's field holds 31
inline constexpr u32 HALL_IMAGE_MAX = 1u << 20;  // one character's save image

struct HallAccount {
  u32 id = 0;
  std::string name;
  u8 salt[32] = {};
  u8 verifier[32] = {};
};

class HallStore {
 public:
  HallStore() = default;
  ~HallStore();
  HallStore(const HallStore&) = delete;
  HallStore& operator=(const HallStore&) = delete;

  // Creates the folder's database when missing; false with a reason.
  bool Open(const std::string& stateDir, std::string* error);
  void Close();

  // Each false with a reason the user can act on.
  bool AddAccount(const std::string& name, const std::string& password, std::string* error);
  bool SetPassword(const std::string& name, const std::string& password, std::string* error);
  bool DeleteAccount(const std::string& name, std::string* error);
  std::vector<std::string> ListAccounts();
  bool FindAccount(const std::string& name, HallAccount* out);
  bool FindAccountById(u32 id, HallAccount* out);
  // Realm characters: server save images of an account in a realm, one row
  // per (realm, account, name); a name follows the game's character-name rule.
  bool SaveCharacter(const std::string& realm, u32 accountId, const std::string& name, const std::vector<u8>& image,
                     std::string* error);
  bool LoadCharacter(const std::string& realm, u32 accountId, const std::string& name, std::vector<u8>* image);
  std::vector<std::string> ListCharacters(const std::string& realm, u32 accountId);
  bool DeleteCharacter(const std::string& realm, u32 accountId, const std::string& name, std::string* error);
  // The ladder's view of a realm: every character's save image with the
  // experience last reported for it (0 when none was).
  struct RealmCharacter {
    std::string name;
    std::vector<u8> image;
    u64 experience = 0;
  };
  std::vector<RealmCharacter> ListRealmCharacters(const std::string& realm);
  bool SetExperience(const std::string& realm, u32 accountId, const std::string& name, u64 experience,
                     std::string* error);

  // The online half: an account made or changed from the salt and verifier a
  // client sent (the password never reaches the service).
  bool AddAccountVerifier(const std::string& name, const u8 salt[32], const u8 verifier[32], std::string* error);
  bool SetVerifier(u32 accountId, const u8 salt[32], const u8 verifier[32], std::string* error);
  // Profile values and the e-mail address, per account and key.
  bool SetProfile(u32 accountId, const std::string& key, const std::string& value, std::string* error);
  bool GetProfile(u32 accountId, const std::string& key, std::string* value);

  // "ok" when the database checks whole.
  std::string IntegrityCheck();

  // Whether a text can be an account name or a password.
  static bool ValidName(const std::string& name);
  static bool ValidPassword(const std::string& password);
  static bool ValidCharacterName(const std::string& name);

 private:
  bool Exec(const char* sql, std::string* error);
  bool Verifier(const std::string& name, const std::string& password, u8 salt[32], u8 verifier[32]);
  sqlite3* m_db = nullptr;
};
