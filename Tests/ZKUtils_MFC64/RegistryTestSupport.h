// Archives in memory and byte images for the container and registry tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKArchiveBytes.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"

namespace zk_test {

inline Bytes store(const std::function<void(CArchive&)>& write) { return zk_test::store_bytes(write); }
inline void load(const Bytes& bytes, const std::function<void(CArchive&)>& read) { zk_test::load_bytes(bytes, read); }

// Little-endian pieces of an expected image.
inline void put32(Bytes& b, int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
}
inline void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
inline void put_text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// The archive's short string form: one length byte, then the characters.
inline void put_short_string(Bytes& b, const std::string& s) {
  b.push_back(static_cast<unsigned char>(s.size()));
  put_text(b, s);
}

// Swaps zkerr and zkmsg for string streams for the life of the object.
class CapturedStreams {
 public:
  CapturedStreams() {
    old_err_ = ZKZeltoStreams::zkerr_ptr;
    old_msg_ = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::zkerr_ptr = &err_;
    ZKZeltoStreams::zkmsg_ptr = &msg_;
  }
  ~CapturedStreams() {
    ZKZeltoStreams::zkerr_ptr = old_err_;
    ZKZeltoStreams::zkmsg_ptr = old_msg_;
  }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;

  std::string err() const { return err_.str(); }
  std::string msg() const { return msg_.str(); }
  void clear() {
    err_.str("");
    msg_.str("");
  }

 private:
  std::ostringstream err_, msg_;
  std::ostream* old_err_ = nullptr;
  std::ostream* old_msg_ = nullptr;
};

inline int count_of(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + piece.size())) ++n;
  return n;
}

}  // namespace zk_test

#include "MFC/ZKModuleStateData.h"

namespace zk_test {

// String table of the test program's own module "ZKTestHost".
inline const AFX_STRING_RESOURCE test_host_strings[] = {
    {100, "ZKTestHost"},
    {42, "x"},  // a text of one character
    {799, "text 799 %1"},
    {801, "text 801 %1"},
    {6999, "text 6999 %1"},
    {7000, "text 7000 %1"},
    {7999, "text 7999 %1"},
    {8000, "text 8000 %1"},
    {8001, "%1 and %2"},
};

// Registers the test program as module "ZKTestHost" (once), so that its classes and
// texts are found through the registry.
inline void register_test_host() {
  static const bool registered = [] {
    zk_register_calling_module("ZKTestHost", nullptr, test_host_strings,
                               static_cast<int>(sizeof(test_host_strings) / sizeof(test_host_strings[0])));
    return true;
  }();
  (void)registered;
}

}  // namespace zk_test
