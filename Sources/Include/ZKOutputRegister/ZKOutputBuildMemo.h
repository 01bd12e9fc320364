// The data items whose database could not be built while one output request is split by
// location. The model does not change between the parts, so an item without data for the
// first part has none for the others, and its walk over every location is not repeated
// for each of them. The memo lives as long as the split, on the thread that splits.
#pragma once

#include <vector>

class ZKDataAttr;

class ZKOutputBuildMemo {
 public:
  ZKOutputBuildMemo();
  ~ZKOutputBuildMemo();
  ZKOutputBuildMemo(const ZKOutputBuildMemo&) = delete;
  ZKOutputBuildMemo& operator=(const ZKOutputBuildMemo&) = delete;

  // The memo of the split in progress on this thread; null outside one.
  static ZKOutputBuildMemo* current();
  bool failed(const ZKDataAttr* item) const;
  void note_failed(const ZKDataAttr* item);

 private:
  ZKOutputBuildMemo* previous_;
  std::vector<const ZKDataAttr*> failed_;
};
