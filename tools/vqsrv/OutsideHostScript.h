// A host outside the game server, driven by text commands: it keeps its
// characters in a folder of saves, admits the names it was told to allow and
// counts the calls of each of its slots, over the games script's peers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SrvScript.h"

namespace vqsrv {

extern const char kOutsideHostUsage[];

class OutsideHostSession {
 public:
  // saves: the host's folder of characters (NAME.vqs), read at joins and
  // written at saves.
  explicit OutsideHostSession(std::string saves);
  ~OutsideHostSession();
  OutsideHostSession(const OutsideHostSession&) = delete;
  OutsideHostSession& operator=(const OutsideHostSession&) = delete;

  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);

 private:
  // The characters the server asked for since the last command, answered
  // from the folder in chunks as a host's database would.
  void AnswerWanted(std::vector<std::string>* out);

  GamesSession m_games;
  u16 m_lastGame = 0;
  std::map<u32, std::string> m_names;  // the characters joined, by connection
};

}  // namespace vqsrv
