// A stand-in for an index whose table has not loaded (yet): the text parser
// needs an index behind every link, and names looked up in an empty one
// resolve to none.
#pragma once

#include "Corbel/Src/ExcelIndex.h"

class IndexStandIn {
 public:
  // Only while compiling are links resolved, and only a missing index is
  // stood in for.
  IndexStandIn(ExcelIndex** member, bool compiling) : m_member(member) {
    if (compiling && !*member) {
      *member = ExcelIndexCreate(__FILE__, __LINE__);
      m_made = true;
    }
  }
  ~IndexStandIn() {
    if (!m_made) return;
    ExcelIndexFree(*m_member);
    *m_member = nullptr;
  }
  IndexStandIn(const IndexStandIn&) = delete;
  IndexStandIn& operator=(const IndexStandIn&) = delete;

 private:
  ExcelIndex** m_member;
  bool m_made = false;
};
