// The chat ignore list: the player's persistent list of ignored names and
// filtered words, one object for the whole process.
#pragma once

#include "Platform/PlatTypes.h"

// Every operation answers 1 for yes or success and 0 otherwise. From AddIgnore
// to LearnAccount a missing or empty text, or the list switched off, answers 0.
// A name may be "character*account" or "*account"; an ignored account covers
// every character of it.
class ChatIgnoreList {
 public:
  // 1 when the name is in the list afterwards; a new one is appended to the file.
  virtual u32 AddIgnore(const char* name) = 0;
  // 1 when an entry was removed (the file is rewritten).
  virtual u32 RemoveIgnore(const char* name) = 0;
  virtual u32 IsIgnored(const char* name) = 0;
  virtual u32 AddFilter(const char* word) = 0;
  virtual u32 RemoveFilter(const char* word) = 0;
  // 1 when the text is a filtered word or holds one (case ignored).
  virtual u32 IsFiltered(const char* text) = 0;
  // Learns character -> account from a text "character(account)" of size bytes.
  virtual u32 LearnAccount(const char* text, u32 size) = 0;
  // Copies the account ('*' first) learned for the character, cut to size
  // and always terminated; works with the list switched off too.
  virtual u32 LookupAccount(const char* character, char* out, u32 size) = 0;
  virtual u32 IsPersistent() = 0;
  // Stores the switch and writes "Persistent Ignore" for the current user.
  virtual void SetPersistent(u32 on) = 0;
  // Forgets the accounts learned in this game.
  virtual void ForgetAccounts() = 0;

 protected:
  // The list lives on the core library's heap: ChatFreeIgnoreList ends it.
  virtual ~ChatIgnoreList() = default;
};

// The list, made on first use (null while it cannot be allocated).
ChatIgnoreList* ChatGetIgnoreList();
// Makes the list anew from the file and the registry, replacing any old one.
void ChatCreateIgnoreList();
// Deletes the list (at shut-down).
void ChatFreeIgnoreList();
