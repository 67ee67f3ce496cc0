// The ignore list's implementation: three tables keyed without regard to case
// (ignored names, filtered words, and the accounts learned in the current
// game), the "ignorelist" file of the settings folder and the switch.
#pragma once

#include <string>
#include <vector>

#include "Tessel/TKHashTable.h"
#include "VqMulti/Chat/ChatIgnoreList.h"

struct StringEntryNode : TKHashObject<HASHKEY_STRI> {};

// Character name -> account with its leading '*'.
struct MappingEntryNode : TKHashObject<HASHKEY_STRI> {
  MappingEntryNode() = default;
  MappingEntryNode(const MappingEntryNode&) = delete;
  MappingEntryNode& operator=(const MappingEntryNode&) = delete;
  ~MappingEntryNode();
  void SetMapped(const char* text);
  char* m_mapped = nullptr;
};

inline constexpr u32 IGNORE_LINE_MAX = 255;
inline constexpr u32 IGNORE_NAME_PART_MAX = 17;
inline constexpr u32 IGNORE_PATH_SIZE = 260;

class IgnoreList final : public ChatIgnoreList {
 public:
  // From the core library's heap; null when it cannot be had.
  static IgnoreList* Create();
  static void Destroy(IgnoreList* list);

  u32 AddIgnore(const char* name) override;
  u32 RemoveIgnore(const char* name) override;
  u32 IsIgnored(const char* name) override;
  u32 AddFilter(const char* word) override;
  u32 RemoveFilter(const char* word) override;
  u32 IsFiltered(const char* text) override;
  u32 LearnAccount(const char* text, u32 size) override;
  u32 LookupAccount(const char* character, char* out, u32 size) override;
  u32 IsPersistent() override;
  void SetPersistent(u32 on) override;
  void ForgetAccounts() override;

  // Views for tests: the tables in their order, and the file's host path.
  std::vector<std::string> Names() const;
  std::vector<std::string> Words() const;
  const char* Path() const { return m_path; }

 private:
  using Table = TKHashTable<StringEntryNode, HASHKEY_STRI>;
  IgnoreList();
  ~IgnoreList() override = default;
  // A key not in the table yet goes in, and its line onto the file.
  void AddOnce(Table* table, const char* key, const std::string& line);
  // 1 when the key was there (then the file is written anew).
  u32 RemoveAndRewrite(Table* table, const char* key);
  void Load();
  void Append(const std::string& line);
  void Rewrite();

  Table m_names;
  Table m_words;
  TKHashTable<MappingEntryNode, HASHKEY_STRI> m_accounts;
  char m_path[IGNORE_PATH_SIZE] = {};
  u32 m_enabled = 1;
};

// The name parts: the character (before the first '*', at most 17
// characters), the account (from the first '*', at most 17) and the form the
// list keeps (the account when there is one).
std::string IgnoreCharacterPart(const char* name);
std::string IgnoreAccountPart(const char* name);
std::string IgnoreStorageForm(const char* name);
