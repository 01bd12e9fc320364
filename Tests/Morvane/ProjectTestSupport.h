// Project-file bytes and a project document for the tests of the main program's
// records: the document answers the mesh look-ups from small tables and keeps the
// messages and log lines it is given.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Project/MvProjectDocument.h"
#include "ZKArchiveBytes.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"

namespace mv_test {

using zk_test::Bytes;
using zk_test::cat;
using zk_test::u16;
using zk_test::u32;
using zk_test::u64;

inline Bytes i32(int v) { return u32(static_cast<unsigned>(v)); }

inline Bytes f64(double v) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &v, sizeof(bits));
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

// n doubles of one value.
inline Bytes f64n(int n, double v) {
  Bytes b;
  for (int i = 0; i < n; ++i) {
    const Bytes one = f64(v);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

// The wide string form of an ASCII text: 0xFF, the 0xFFFE marker, the length, UTF-16.
inline Bytes wtext(const std::string& text) {
  Bytes b = {0xFF, 0xFE, 0xFF, static_cast<unsigned char>(text.size())};
  for (char c : text) {
    b.push_back(static_cast<unsigned char>(c));
    b.push_back(0);
  }
  return b;
}

// The general information of a file of version v (empty texts, date 0): its schema,
// ZKObject's schema 2, four texts, the extra int32 of version 79, the date.
inline Bytes general_info_bytes(int v) {
  return cat({u32(static_cast<unsigned>(v)), u32(2), wtext(""), wtext(""), wtext(""), wtext(""),
              v == 79 ? i32(0) : Bytes{}, u64(0)});
}

// A sentinel after a record shows that the record read exactly its own bytes.
inline constexpr int kSentinel = 0x5A5A1234;

class TestDocument : public Mv_ProjectDocument {
 public:
  struct Node {
    double z;
    int32_t selected;
  };
  struct Element {
    int node_i, node_j, short_beam;
    int32_t selected;
  };
  std::map<int, Node> nodes;
  std::map<int, Element> elements;
  ZKOutputMonitor monitor;
  bool has_monitor = false;
  std::vector<std::pair<std::string, int>> messages;
  std::vector<std::string> log;
  std::vector<int> material_lookups;

  int32_t* find_mesh_node_selection(int id) override {
    auto it = nodes.find(id);
    return it != nodes.end() ? &it->second.selected : nullptr;
  }
  int32_t* find_mesh_element_selection(int id) override {
    auto it = elements.find(id);
    return it != elements.end() ? &it->second.selected : nullptr;
  }
  bool get_mesh_node_level(int id, double& z) override {
    auto it = nodes.find(id);
    if (it == nodes.end()) return false;
    z = it->second.z;
    return true;
  }
  bool get_mesh_element_nodes(int id, int& ni, int& nj, int& short_beam) override {
    auto it = elements.find(id);
    if (it == elements.end()) return false;
    ni = it->second.node_i;
    nj = it->second.node_j;
    short_beam = it->second.short_beam;
    return true;
  }
  ZKOutputMonitor* get_engine_monitor(int k) override { return k == 2 && has_monitor ? &monitor : nullptr; }
  int show_message_box(const CString& text, int style) override {
    messages.emplace_back(text.GetString(), style);
    return MV_IDYES;
  }
  void report(const CString& text, int) override { log.emplace_back(text.GetString()); }
  Mv_Material_Reinforcement* find_reinforcement_material(int id) override {
    material_lookups.push_back(id);
    return nullptr;
  }
  // An element between two new nodes at the given levels.
  void add_element(int id, double zi, double zj, int short_beam = 0) {
    nodes[100 * id + 1] = {zi, 0};
    nodes[100 * id + 2] = {zj, 0};
    elements[id] = {100 * id + 1, 100 * id + 2, short_beam, 0};
  }
};

// Loads the general information of version v, then the records, then the sentinel.
template <class Read>
int load_after_general_info(TestDocument& doc, int v, const Bytes& records, Read read) {
  int sentinel = 0;
  zk_test::load_bytes(cat({general_info_bytes(v), records, i32(kSentinel)}), [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    read(ar);
    ar >> sentinel;
  });
  return sentinel;
}

}  // namespace mv_test
