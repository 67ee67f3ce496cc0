/*
 * Keeps accounts, characters, profile values and experience in one SQLite database inside the
 * state folder, and answers lookups and changes on them. Open has to succeed first: until then
 * writes fail with "the store is not open", and lookups report nothing found or return empty
 * lists. Each operation prepares its own statement, binds its arguments, steps it and finalizes it
 * on return, so the connection handle is the only state carried between calls. Passwords are never
 * stored; Verifier turns a name and password into a salt and verifier, and only those reach the
 * table.
 */
#include "net/Hall/HallStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>

#include "Platform/PlatFile.h"
#include "Platform/PlatTime.h"
#include "VqGame/GAME/CCmd.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/SRP.h"

namespace {

// A statement that finalizes itself.
class Statement {
 public:
  // If preparing fails, m_s stays null. SQLite answers binds and steps on a null statement with
  // SQLITE_MISUSE, so a caller that compares the step result with SQLITE_DONE or SQLITE_ROW ends
  // up on its failure path even without asking Ok().
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr); }
  // Finalizing null does nothing, so a failed prepare needs no special case. Statements are locals
  // and are gone before Close runs, which matters because sqlite3_close refuses a connection that
  // still has statements.
  ~Statement() { sqlite3_finalize(m_s); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* operator*() const { return m_s; }
  bool Ok() const { return m_s != nullptr; }

 private:
  sqlite3_stmt* m_s = nullptr;
};

// Reads columns by position, so each SELECT that feeds it must list id, name, salt, verifier in
// that order. The row's pointers die with the next step or finalize, hence the copies.
void ReadAccount(sqlite3_stmt* s, HallAccount* out) {
  out->id = static_cast<u32>(sqlite3_column_int64(s, 0));
  out->name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  const void* salt = sqlite3_column_blob(s, 2);
  const void* verifier = sqlite3_column_blob(s, 3);
  // The length is tested before the copy because the target arrays hold exactly 32 bytes; a blob
  // of another size leaves the caller's array as it was.
  if (salt && sqlite3_column_bytes(s, 2) == 32) std::memcpy(out->salt, salt, 32);
  if (verifier && sqlite3_column_bytes(s, 3) == 32) std::memcpy(out->verifier, verifier, 32);
}

}  // namespace

HallStore::~HallStore() { Close(); }

