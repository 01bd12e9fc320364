// Byte fixtures of the mesher's binary model stream: values field by field, a reader
// bound to bytes and what the writer puts on a stream.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "ClassLib/CArchive.h"
#include "ClassLib/CFile.h"
#include "Vmesh/vmesh_control.h"

namespace zk_test {

// Little-endian bytes, field by field.
struct Bytes {
  std::vector<uint8_t> b;
  template <class T>
  Bytes& put(T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
    return *this;
  }
  Bytes& i32(int32_t v) { return put(v); }
  Bytes& i16(int16_t v) { return put(v); }
  Bytes& f32(float v) { return put(v); }
  Bytes& f64(double v) { return put(v); }
  Bytes& list(std::initializer_list<int32_t> ids) {
    i32(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) i32(id);
    return *this;
  }
};

// The stream bound for reading the bytes with the given version.
class StreamReader {
 public:
  StreamReader(std::vector<uint8_t>& bytes, int version, int legacy = 0)
      : file_(bytes.data(), static_cast<UINT>(bytes.size())), archive_(&file_, CArchive::load) {
    vmesh_stream.archive = &archive_;
    vmesh_stream.version = version;
    vmesh_stream.legacy_bezier = legacy;
  }
  ~StreamReader() { vmesh_stream = vmesh_stream_rec{}; }

 private:
  CMemFile file_;
  CArchive archive_;
};

// What the writer puts on a stream.
template <class F>
std::vector<uint8_t> written(F&& write) {
  CMemFile file;
  std::vector<uint8_t> bytes;
  {
    CArchive archive(&file, CArchive::store);
    vmesh_stream.archive = &archive;
    write();
    archive.Close();
  }
  vmesh_stream = vmesh_stream_rec{};
  const auto n = static_cast<size_t>(file.GetLength());
  BYTE* data = file.Detach();
  bytes.assign(data, data + n);
  std::free(data);
  return bytes;
}

}  // namespace zk_test
