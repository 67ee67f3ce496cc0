// Logon: the account screens. Every account request goes through
// ServiceLogon, which shows the service's errors; the screens collect the
// texts, check them and keep secrets out of logs, settings and notices.
#include "VqLaunch/Src/Logon.h"

#include <cstdio>
#include <cstring>
#include <string.h>

#include "Corbel/Src/Checksum.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/Service.h"
#include "VqLaunch/Src/ServiceProgress.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhDownload.h"

namespace {

// Builds the account screens and carries out what their buttons and Enter ask for. An opener
// resets the shared gScreen, adds its controls and records the edits, the OK button and the
// handlers. The matching accept function reads those edits, stores the account and password in the
// start options, and calls ServiceLogon or the online client. Each screen therefore depends on
// gScreen still describing the controls in view. Text that must outlive a screen travels through
// the start options, from which the next screen fills its account field.
constexpr const char* kProductKey = "Vharune II";
constexpr const char* kLastAccount = "Last Gatherhall";
constexpr u16 kNotLoggedOn = 5347, kLowDisk = 5149;
constexpr u32 kAccountLogonMax = 50, kOldPasswordSize = 256;

// The edits of the screen of the moment and what Enter in them does.
struct Screen {
  // Slots follow the Tab order of the screen and unused ones stay null. Which text a slot holds
  // depends on the screen: slot 1 is the password at logon but the old password on the
  // change-password screen.
  ControlRecord* edit[4] = {};
  ControlRecord* ok = nullptr;
  ControlRecord* terms = nullptr;
  MenuAction enter = nullptr;
  // Run on each edit change to enable or disable OK. It stays null on the new-account and
  // change-password screens, whose texts are checked only when accepted.
  void (*validate)() = nullptr;
};
Screen gScreen;
char gOldPassword[kOldPasswordSize];
// Done ends the wait of the e-mail registration screen. Escaped is set together with done, and
// only when the player left by the back button.
bool gEmailDone = false, gEmailEscaped = false;

const GhClientInterface* Client() { return LaunchGetOnlineClient(); }
// No client, or a client without the isConnected call, counts as not logged on. A true result
// therefore also means that Client() is not null.
bool LoggedOn() {
  const GhClientInterface* c = Client();
  return c && c->isConnected && c->isConnected();
}

// The edit's text as single-byte text (what the service takes).
std::string Narrow(ControlRecord* edit) {
  if (!edit) return "";
  char out[VqWIN_EDIT_TEXT_MAX + 1] = {};
  // The size passed is one less than the buffer, which keeps the last byte of the zeroed array as
  // the terminator.
  Unicode::toUtf(out, VqWinEditBoxGetText(edit), sizeof(out) - 1);
  return out;
}
// Counts UTF-16 units, not the bytes Narrow produces. The two agree for ASCII text but can differ
// for a password with other characters.
std::size_t Length(ControlRecord* edit) {
  return edit ? std::char_traits<char16_t>::length(VqWinEditBoxGetText(edit)) : 0;
}
void Wipe(std::string& s) {
  // explicit_bzero is used because an ordinary memset of memory about to be discarded may be
  // optimised away. It must run before clear(), while size() still covers the secret.
  if (!s.empty()) explicit_bzero(s.data(), s.size());
  s.clear();
}

// Only the number of the text reaches the log. The action passed as then is where the player goes
// on from the notice, for example back to a rebuilt form.
void Notice(u16 text, MenuAction then) {
  LogPrintf("Launcher: notice %u", text);
  MenuNoticeOpen(StringTableGetString(text), then, 1);
}
void NotLoggedOnNotice() { Notice(kNotLoggedOn, MainMenuOpen); }
// Unlike Notice, this passes no screen to go on to, only MenuClearPopup, so the form and its typed
// texts can be kept for correction.
void Box(u16 text) {
  LogPrintf("Launcher: notice %u", text);
  MenuMessageBox(nullptr, StringTableGetString(text), 5102, 0, MenuClearPopup, nullptr, 1, 0);
}

void Changed(void*) {
  // The null check matters while a screen is being built: filling an edit can report a change
  // before the validator and the OK button are set.
  if (gScreen.validate) gScreen.validate();
}

// An edit of the row with its capacity, filter, the screen's Enter and
// change check; chained for Tab after the previous one.
ControlRecord* Edit(u32 row, u32 slot, u32 most, bool accountFilter) {
  ControlRecord* e = MenuAddControl(row);
  // The capacity is one more than most, so callers that pass VqWIN_EDIT_TEXT_MAX - 1 end up
  // exactly at VqWIN_EDIT_TEXT_MAX.
  VqWinEditBoxSetCapacity(e, static_cast<i32>(most + 1));
  if (accountFilter) VqWinEditBoxSetFilter(e, AccountNameFilter);
  VqWinEditBoxSetChangeCallback(e, Changed);
  gScreen.edit[slot] = e;
  if (slot) VqWinEditBoxLinkTab(gScreen.edit[slot - 1], e);
  return e;
}
// Closes the Tab chain back to the first edit.
void CloseChain(u32 last) { VqWinEditBoxLinkTab(gScreen.edit[last], gScreen.edit[0]); }

void Label(u32 row, u16 text) { VqWinTextBoxAddLine(MenuAddControl(row), StringTableGetString(text), 0, 0, 0); }
void TextRow(u32 row, u16 text) { MenuTextBoxAddText(MenuAddControl(row), StringTableGetString(text)); }

void Begin(const char* name) {
  LaunchLogScreen(name);
  MenuTitleBackground();
  // Drops the pointers and handlers of the previous screen before new controls are added, so that
  // a change or Enter can't act on edits that are no longer shown.
  gScreen = Screen{};
}

void SetAccountText(ControlRecord* edit, const char* text) {
  char16_t wide[LOGON_ACCOUNT_MAX + 1] = {};
  // The limit leaves the last unit of the zeroed buffer as the terminator. An account longer than
  // LOGON_ACCOUNT_MAX, such as one read from the registry, is cut to fit.
  Unicode::utf8ToUnicode(wide, text, LOGON_ACCOUNT_MAX);
  VqWinEditBoxSetText(edit, wide);
}

void RememberAccount(const char* account) { KRegSaveString(kProductKey, kLastAccount, 0, account); }

std::string StoredAccount() {
  StartOptions* o = LaunchGetOptions();
  if (!o) return "";
  // The length is bounded by the field size, so a field filled to its last byte without a
  // terminator is not read past its end.
  return std::string(launchfields::Account(o), strnlen(launchfields::Account(o), launchfields::kTextSize));
}

// After an account logged on or was made: the character screens.
void AfterLogon() {
  // The name comes from the start options rather than the edit, so it is the one ServiceLogon was
  // given. It becomes the prefilled account of the next logon screen.
  RememberAccount(StoredAccount().c_str());
  // Realm play opens character selection directly, since its characters are not local saves. The
  // other paths let LaunchCharacterScreensOpen choose between selection and creation.
  if (LaunchGetPlayPath() == LAUNCH_PLAY_REALM) {
    VqSoundUiFadeAll();
    MenuClearScreen();
    CharacterSelectOpen();
  } else {
    LaunchCharacterScreensOpen();
  }
}

// ---- the logon screen -------------------------------------------------------------------------

void LogonValidate() {
  VqWinSetControlEnabled(gScreen.ok, LogonInputComplete(Length(gScreen.edit[0]), Length(gScreen.edit[1])) ? 1 : 0);
}

// Needs a connection that LogonScreenOpen has already checked or made; it does not test for one
// itself.
void LogonBuild() {
  Begin("logon");
  const bool classic = !SysIsExpansionInstalled();
  MenuAddControl(21);
  MenuAddControl(22);
  Label(26, 5224);
  Label(27, 5225);
  if (classic) {
    Label(31, 5204);
    TextRow(32, 5205);
  }
  ControlRecord* account = Edit(34, 0, LOGON_ACCOUNT_MAX, true);
  ControlRecord* password = Edit(35, 1, LOGON_PASSWORD_MAX, false);
  CloseChain(1);
  MenuAddControl(36);
  MenuAddControl(37);
  gScreen.ok = MenuAddControl(38);
  VqWinSetEscapeButton(MenuAddControl(39));
  gScreen.enter = LogonAccept;
  gScreen.validate = LogonValidate;
  // Starts zeroed, so the account edit is simply empty when no account was remembered.
  char last[1025] = {};
  KRegLoadString(kProductKey, kLastAccount, 0, last, sizeof(last));
  SetAccountText(account, last);
  // With a remembered account only the password is left to type, so the focus goes there.
  VqWinSetFocus(Length(account) ? password : account);
  // Sets the first state of OK by hand: the password edit starts empty, so OK is disabled until
  // something is typed in it.
  LogonValidate();
  if (VqSoundGetOptionsMusic()) VqSoundSetMenuMusic(1);
}

// ---- new accounts -------------------------------------------------------------------------------

bool TermsDownloadDone() { return DownloadWaitStep() || LaunchQuitting(); }

// ---- account options ----------------------------------------------------------------------------

bool CheckLoggedOn() {
  if (LoggedOn()) return true;
  NotLoggedOnNotice();
  return false;
}

void ResetValidate() {
  VqWinSetControlEnabled(gScreen.ok, Length(gScreen.edit[0]) && EmailValid(Narrow(gScreen.edit[1]).c_str()) ? 1 : 0);
}
void ChangeEmailValidate() {
  // Asks for three characters in the account here, while AccountTextsCheck accepts two. Whether
  // the addresses match is left to ChangeEmailAccept, so OK can be enabled with two different new
  // addresses.
  bool ok = Length(gScreen.edit[0]) >= 3;
  for (u32 k = 1; k < 4; ++k) ok = ok && EmailValid(Narrow(gScreen.edit[k]).c_str());
  VqWinSetControlEnabled(gScreen.ok, ok ? 1 : 0);
}
void EmailValidate() {
  // One filled field is enough to enable OK. A missing or different repetition is reported by
  // EmailOkAction when OK is pressed.
  VqWinSetControlEnabled(gScreen.ok, Length(gScreen.edit[0]) || Length(gScreen.edit[1]) ? 1 : 0);
}

void EmailSend(const char* address) {
  const GhClientInterface* c = Client();
  if (c && c->setEmail) c->setEmail(address);
  // Set even when the client has no setEmail call, so that the registration wait ends in every
  // case.
  gEmailDone = true;
}
void EmailLaterConfirmed() {
  MenuClearPopup();
  // An empty address is sent when the player puts registration off; EmailSend also marks the
  // screen as done.
  EmailSend("");
}

// The account field into a fresh screen, from the start options.
void PrefillAccount(ControlRecord* edit) { SetAccountText(edit, StoredAccount().c_str()); }

}  // namespace

