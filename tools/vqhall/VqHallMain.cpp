// vqhall: the local service's accounts and tickets, kept in STATEDIR.
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/PlatRandom.h"
#include "net/Hall/HallStore.h"
#include "net/Hall/HallTicket.h"
#include "tools/ToolArgs.h"

namespace {

const char kUsage[] =
    "usage: vqhall STATEDIR COMMAND ARGUMENTS\n"
    "The local service's state: one database, STATEDIR/hall.db, and the\n"
    "ticket secret, STATEDIR/secret (both readable by their owner only).\n"
    "\n"
    "  account add NAME       a new account; its password is read from standard input\n"
    "  account passwd NAME    a new password for it, from standard input\n"
    "  account del NAME       removes the account\n"
    "  account list           one account name a line\n"
    "  ticket ACCOUNT         a logon ticket for the account, good for 300 s, in hex\n"
    "\n"
    "A name is 2 to 15 letters, digits, '-', '_' or '.'; a password 1 to 31\n"
    "printable characters, the first line of standard input. Passwords never\n"
    "appear on the command line, in a file or in any output.\n";

int Fail(const std::string& why) { return toolargs::Fail("vqhall", why); }

bool ReadPassword(std::string* password) {
  if (!std::getline(std::cin, *password)) return false;
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return true;
}

int Account(HallStore& store, const std::vector<std::string>& args) {
  if (args.empty()) return Fail("account: add, passwd, del or list");
  const std::string& what = args[0];
  std::string error;
  if (what == "list") {
    if (args.size() != 1) return Fail("account list takes no name");
    for (const std::string& name : store.ListAccounts()) std::cout << name << "\n";
    return 0;
  }
  if (args.size() != 2) return Fail("account " + what + ": one NAME");
  const std::string& name = args[1];
  if (what == "add" || what == "passwd") {
    std::string password;
    if (!ReadPassword(&password)) return Fail("account " + what + ": no password on standard input");
    const bool ok = what == "add" ? store.AddAccount(name, password, &error) : store.SetPassword(name, password, &error);
    password.assign(password.size(), '\0');
    return ok ? 0 : Fail(error);
  }
  if (what == "del") return store.DeleteAccount(name, &error) ? 0 : Fail(error);
  return Fail("account: unknown command " + what);
}

int Ticket(HallStore& store, const std::string& stateDir, const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("ticket: one ACCOUNT");
  HallAccount account;
  if (!store.FindAccount(args[0], &account)) return Fail("no account " + args[0]);
  u8 secret[32];
  std::string error;
  if (!HallLoadSecret(stateDir, secret, &error)) return Fail(error);
  u32 clientKey = 0;
  PlatRandomBytes(&clientKey, sizeof(clientKey));
  const HallTicket t = HallMakeTicket(secret, account.id, account.name, static_cast<u32>(std::time(nullptr)),
                                      clientKey, 0);
  std::cout << HallTicketToHex(t) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (toolargs::WantsHelp(args) || args.empty()) {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 1 : 0;
  }
  if (args.size() < 2) return Fail("a STATEDIR and a COMMAND");
  const std::string& stateDir = args[0];
  const std::string& command = args[1];
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  if (command != "account" && command != "ticket") return Fail("unknown command " + command);
  HallStore store;
  std::string error;
  if (!store.Open(stateDir, &error)) return Fail(error);
  return command == "account" ? Account(store, rest) : Ticket(store, stateDir, rest);
}
