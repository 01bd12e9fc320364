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
#include "Vmesh/zelto_glue.h"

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
  Bytes& append(const Bytes& other) {
    b.insert(b.end(), other.b.begin(), other.b.end());
    return *this;
  }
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

// The header of the current stream version and the options block as the writer puts it.
inline Bytes stream_head() {
  Bytes head;
  head.i32(0x3d8b6d72).i32(20).i32(270882).i32(4327490).i32(255).i32(1).i32(15).i16(2).i16(0);
  const std::vector<uint8_t> options = written([] { vmesh_write_options_to_file(); });
  head.b.insert(head.b.end(), options.begin(), options.end());
  return head;
}

// A vertex record of the current version with only the position, the chain links and
// the interfaces built on it (control point size 3).
inline Bytes plain_vertex(int id, double x, int parent, std::initializer_list<int32_t> children,
                          std::initializer_list<int32_t> interfaces) {
  Bytes r;
  r.i32(id).i32(0).i32(0).f32(0.0f).f32(1.0f).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
  r.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).i32(0);
  r.f64(x).f64(0.0).f64(0.0).f64(1.0).f32(3.0f).i32(id);
  r.i32(parent).i32(0).i32(0).i32(0);
  r.list({}).list({}).list({}).list(children);
  for (int k = 0; k < 7; ++k) k == 0 && parent != 0 ? r.list({parent}) : r.list({});
  for (int k = 0; k < 7; ++k) k == 0 ? r.list(children) : k == 6 ? r.list(interfaces) : r.list({});
  r.i32(0).list({});
  return r;
}

}  // namespace zk_test