// ---- checks ------------------------------------------------------------------------------------

bool AccountNameCharAllowed(u8 c) {
  // Refuses control characters, space, DEL and all bytes from 128 up, so a filtered account is
  // plain ASCII with one byte per character.
  if (c <= ' ' || c >= 127) return false;
  return !std::strchr("\"#%*,/<>?\\", c);
}

bool LogonInputComplete(std::size_t accountLength, std::size_t passwordLength) {
  // The account may have 1 to 50 characters here, wider than the 2 to 15 of AccountTextsCheck,
  // which applies to new accounts and password changes.
  return accountLength >= 1 && accountLength <= kAccountLogonMax && passwordLength >= 1 &&
         passwordLength <= LOGON_PASSWORD_MAX;
}

// Returns the string number of the first failed rule, or 0 when all hold. Lengths are in bytes of
// the narrowed text.
u16 AccountTextsCheck(const char* account, const char* password, const char* confirmation) {
  const std::size_t a = std::strlen(account), p = std::strlen(password);
  if (a < 2) return 5216;
  if (a > 15) return 5217;
  // Compared without regard to case, and before the password's length. So "a" with "b" gives 5218,
  // while "a" with "a" gets past this line and gives 5219.
  if (strcasecmp(password, confirmation) != 0) return 5218;
  if (p < 2) return 5219;
  if (p > 20) return 5220;
  return 0;
}