bool HallStore::ValidName(const std::string& name) {
  if (name.size() < 2 || name.size() > HALL_NAME_MAX) return false;
  // The cast matters: a char above 127 can be negative, and isalnum is undefined for negative
  // values other than EOF.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

// Refuses control characters only. A tab (9) or DEL (127) fails, while bytes from 128 up pass, so
// UTF-8 text is accepted and the limit counts bytes, not letters.
bool HallStore::ValidPassword(const std::string& password) {
  if (password.empty() || password.size() > HALL_PASSWORD_MAX) return false;
  for (char c : password)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

bool HallStore::Open(const std::string& stateDir, std::string* error) {
  // Reopening drops the earlier connection first; otherwise its handle would be overwritten and
  // leaked.
  Close();
  if (!PlatIsDirectory(stateDir.c_str()) && !PlatMakeDirs(stateDir.c_str())) {
    *error = "cannot make the folder " + stateDir;
    return false;
  }
  const std::string path = stateDir + "/hall.db";
  // Made owner-only before SQLite writes a byte; its log files take the same mode.
  if (PlatFile* f = PlatFileOpen(path.c_str(), PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE)) {
    // The result is kept so that the file is closed on both paths before the error is reported.
    const bool owner = PlatFileSetOwnerOnly(f);
    PlatFileClose(f);
    if (!owner) {
      *error = "cannot make " + path + " private";
      return false;
    }
  } else {
    *error = "cannot open " + path;
    return false;
  }
  // No SQLITE_OPEN_CREATE is needed because the file exists by now, and SQLite takes an empty file
  // as an empty database. FULLMUTEX serializes calls on the connection, so threads can share the
  // handle.
  if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    *error = std::string("cannot open the database: ") + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
    // A failed open usually still hands back a handle, which must be closed. The error text is
    // read from it first, since closing frees it.
    Close();
    return false;
  }
  // When another connection holds the lock, a statement retries for up to 5000 ms before it fails
  // with SQLITE_BUSY.
  sqlite3_busy_timeout(m_db, 5000);
  // WAL lets readers go on while one writer commits, and FULL syncs the log at each commit, so a
  // committed save survives a power loss. The tables are created only if missing, so an existing
  // database keeps its rows; a changed column list here would not alter a table already made. The
  // first failure stops the chain and leaves its message in *error.
  if (!Exec("PRAGMA journal_mode=WAL", error) || !Exec("PRAGMA synchronous=FULL", error) ||
      !Exec("CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            " salt BLOB NOT NULL, verifier BLOB NOT NULL)",
            error) ||
      !Exec("CREATE TABLE IF NOT EXISTS characters (realm TEXT NOT NULL, account INTEGER NOT NULL,"
            " name TEXT NOT NULL COLLATE NOCASE, image BLOB NOT NULL, PRIMARY KEY (realm, account, name))",
            error) ||
      !Exec("CREATE TABLE IF NOT EXISTS profiles (account INTEGER NOT NULL, key TEXT NOT NULL COLLATE NOCASE,"
            " value TEXT NOT NULL, PRIMARY KEY (account, key))",
            error) ||
      !Exec("CREATE TABLE IF NOT EXISTS experience (realm TEXT NOT NULL, account INTEGER NOT NULL,"
            " name TEXT NOT NULL COLLATE NOCASE, value INTEGER NOT NULL, PRIMARY KEY (realm, account, name))",
            error)) {
    Close();
    return false;
  }
  SrpSetGroup(GH_SRP_GENERATOR, sizeof(GH_SRP_GENERATOR), GH_SRP_MODULUS, sizeof(GH_SRP_MODULUS));
  return true;
}

