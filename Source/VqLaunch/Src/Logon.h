// Logon: the online service's logon screen, new accounts (their terms of
// use and naming notes), the account options (password change and reset,
// e-mail change) and the e-mail registration the service may ask for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"

inline constexpr u32 LOGON_ACCOUNT_MAX = 16, LOGON_PASSWORD_MAX = 13;
inline constexpr u32 TERMS_WRAP_WIDTH = 540, TERMS_LINE_MAX = 200;
inline constexpr std::size_t TERMS_FILE_MAX = 1u << 20;
inline constexpr u32 LOGON_FREE_SPACE_MIN = 5000;

// Characters an account name may hold.
bool AccountNameCharAllowed(u8 c);
// The log-on button: an account of 1-50 characters, a password of 1-13.
bool LogonInputComplete(std::size_t accountLength, std::size_t passwordLength);
// 0 when a new account's (or a changed password's) texts pass, else the
// string of the first check that failed.
u16 AccountTextsCheck(const char* account, const char* password, const char* confirmation);
bool EmailValid(const char* text);

// The downloaded terms: 16-bit after a byte-order mark (either order), else
// single-byte. False for a 16-bit text of an odd length.
bool TermsDecode(const u8* bytes, std::size_t size, std::u16string* out);
// The width of one character in the wrap's font.
using TermsMeasure = i32 (*)(char16_t c);
// Lines of at most 200 characters whose width stays within `width` where a
// break allows it; line ends and tabs read as spaces, blank lines dropped.
std::vector<std::u16string> TermsWrap(const std::u16string& text, i32 width, TermsMeasure measure);
// A character's width in the current font.
i32 TermsFontWidth(char16_t c);
inline constexpr u32 TERMS_FONT = 4;
// Reads, deletes and decodes the file; false (nothing shown) for a missing,
// short-read, oversized or undecodable file.
bool TermsFileTake(const std::string& path, std::u16string* text);
// The terms file's name for the current language.
std::string TermsFileName();

// The account and password (with its hash and length) into the start
// options; the password edit may be null (nothing stored for it).
void AccountFieldsStore(ControlRecord* account, ControlRecord* password);
// Leaving the online path: the start options' password, its hash and
// length, and the old password are wiped.
void AccountSecretsWipe();

void LogonAccept();
void NewAccountPressed();
void TermsOfUseOpen();
void NewAccountAccept();
void NewAccountConfirm();
void AccountOptionsOpen();
void ChangePasswordOpen();
void ChangePasswordAccept();
void ResetPasswordOpen();
void ResetPasswordAccept();
void ChangeEmailOpen();
void ChangeEmailAccept();

// The rows' actions.
u32 LogonNewAccountAction(ControlRecord* control, MSGPARAMS* message);
u32 LogonOptionsAction(ControlRecord* control, MSGPARAMS* message);
u32 LogonOkAction(ControlRecord* control, MSGPARAMS* message);
u32 LogonBackAction(ControlRecord* control, MSGPARAMS* message);
u32 NewAccountOkAction(ControlRecord* control, MSGPARAMS* message);
u32 NewAccountBackAction(ControlRecord* control, MSGPARAMS* message);
u32 NamingNotesOkAction(ControlRecord* control, MSGPARAMS* message);
u32 NamingNotesCancelAction(ControlRecord* control, MSGPARAMS* message);
u32 TermsAgreeAction(ControlRecord* control, MSGPARAMS* message);
u32 TermsDisagreeAction(ControlRecord* control, MSGPARAMS* message);
u32 TermsUpAction(ControlRecord* control, MSGPARAMS* message);
u32 TermsDownAction(ControlRecord* control, MSGPARAMS* message);
u32 AccountOptionsChangePasswordAction(ControlRecord* control, MSGPARAMS* message);
u32 AccountOptionsResetAction(ControlRecord* control, MSGPARAMS* message);
u32 AccountOptionsEmailAction(ControlRecord* control, MSGPARAMS* message);
u32 AccountOptionsBackAction(ControlRecord* control, MSGPARAMS* message);
u32 ChangePasswordOkAction(ControlRecord* control, MSGPARAMS* message);
u32 ToAccountOptionsAction(ControlRecord* control, MSGPARAMS* message);
u32 ResetPasswordOkAction(ControlRecord* control, MSGPARAMS* message);
u32 ChangeEmailOkAction(ControlRecord* control, MSGPARAMS* message);
u32 EmailOkAction(ControlRecord* control, MSGPARAMS* message);
u32 EmailLaterAction(ControlRecord* control, MSGPARAMS* message);
u32 EmailBackAction(ControlRecord* control, MSGPARAMS* message);
void LogonEditEnter(const char16_t* text);
void ResetPasswordEnter(const char16_t* text);
void ChangeEmailEnter(const char16_t* text);
u32 AccountNameFilter(ControlRecord* box, i32 caret, u8* character);