bool EmailValid(const char* text) {
  const char* at = std::strchr(text, '@');
  if (!at || at == text) return false;
  const char* dot = std::strchr(at + 1, '.');
  return dot && dot != at + 1 && dot[1] != 0;
}

// ---- the terms text ----------------------------------------------------------------------------

bool TermsDecode(const u8* bytes, std::size_t size, std::u16string* out) {
  out->clear();
  const bool little = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (little || big) {
    // UTF-16 needs whole pairs: FF FE 41 00 gives "A", while FF FE 41 is refused and leaves the
    // text empty.
    if (size % 2) return false;
    out->reserve((size - 2) / 2);
    for (std::size_t k = 2; k < size; k += 2)
      out->push_back(static_cast<char16_t>(little ? bytes[k] | (bytes[k + 1] << 8) : (bytes[k] << 8) | bytes[k + 1]));
    return true;
  }
  out->reserve(size);
  for (std::size_t k = 0; k < size; ++k) {
    out->push_back(static_cast<char16_t>(bytes[k]));
  }
  return true;
}

// Fills one line at a time, ending it at a line end, at the last break position once the width is
// exceeded, or at TERMS_LINE_MAX characters. Every pass consumes at least one character, so the
// loop ends.
std::vector<std::u16string> TermsWrap(const std::u16string& text, i32 width, TermsMeasure measure) {
  std::vector<std::u16string> lines;
  const std::size_t n = text.size();
  char16_t line[TERMS_LINE_MAX + 1];
  std::size_t at = 0;
  while (at < n) {
    const std::size_t start = at;
    u32 len = 0;
    i32 pixels = 0;
    while (at < n && len < TERMS_LINE_MAX) {
      char16_t c = text[at++];
      const bool ends = c == u'\r' || c == u'\n';
      if (ends || c == u'\t') c = u' ';
      line[len++] = c;
      // Terminated after each character because isLineBreak is handed the unfinished line as a
      // string.
      line[len] = 0;
      if (ends) break;
      pixels += measure(c);
      if (pixels <= width) continue;
      // Searches backwards from the character that went over the width. If there is no break
      // position, the line keeps growing past the width, and the search is repeated with each
      // further character.
      u32 cut = len - 1;
      while (cut > 0 && !Unicode::isLineBreak(line, cut)) --cut;
      if (cut > 0) {
        len = cut;
        // Characters from the break on are read again for the next line. With start 40 and cut 5,
        // this line keeps five characters and the next begins at 45.
        at = start + cut;
        break;
      }
    }
    // Removes the space that stands for the line end. For CR LF, the CR ends the line and the LF
    // makes a line that is empty after this step, so the blank check drops it, as it does empty
    // lines in the text.
    if (len && line[len - 1] == u' ') --len;
    bool blank = true;
    for (u32 k = 0; k < len && blank; ++k) blank = line[k] == u' ';
    if (!blank) lines.emplace_back(line, len);
  }
  return lines;
}