void HallStore::Close() {
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

// Runs SQL that returns no rows the caller needs. A null error is accepted, which the rollback in
// DeleteAccount relies on.
bool HallStore::Exec(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = std::string("database: ") + (message ? message : "error");
  // SQLite allocated the message, so it is released with sqlite3_free, after the text was copied;
  // null is fine here.
  sqlite3_free(message);
  return false;
}

// Fills salt and verifier, which are both outputs. It does not touch the database, so it can run
// before Open has set the SRP group and checks for that itself.
bool HallStore::Verifier(const std::string& name, const std::string& password, u8 salt[32], u8 verifier[32]) {
  if (!SrpIsReady())
    SrpSetGroup(GH_SRP_GENERATOR, sizeof(GH_SRP_GENERATOR), GH_SRP_MODULUS, sizeof(GH_SRP_MODULUS));
  // Made from the texts the client proves with, so an account made here logs
  // on through the online half.
  char proofName[256], proofSecret[256];
  GhProofText(proofName, sizeof(proofName), name.c_str());
  GhProofText(proofSecret, sizeof(proofSecret), password.c_str());
  const bool made = SrpMakeVerifier(proofName, proofSecret, salt, verifier);
  // Through a volatile pointer the writes must really happen; a plain memset of a buffer that is
  // never read again could be optimized away, leaving the password on the stack.
  volatile char* wipe = proofSecret;
  for (size_t i = 0; i < sizeof(proofSecret); ++i) wipe[i] = 0;
  return made;
}

bool HallStore::AddAccount(const std::string& name, const std::string& password, std::string* error) {
  // The form used throughout for errors: the comma operator assigns the message, then yields false
  // as the return value. It needs a non-null error.
  if (!m_db) return *error = "the store is not open", false;
  if (!ValidName(name)) return *error = "an account name is 2 to 15 letters, digits, '-', '_' or '.'", false;
  if (!ValidPassword(password)) return *error = "a password is 1 to 31 printable characters", false;
  u8 salt[32], verifier[32];
  if (!Verifier(name, password, salt, verifier)) return *error = "the proof's group is not set", false;
  return AddAccountVerifier(name, salt, verifier, error);
}

// Replaces both salt and verifier, so the old password stops matching as soon as the update
// commits.
bool HallStore::SetPassword(const std::string& name, const std::string& password, std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  if (!ValidPassword(password)) return *error = "a password is 1 to 31 printable characters", false;
  HallAccount account;
  if (!FindAccount(name, &account)) return *error = "no account " + name, false;
  u8 salt[32], verifier[32];
  // Uses the name as stored, not as typed. The lookup ignores case, so a call with "BOB" may find
  // "Bob", and the proof is then made from "Bob", as it was when the account was added.
  if (!Verifier(account.name, password, salt, verifier)) return *error = "the proof's group is not set", false;
  Statement s(m_db, "UPDATE accounts SET salt = ?, verifier = ? WHERE id = ?");
  sqlite3_bind_blob(*s, 1, salt, 32, SQLITE_TRANSIENT);
  sqlite3_bind_blob(*s, 2, verifier, 32, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 3, account.id);
  if (sqlite3_step(*s) != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  return true;
}

bool HallStore::DeleteAccount(const std::string& name, std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  HallAccount account;
  if (!FindAccount(name, &account)) return *error = "no account " + name, false;
  // The account and its characters go together.
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  // BEGIN IMMEDIATE has taken the write lock already, so no other connection can change these rows
  // between the two deletes.
  Statement characters(m_db, "DELETE FROM characters WHERE account = ?");
  sqlite3_bind_int64(*characters, 1, account.id);
  Statement s(m_db, "DELETE FROM accounts WHERE id = ?");
  sqlite3_bind_int64(*s, 1, account.id);
  if (sqlite3_step(*characters) != SQLITE_DONE || sqlite3_step(*s) != SQLITE_DONE) {
    *error = std::string("database: ") + sqlite3_errmsg(m_db);
    // The message was saved above, and the null error keeps the rollback from overwriting it.
    Exec("ROLLBACK", nullptr);
    return false;
  }
  return Exec("COMMIT", error);
}

std::vector<std::string> HallStore::ListAccounts() {
  std::vector<std::string> names;
  if (!m_db) return names;
  // NOCASE sorts adam, Bob, carl; plain byte order would put Bob first.
  Statement s(m_db, "SELECT name FROM accounts ORDER BY name COLLATE NOCASE");
  while (s.Ok() && sqlite3_step(*s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(*s, 0)));
  return names;
}

bool HallStore::FindAccount(const std::string& name, HallAccount* out) {
  if (!m_db) return false;
  // The comparison takes the column's NOCASE collation, so "bob" finds "Bob". Only the ASCII
  // letters fold. At most one row can match, as the UNIQUE constraint uses the same collation.
  Statement s(m_db, "SELECT id, name, salt, verifier FROM accounts WHERE name = ?");
  sqlite3_bind_text(*s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (!s.Ok() || sqlite3_step(*s) != SQLITE_ROW) return false;
  ReadAccount(*s, out);
  return true;
}

bool HallStore::FindAccountById(u32 id, HallAccount* out) {
  if (!m_db) return false;
  Statement s(m_db, "SELECT id, name, salt, verifier FROM accounts WHERE id = ?");
  sqlite3_bind_int64(*s, 1, id);
  if (!s.Ok() || sqlite3_step(*s) != SQLITE_ROW) return false;
  ReadAccount(*s, out);
  return true;
}

// SQLite answers a sound database with the single row "ok", otherwise with one row per problem,
// joined here by newlines. An empty result means that the statement gave no row at all.
std::string HallStore::IntegrityCheck() {
  if (!m_db) return "not open";
  Statement s(m_db, "PRAGMA integrity_check");
  std::string result;
  while (s.Ok() && sqlite3_step(*s) == SQLITE_ROW) {
    if (!result.empty()) result += "\n";
    result += reinterpret_cast<const char*>(sqlite3_column_text(*s, 0));
  }
  return result;
}

bool HallStore::ValidCharacterName(const std::string& name) {
  // The length is checked first, so at most 15 characters reach the name check.
  return name.size() < 16 && SrvIsValidCharName(name.c_str(), 16);
}

// Inserts a character or, when realm, account and name already match a row, replaces only its
// image. The name matches without regard to case, the realm exactly: "Local" and "local" are two
// realms.
bool HallStore::SaveCharacter(const std::string& realm, u32 accountId, const std::string& name,
                              const std::vector<u8>& image, std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  if (realm.empty() || realm.size() > 31) return *error = "a realm name is 1 to 31 characters", false;
  if (!ValidCharacterName(name)) return *error = "not a character name: " + name, false;
  if (image.empty() || image.size() > HALL_IMAGE_MAX) return *error = "a save image of 1 byte to 1 MiB", false;
  // A save keeps the name as first stored.
  Statement s(m_db, "INSERT INTO characters (realm, account, name, image) VALUES (?, ?, ?, ?)"
                    " ON CONFLICT (realm, account, name) DO UPDATE SET image = excluded.image");
  sqlite3_bind_text(*s, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 2, accountId);
  sqlite3_bind_text(*s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_blob(*s, 4, image.data(), static_cast<int>(image.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(*s) != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  return true;
}

bool HallStore::LoadCharacter(const std::string& realm, u32 accountId, const std::string& name,
                              std::vector<u8>* image) {
  if (!m_db) return false;
  Statement s(m_db, "SELECT image FROM characters WHERE realm = ? AND account = ? AND name = ?");
  sqlite3_bind_text(*s, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 2, accountId);
  sqlite3_bind_text(*s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  if (!s.Ok() || sqlite3_step(*s) != SQLITE_ROW) return false;
  const u8* bytes = static_cast<const u8*>(sqlite3_column_blob(*s, 0));
  // Copies the bytes out while the statement is alive, replacing what *image held. On a false
  // return *image is left unchanged.
  image->assign(bytes, bytes + sqlite3_column_bytes(*s, 0));
  return true;
}

std::vector<std::string> HallStore::ListCharacters(const std::string& realm, u32 accountId) {
  std::vector<std::string> names;
  if (!m_db) return names;
  Statement s(m_db, "SELECT name FROM characters WHERE realm = ? AND account = ? ORDER BY name COLLATE NOCASE");
  sqlite3_bind_text(*s, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 2, accountId);
  while (s.Ok() && sqlite3_step(*s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(*s, 0)));
  return names;
}

bool HallStore::DeleteCharacter(const std::string& realm, u32 accountId, const std::string& name,
                                std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  Statement s(m_db, "DELETE FROM characters WHERE realm = ? AND account = ? AND name = ?");
  sqlite3_bind_text(*s, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 2, accountId);
  sqlite3_bind_text(*s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(*s) != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  // A DELETE that matches nothing still ends in SQLITE_DONE, so only the change count reveals a
  // missing character. It has to be read before the next DELETE resets it.
  if (sqlite3_changes(m_db) == 0) return *error = "no character " + name, false;
  // A new character of the name starts the ladder afresh.
  Statement e(m_db, "DELETE FROM experience WHERE realm = ? AND account = ? AND name = ?");
  sqlite3_bind_text(*e, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*e, 2, accountId);
  sqlite3_bind_text(*e, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(*e);
  return true;
}

std::vector<HallStore::RealmCharacter> HallStore::ListRealmCharacters(const std::string& realm) {
  std::vector<RealmCharacter> out;
  if (!m_db) return out;
  // The LEFT JOIN keeps characters that have no experience row, and COALESCE gives them 0. Rows
  // come in no promised order, so a caller that ranks them must sort.
  Statement s(m_db, "SELECT c.name, c.image, COALESCE(e.value, 0) FROM characters c LEFT JOIN experience e"
                    " ON e.realm = c.realm AND e.account = c.account AND e.name = c.name WHERE c.realm = ?");
  sqlite3_bind_text(*s, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  while (s.Ok() && sqlite3_step(*s) == SQLITE_ROW) {
    RealmCharacter c;
    c.name = reinterpret_cast<const char*>(sqlite3_column_text(*s, 0));
    const u8* bytes = static_cast<const u8*>(sqlite3_column_blob(*s, 1));
    if (bytes) c.image.assign(bytes, bytes + sqlite3_column_bytes(*s, 1));
    const sqlite3_int64 e = sqlite3_column_int64(*s, 2);
    // A negative value would become a huge number when cast to u64 and would top any ranking, so
    // it counts as 0.
    c.experience = e > 0 ? static_cast<u64>(e) : 0;
    out.push_back(std::move(c));
  }
  return out;
}

bool HallStore::SetExperience(const std::string& realm, u32 accountId, const std::string& name, u64 experience,
                              std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  if (!ValidCharacterName(name)) return *error = "not a character name: " + name, false;
  // One row per character: a second call replaces the value rather than adding to it.
  Statement s(m_db, "INSERT OR REPLACE INTO experience (realm, account, name, value) VALUES (?, ?, ?, ?)");
  sqlite3_bind_text(*s, 1, realm.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 2, accountId);
  sqlite3_bind_text(*s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  // SQLite integers are signed 64-bit, so the top bit is cleared to keep the stored value from
  // turning negative.
  sqlite3_bind_int64(*s, 4, static_cast<sqlite3_int64>(experience & 0x7FFFFFFFFFFFFFFFull));
  if (sqlite3_step(*s) != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  return true;
}

// Stores a salt and verifier that were computed already; AddAccount ends here too. The id is left
// out of the INSERT, so SQLite assigns it.
bool HallStore::AddAccountVerifier(const std::string& name, const u8 salt[32], const u8 verifier[32],
                                   std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  if (!ValidName(name)) return *error = "an account name is 2 to 15 letters, digits, '-', '_' or '.'", false;
  Statement s(m_db, "INSERT INTO accounts (name, salt, verifier) VALUES (?, ?, ?)");
  if (!s.Ok()) return *error = sqlite3_errmsg(m_db), false;
  sqlite3_bind_text(*s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_blob(*s, 2, salt, 32, SQLITE_TRANSIENT);
  sqlite3_bind_blob(*s, 3, verifier, 32, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(*s);
  // The UNIQUE name is what detects duplicates, with no lookup beforehand that another writer
  // could slip past. As it ignores case, adding "BOB" after "Bob" is refused.
  if (rc == SQLITE_CONSTRAINT) return *error = "the account " + name + " exists", false;
  if (rc != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  return true;
}

bool HallStore::SetVerifier(u32 accountId, const u8 salt[32], const u8 verifier[32], std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  Statement s(m_db, "UPDATE accounts SET salt = ?, verifier = ? WHERE id = ?");
  sqlite3_bind_blob(*s, 1, salt, 32, SQLITE_TRANSIENT);
  sqlite3_bind_blob(*s, 2, verifier, 32, SQLITE_TRANSIENT);
  sqlite3_bind_int64(*s, 3, accountId);
  if (sqlite3_step(*s) != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  // Updating an unknown id succeeds with zero rows changed, so the count decides; the
  // parenthesized comma expression sets the message and yields false.
  return sqlite3_changes(m_db) == 1 || (*error = "no such account", false);
}

bool HallStore::SetProfile(u32 accountId, const std::string& key, const std::string& value, std::string* error) {
  if (!m_db) return *error = "the store is not open", false;
  // Keys ignore case, so setting "Age" and then "age" leaves one row with the later value.
  Statement s(m_db, "INSERT OR REPLACE INTO profiles (account, key, value) VALUES (?, ?, ?)");
  sqlite3_bind_int64(*s, 1, accountId);
  sqlite3_bind_text(*s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(*s, 3, value.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(*s) != SQLITE_DONE) return *error = std::string("database: ") + sqlite3_errmsg(m_db), false;
  return true;
}

// False means that no value is stored for the key, or that the query failed; *value is then
// untouched, so a caller may preset a default.
bool HallStore::GetProfile(u32 accountId, const std::string& key, std::string* value) {
  if (!m_db) return false;
  Statement s(m_db, "SELECT value FROM profiles WHERE account = ? AND key = ?");
  sqlite3_bind_int64(*s, 1, accountId);
  sqlite3_bind_text(*s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(*s) != SQLITE_ROW) return false;
  *value = reinterpret_cast<const char*>(sqlite3_column_text(*s, 0));
  return true;
}
