// The chat ignore list: one process-wide object.
#pragma once

class IgnoreList {
 public:
  virtual ~IgnoreList() = default;
};

// Allocates the process-wide list (null when the allocation fails).
void ChatIgnoreListCreate();
// Deletes it when it exists.
void ChatIgnoreListDestroy();
IgnoreList* ChatIgnoreListGet();
