// Archive bytes for tests: little-endian fields, concatenation, and a store/load
// through a memory file with the archive maps emptied as a fresh archive has them.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <initializer_list>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"

namespace zk_test {

typedef std::vector<unsigned char> Bytes;

inline Bytes u16(unsigned v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }

inline Bytes u32(unsigned v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24)};
}

inline Bytes u64(unsigned long long v) {
  Bytes b;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return b;
}

// A double as its eight little-endian bytes, and a run of them.
inline Bytes f64(double v) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &v, 8);
  return u64(bits);
}
inline Bytes f64s(std::initializer_list<double> values) {
  Bytes b;
  for (double v : values) {
    const Bytes one = f64(v);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

// A short string in the class library's archive form: its length byte, then the text.
inline Bytes short_text(const std::string& s) {
  Bytes b{static_cast<unsigned char>(s.size())};
  for (char c : s) b.push_back(static_cast<unsigned char>(c));
  return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A new archive starts with no class versions and no class names written or read.
inline void clear_archive_maps() {
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

inline Bytes store_bytes(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    clear_archive_maps();
    write(ar);
    ar.Close();
  }
  Bytes bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

inline void load_bytes(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  clear_archive_maps();
  read(ar);
}

inline Bytes store(ZKObject& o) {
  return store_bytes([&](CArchive& ar) { o.Serialize(ar); });
}

inline void load(const Bytes& bytes, ZKObject& o) {
  load_bytes(bytes, [&](CArchive& ar) { o.Serialize(ar); });
}

}  // namespace zk_test