// Measures in the current font, so the caller must select the font of the text box before
// wrapping.
i32 TermsFontWidth(char16_t c) {
  const char16_t one[2] = {c, 0};
  return VqWinGetTextWidthN(one, 1);
}

// Reads the downloaded file and deletes it once it has been opened, whether or not the read
// succeeds, so a later visit can't pick up an old copy. Files over TERMS_FILE_MAX bytes are
// refused before memory is reserved.
bool TermsFileTake(const std::string& path, std::u16string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<u8> bytes;
  bool whole = std::fseek(f, 0, SEEK_END) == 0;
  const long size = whole ? std::ftell(f) : -1;
  whole = whole && size >= 0 && static_cast<std::size_t>(size) <= TERMS_FILE_MAX && std::fseek(f, 0, SEEK_SET) == 0;
  if (whole) {
    bytes.resize(static_cast<std::size_t>(size));
    whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  std::remove(path.c_str());
  if (!whole) {
    LogPrintf("Launcher: the terms file could not be read whole (%ld bytes)", size);
    return false;
  }
  text->clear();
  // Two bytes or fewer hold at most a byte order mark. This counts as success with an empty text.
  if (bytes.size() <= 2) return true;
  if (!TermsDecode(bytes.data(), bytes.size(), text)) {
    LogPrintf("Launcher: the terms file does not decode");
    return false;
  }
  return true;
}

std::string TermsFileName() {
  char language[16] = {};
  StringTableGetLanguageCode(language, 2);
  char name[129];
  std::snprintf(name, sizeof(name), "tos-unicode_%s.txt", language);
  return name;
}

// ---- the fields --------------------------------------------------------------------------------

void AccountFieldsStore(ControlRecord* account, ControlRecord* password) {
  StartOptions* o = LaunchGetOptions();
  if (!o) return;
  std::string a = Narrow(account);
  std::snprintf(launchfields::Account(o), launchfields::kTextSize, "%s", a.c_str());
  if (!password) return;
  std::string p = Narrow(password);
  char* field = launchfields::AccountPassword(o);
  // Clears the whole field first, so the end of a longer earlier password doesn't remain behind a
  // shorter new one.
  explicit_bzero(field, launchfields::kTextSize);
  std::snprintf(field, launchfields::kTextSize, "%s", p.c_str());
  // Hash and length are taken from the text as typed, not from the field, which holds at most 23
  // bytes and a terminator.
  launchfields::SetPasswordHash(o, HashBytes(p.data(), static_cast<u32>(p.size())));
  launchfields::SetPasswordLength(o, static_cast<u32>(p.size()));
  Wipe(p);
}

// Clears both passwords with the hash and length, but keeps the account name, which screens still
// use as a prefill.
void AccountSecretsWipe() {
  explicit_bzero(gOldPassword, sizeof(gOldPassword));
  if (StartOptions* o = LaunchGetOptions()) {
    explicit_bzero(launchfields::AccountPassword(o), launchfields::kTextSize);
    launchfields::SetPasswordHash(o, 0);
    launchfields::SetPasswordLength(o, 0);
  }
}

// Points into the module's own buffer. ChangePasswordAccept fills it before ServiceLogon and
// clears it right after, so it has to be read during that call.
const char* AccountOldPassword() { return gOldPassword; }

// ---- the screens -------------------------------------------------------------------------------

void LogonScreenOpen() {
  LaunchLogScreen("logon");
  // An existing connection is reused unless the service asks for a new one; otherwise it is
  // dropped and made again below.
  if (LoggedOn() && !ServiceShouldReconnect()) {
    LogonBuild();
    return;
  }
  if (LoggedOn()) ServiceDisconnect();
  // The main menu is opened before connecting, so a failed or cancelled connection leaves the
  // player there.
  MainMenuOpen();
  if (ServiceConnect()) LogonBuild();
}

void LogonAccept() {
  // Enter in an edit arrives here without going through the button, so the disabled state has to
  // be tested again.
  if (!gScreen.ok || !VqWinIsControlEnabled(gScreen.ok)) return;
  AccountFieldsStore(gScreen.edit[0], gScreen.edit[1]);
  // The last two arguments choose the request: 0, 0 logs on, 1, 0 makes the account and 0, 1
  // changes the password.
  if (ServiceLogon(LaunchGetOptions(), 0, 0)) AfterLogon();
}

void NewAccountPressed() {
  // Saved before the logon edits go away, so that NewAccountOpen can prefill the account and
  // password.
  AccountFieldsStore(gScreen.edit[0], gScreen.edit[1]);
  if (SysGetSaveDiskFreeSpace() < LOGON_FREE_SPACE_MIN) {
    Notice(kLowDisk, [] {
      VqSoundUiFadeAll();
      MenuClearScreen();
      CharacterSelectOpen();
    });
    return;
  }
  TermsOfUseOpen();
}

void TermsOfUseOpen() {
  LaunchLogScreen("terms");
  // Clears the mark of an earlier abandoned download, which would otherwise be taken for this one
  // at the check after the wait.
  DownloadAbandonedClear();
  MenuDownloadWaitOpen();
  const std::string name = TermsFileName();
  const GhClientInterface* c = Client();
  // The name as a one-entry list: the client writes it to its downloads folder.
  std::string list = name;
  // The list is made of zero-terminated names and closed by an empty one. An 18-character name is
  // therefore sent as 20 bytes.
  list.push_back(0);
  list.push_back(0);
  if (c && c->downloadPatches) c->downloadPatches(list.data(), static_cast<u32>(list.size()));
  LaunchWait(TermsDownloadDone);
  // A wait the player gave up ends without a notice and only takes its popup away.
  if (DownloadAbandoned()) {
    MenuClearPopup();
    return;
  }
  std::u16string text;
  const std::string folder = GhDownloadFolder();
  // A lost connection, no download folder and an unreadable file all lead to the same notice, so
  // the terms are not skipped when they can't be shown.
  if (!LoggedOn() || folder.empty() || !TermsFileTake(folder + "/" + name, &text)) {
    MenuClearPopup();
    MenuTitleBackground();
    NotLoggedOnNotice();
    return;
  }
  MenuClearPopup();
  MenuTitleBackground();
  // Begin is not used here because the screen was logged before the download; the old logon edits
  // still have to be forgotten.
  gScreen = Screen{};
  MenuAddControl(77);
  gScreen.terms = MenuAddControl(78);
  // TermsFontWidth measures with the selected font, so it is set for the wrapping and then put
  // back.
  const FontId before = VqWinSetFont(TERMS_FONT);
  const std::vector<std::u16string> lines = TermsWrap(text, TERMS_WRAP_WIDTH, TermsFontWidth);
  VqWinSetFont(before);
  for (const std::u16string& l : lines) VqWinTextBoxAddLine(gScreen.terms, l.c_str(), 0, 0, 0);
  VqWinTextBoxScrollTo(gScreen.terms, 0);
  MenuAddControl(79);
  MenuAddControl(80);
  Label(81, 5180);
  MenuAddControl(82);
  MenuAddControl(83);
}

void NewAccountOpen() {
  Begin("new-account");
  MenuAddControl(21);
  MenuAddControl(22);
  MenuAddControl(23);
  Label(26, 5224);
  Label(27, 5225);
  Label(28, 10834);
  if (!SysIsExpansionInstalled()) {
    Label(31, 5222);
    TextRow(32, 5223);
  }
  ControlRecord* account = Edit(84, 0, LOGON_ACCOUNT_MAX, true);
  ControlRecord* password = Edit(85, 1, LOGON_PASSWORD_MAX, false);
  ControlRecord* confirm = Edit(86, 2, LOGON_PASSWORD_MAX, false);
  CloseChain(2);
  gScreen.ok = MenuAddControl(87);
  VqWinSetEscapeButton(MenuAddControl(88));
  gScreen.enter = NewAccountAccept;
  if (StartOptions* o = LaunchGetOptions()) {
    SetAccountText(account, StoredAccount().c_str());
    char16_t wide[launchfields::kTextSize + 1] = {};
    char secret[launchfields::kTextSize + 1] = {};
    // The stored field may fill all its bytes, so it is copied into a zeroed buffer one byte
    // longer to be sure of a terminator.
    std::memcpy(secret, launchfields::AccountPassword(o), launchfields::kTextSize);
    Unicode::utf8ToUnicode(wide, secret, LOGON_PASSWORD_MAX);
    VqWinEditBoxSetText(password, wide);
    // Both copies of the password are erased as soon as the edit has its text.
    explicit_bzero(secret, sizeof(secret));
    explicit_bzero(wide, sizeof(wide));
  }
  // Focus goes to the first empty field. Returning from a failed check usually means the
  // confirmation, which is never stored.
  VqWinSetFocus(!Length(account) ? account : !Length(password) ? password : confirm);
}

void NewAccountAccept() {
  // Stored before the check because a failed check rebuilds the screen, and the rebuilt edits are
  // filled from the start options.
  AccountFieldsStore(gScreen.edit[0], gScreen.edit[1]);
  std::string a = Narrow(gScreen.edit[0]), p = Narrow(gScreen.edit[1]), c = Narrow(gScreen.edit[2]);
  const u16 failed = AccountTextsCheck(a.c_str(), p.c_str(), c.c_str());
  Wipe(p);
  Wipe(c);
  if (failed) {
    Notice(failed, NewAccountOpen);
    return;
  }
  // The naming notes: a popup whose OK makes the account.
  MenuClearPopup();
  MenuAddPopupControl(77);
  VqWinSetEscapeButton(MenuAddPopupControl(100));
  MenuAddPopupControl(99);
  for (const auto& [row, text] : {std::pair<u32, u16>{95, 5227}, {96, 5228}, {97, 5229}, {98, 11127}})
    MenuTextBoxAddText(MenuAddPopupControl(row), StringTableGetString(text));
}

void NewAccountConfirm() {
  MenuClearPopup();
  // Must precede the request, so that the test afterwards speaks of this attempt and not of an
  // earlier one.
  ServiceConnectCancelledClear();
  if (ServiceLogon(LaunchGetOptions(), 1, 0)) {
    AfterLogon();
    return;
  }
  // Only a cancelled connection returns to the logon screen from here.
  if (ServiceConnectWasCancelled()) LogonScreenOpen();
}

void AccountOptionsOpen() {
  if (!CheckLoggedOn()) return;
  Begin("account-options");
  for (const auto& [row, text] : {std::pair<u32, u16>{309, 11109}, {310, 11110}, {311, 11111}, {312, 11112}})
    TextRow(row, text);
  MenuAddControl(313);
  MenuAddControl(314);
  MenuAddControl(315);
  VqWinSetEscapeButton(MenuAddControl(316));
}

void ChangePasswordOpen() {
  Begin("change-password");
  for (u32 row : {21u, 22u, 24u, 25u}) MenuAddControl(row);
  Label(26, 5224);
  Label(27, 11052);
  Label(29, 11053);
  Label(30, 11054);
  // The text moves to row 33 with the expansion and to row 31 without it.
  TextRow(SysIsExpansionInstalled() ? 33 : 31, 11051);
  PrefillAccount(Edit(89, 0, LOGON_ACCOUNT_MAX, true));
  Edit(90, 1, LOGON_PASSWORD_MAX, false);
  Edit(91, 2, LOGON_PASSWORD_MAX, false);
  Edit(92, 3, LOGON_PASSWORD_MAX, false);
  CloseChain(3);
  gScreen.ok = MenuAddControl(93);
  VqWinSetEscapeButton(MenuAddControl(94));
  gScreen.enter = ChangePasswordAccept;
  VqWinSetFocus(Length(gScreen.edit[0]) ? gScreen.edit[1] : gScreen.edit[0]);
}

void ChangePasswordAccept() {
  // The new password, slot 2, goes into the start options; the old one, slot 1, travels separately
  // through gOldPassword.
  AccountFieldsStore(gScreen.edit[0], gScreen.edit[2]);
  std::string old = Narrow(gScreen.edit[1]);
  std::snprintf(gOldPassword, sizeof(gOldPassword), "%s", old.c_str());
  Wipe(old);
  std::string a = Narrow(gScreen.edit[0]), p = Narrow(gScreen.edit[2]), c = Narrow(gScreen.edit[3]);
  const u16 failed = AccountTextsCheck(a.c_str(), p.c_str(), c.c_str());
  Wipe(p);
  Wipe(c);
  if (failed) {
    Notice(failed, ChangePasswordOpen);
    return;
  }
  ServiceConnectCancelledClear();
  const u32 changed = ServiceLogon(LaunchGetOptions(), 0, 1);
  // Erased whether or not the change succeeded, as only the request itself needs it.
  explicit_bzero(gOldPassword, sizeof(gOldPassword));
  if (changed) {
    RememberAccount(StoredAccount().c_str());
    MenuClearPopup();
    VqSoundUiFadeAll();
    MenuClearScreen();
    CharacterSelectOpen();
    return;
  }
  if (ServiceConnectWasCancelled()) ChangePasswordOpen();
}

void ResetPasswordOpen() {
  if (!CheckLoggedOn()) return;
  Begin("reset-password");
  Label(299, 11114);
  TextRow(302, 11103);
  MenuAddControl(303);
  Label(304, 5224);
  PrefillAccount(Edit(305, 0, LOGON_ACCOUNT_MAX, true));
  MenuAddControl(306);
  Label(307, 11095);
  Edit(308, 1, VqWIN_EDIT_TEXT_MAX - 1, false);
  CloseChain(1);
  gScreen.ok = MenuAddControl(300);
  VqWinSetEscapeButton(MenuAddControl(301));
  gScreen.enter = ResetPasswordAccept;
  gScreen.validate = ResetValidate;
  VqWinSetFocus(Length(gScreen.edit[0]) ? gScreen.edit[1] : gScreen.edit[0]);
  // The prefill ran before the validator was set, so the state of OK is worked out once here.
  ResetValidate();
}

void ResetPasswordAccept() {
  if (!VqWinIsControlEnabled(gScreen.ok)) return;
  const GhClientInterface* c = Client();
  const std::string account = Narrow(gScreen.edit[0]), address = Narrow(gScreen.edit[1]);
  // The LoggedOn test has to come first, since it also guarantees that c is not null.
  if (LoggedOn() && c->resetPassword && c->resetPassword(account.c_str(), address.c_str())) {
    LogPrintf("Launcher: notice %u", 11104);
    MenuMessageBox(nullptr, StringTableGetString(11104), 5102, 0, LogonScreenOpen, nullptr, 1, 0);
    return;
  }
  NotLoggedOnNotice();
}

void ChangeEmailOpen() {
  if (!CheckLoggedOn()) return;
  Begin("change-email");
  Label(317, 11116);
  TextRow(318, 11120);
  const u16 labels[4] = {5224, 11117, 11118, 11119};
  for (u32 k = 0; k < 4; ++k) {
    // Each field takes three rows, so k = 0 uses 319 to 321 and k = 3 uses 328 to 330, just before
    // the OK button at 331.
    MenuAddControl(319 + 3 * k);
    Label(320 + 3 * k, labels[k]);
    Edit(321 + 3 * k, k, k ? VqWIN_EDIT_TEXT_MAX - 1 : LOGON_ACCOUNT_MAX, k == 0);
  }
  PrefillAccount(gScreen.edit[0]);
  CloseChain(3);
  gScreen.ok = MenuAddControl(331);
  VqWinSetEscapeButton(MenuAddControl(332));
  gScreen.enter = ChangeEmailAccept;
  gScreen.validate = ChangeEmailValidate;
  VqWinSetFocus(Length(gScreen.edit[0]) ? gScreen.edit[1] : gScreen.edit[0]);
  ChangeEmailValidate();
}

void ChangeEmailAccept() {
  if (!VqWinIsControlEnabled(gScreen.ok)) return;
  const std::string account = Narrow(gScreen.edit[0]), old = Narrow(gScreen.edit[1]);
  const std::string fresh = Narrow(gScreen.edit[2]), again = Narrow(gScreen.edit[3]);
  // The repetition is compared first and exactly, including case, so a mistyped address is
  // reported before the old and new ones are compared.
  if (fresh != again) return Box(11122);
  if (old == fresh) return Box(11121);
  const GhClientInterface* c = Client();
  if (LoggedOn() && c->changeEmail && c->changeEmail(account.c_str(), old.c_str(), fresh.c_str())) {
    LogonScreenOpen();
    return;
  }
  NotLoggedOnNotice();
}

void EmailRegistrationOpen() {
  // Reset before the screen is built, or the answer to an earlier visit would end the new wait at
  // once.
  gEmailDone = gEmailEscaped = false;
  Begin("email");
  TextRow(290, 11093);
  TextRow(291, 11094);
  MenuAddControl(288);
  MenuAddControl(289);
  Label(292, 11095);
  Label(293, 11096);
  Edit(294, 0, VqWIN_EDIT_TEXT_MAX - 1, false);
  Edit(295, 1, VqWIN_EDIT_TEXT_MAX - 1, false);
  CloseChain(1);
  gScreen.ok = MenuAddControl(296);
  MenuAddControl(297);
  VqWinSetEscapeButton(MenuAddControl(298));
  gScreen.validate = EmailValidate;
  // Enter takes no arguments, so it is adapted to the button's action, which uses neither of its
  // parameters.
  gScreen.enter = [] { EmailOkAction(nullptr, nullptr); };
  VqWinSetFocus(gScreen.edit[0]);
  EmailValidate();
}

bool EmailRegistrationFinished() { return gEmailDone; }
bool EmailRegistrationEscaped() { return gEmailEscaped; }

// ---- actions -----------------------------------------------------------------------------------

u32 AccountNameFilter(ControlRecord*, i32, u8* character) { return AccountNameCharAllowed(*character) ? 1 : 0; }

// Shared by all edits: what Enter does is decided by the current screen's handler. A null text is
// ignored.
void LogonEditEnter(const char16_t* text) {
  if (text && gScreen.enter) gScreen.enter();
}
void ResetPasswordEnter(const char16_t* text) { LogonEditEnter(text); }
void ChangeEmailEnter(const char16_t* text) { LogonEditEnter(text); }

u32 LogonNewAccountAction(ControlRecord*, MSGPARAMS*) {
  NewAccountPressed();
  return 1;
}
u32 LogonOptionsAction(ControlRecord*, MSGPARAMS*) {
  // The account is kept so that the account-options forms can prefill it; the null password leaves
  // the stored one alone.
  AccountFieldsStore(gScreen.edit[0], nullptr);
  AccountOptionsOpen();
  return 1;
}
u32 LogonOkAction(ControlRecord*, MSGPARAMS*) {
  LogonAccept();
  return 1;
}
u32 LogonBackAction(ControlRecord*, MSGPARAMS*) {
  MainMenuOpen();
  return 1;
}
u32 NewAccountOkAction(ControlRecord*, MSGPARAMS*) {
  NewAccountAccept();
  return 1;
}
u32 NewAccountBackAction(ControlRecord*, MSGPARAMS*) {
  LogonScreenOpen();
  return 1;
}
u32 NamingNotesOkAction(ControlRecord*, MSGPARAMS*) {
  NewAccountConfirm();
  return 1;
}
u32 NamingNotesCancelAction(ControlRecord*, MSGPARAMS*) {
  // The naming notes are a popup over the new-account screen, so the popup is closed before
  // another screen opens.
  MenuClearPopup();
  LogonScreenOpen();
  return 1;
}
u32 TermsAgreeAction(ControlRecord*, MSGPARAMS*) {
  NewAccountOpen();
  return 1;
}
u32 TermsDisagreeAction(ControlRecord*, MSGPARAMS*) {
  LogonScreenOpen();
  return 1;
}
u32 TermsUpAction(ControlRecord*, MSGPARAMS*) {
  if (gScreen.terms) VqWinTextBoxScrollTo(gScreen.terms, VqWinTextBoxGetTopLine(gScreen.terms) - 1);
  return 1;
}
u32 TermsDownAction(ControlRecord*, MSGPARAMS*) {
  if (gScreen.terms) VqWinTextBoxScrollTo(gScreen.terms, VqWinTextBoxGetTopLine(gScreen.terms) + 1);
  return 1;
}
u32 AccountOptionsChangePasswordAction(ControlRecord*, MSGPARAMS*) {
  ChangePasswordOpen();
  return 1;
}
u32 AccountOptionsResetAction(ControlRecord*, MSGPARAMS*) {
  ResetPasswordOpen();
  return 1;
}
u32 AccountOptionsEmailAction(ControlRecord*, MSGPARAMS*) {
  ChangeEmailOpen();
  return 1;
}
u32 AccountOptionsBackAction(ControlRecord*, MSGPARAMS*) {
  LogonScreenOpen();
  return 1;
}
u32 ChangePasswordOkAction(ControlRecord*, MSGPARAMS*) {
  ChangePasswordAccept();
  return 1;
}
u32 ToAccountOptionsAction(ControlRecord*, MSGPARAMS*) {
  AccountOptionsOpen();
  return 1;
}
u32 ResetPasswordOkAction(ControlRecord*, MSGPARAMS*) {
  ResetPasswordAccept();
  return 1;
}
u32 ChangeEmailOkAction(ControlRecord*, MSGPARAMS*) {
  ChangeEmailAccept();
  return 1;
}
u32 EmailOkAction(ControlRecord*, MSGPARAMS*) {
  // Covers Enter as well as the button, and takes the event without doing anything while both
  // fields are empty.
  if (!gScreen.ok || !VqWinIsControlEnabled(gScreen.ok)) return 1;
  const std::string address = Narrow(gScreen.edit[0]), again = Narrow(gScreen.edit[1]);
  if (address != again) {
    Box(11099);
    return 1;
  }
  // Checked after the comparison, so one valid address is enough to know that both are. Nothing is
  // sent until both tests pass.
  if (!EmailValid(address.c_str())) {
    LogPrintf("Launcher: notice %u", 11101);
    MenuMessageBox(StringTableGetString(11100), StringTableGetString(11101), 5102, 0, MenuClearPopup, nullptr, 1, 0);
    return 1;
  }
  EmailSend(address.c_str());
  return 1;
}
u32 EmailLaterAction(ControlRecord*, MSGPARAMS*) {
  // Putting registration off needs a confirmation; declining only closes the popup and leaves the
  // form waiting.
  MenuMessageBox(nullptr, StringTableGetString(11102), 11105, 5103, EmailLaterConfirmed, MenuClearPopup, 0, 0);
  return 1;
}
u32 EmailBackAction(ControlRecord*, MSGPARAMS*) {
  // Set before done, so the reason is already in place when the wait sees the screen finished. No
  // address is sent on this path.
  gEmailEscaped = true;
  gEmailDone = true;
  return 1;
}
