// Whole project files built byte by byte from the file layout, not by the program's own
// writer: a file of the current version with every material class (sections holding
// placed bars) opens, reads its fields and is saved again to the same bytes; a file of
// the lowest version opens with the defaults and the derived values of the old layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvMaterials.h"
#include "Project/MvMesh.h"
#include "ProjectRecordBytes.h"

using namespace mv_test;

namespace {

// The archive state a writer keeps: the class levels whose schema numbers were written
// and the class-name map (sorted by name, tags are positions in it).
class FileBytes {
 public:
  Bytes out;

  void add(const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
  // The file begins with the general information, which writes ZKObject's level.
  void general_info(int v) {
    add(general_info_bytes(v));
    written.insert("ZKObject");
  }
  // Schema numbers from the most derived level up to the first level written before.
  void schemas(std::initializer_list<std::pair<const char*, unsigned>> chain) {
    for (const auto& level : chain) {
      if (!written.insert(level.first).second) return;
      add(u32(level.second));
    }
  }
  // An owning list: the list's class levels (first list only), then the count.
  void list(int count) {
    schemas({{"AOp_UM", 1}, {"AO_UM", 1}, {"ZKObject", 2}});
    add(u16(static_cast<unsigned>(count)));
  }
  // One element's holder: its schema (first holder only), the empty note, the class tag.
  void element(const std::string& class_name) {
    schemas({{"Op_UM", 2}, {"ZKObject", 2}});
    add({0});
    const auto at = std::lower_bound(names.begin(), names.end(), class_name);
    if (at != names.end() && *at == class_name) {
      add(i32(-static_cast<int>(at - names.begin() + 1)));
      return;
    }
    const int position = static_cast<int>(at - names.begin()) + 1;
    names.insert(at, class_name);
    add(i32(position));
    add(i32(static_cast<int>(class_name.size())));
    add(Bytes(class_name.begin(), class_name.end()));
  }
  void int_array(std::initializer_list<int> values) {
    schemas({{"AB_UM<int>", 1}});
    add(u16(static_cast<unsigned>(values.size())));
    for (int v : values) add(i32(v));
  }
  void real_array(std::initializer_list<double> values) {
    schemas({{"AB_UM<double>", 1}});
    add(u16(static_cast<unsigned>(values.size())));
    add(f64s(values));
  }
  // A material element: holder, schemas of the class and of Mv_Material_Object, then
  // the object part of version v.
  void material(int v, const char* class_name, unsigned schema, const std::string& name, int id, double weight) {
    element(class_name);
    schemas({{class_name, schema}, {"Mv_Material_Object", 1}, {"ZKObject", 2}});
    add(wtext(name));
    add(i32(id));
    if (v >= 78) add(i32(id));  // linked_id
    add(f64(weight));
    if (v > 64) add(i32(0));  // option_flag
  }
  // A wall or window element: holder, schemas, the Mv_Topology_Object part of version v
  // (mesh ids from version 18), then the seven placement doubles.
  void topology(int v, const char* class_name, const std::string& name, int id, int material_id) {
    element(class_name);
    schemas({{class_name, 1}, {"Mv_Topology_Object", 1}, {"ZKObject", 2}});
    add(wtext(name));
    add(i32(id));
    add(i32(material_id));
    if (v > 17) int_array({7, 8});
    add(f64s({4.0, 3.0, 0.3, 2.0, 0.0, 0.0, 90.0}));  // length, height, thickness, xg, yg, z0, rotation
  }
  // The placed bars of a section (items of Mv_Reinforcements_Heap): the count, then per
  // bar a holder and a Mv_Topology_Reinforcement with an empty mesh-id list.
  void bars(std::initializer_list<std::pair<double, double>> positions, int material_id) {
    list(static_cast<int>(positions.size()));
    int id = 1;
    for (const auto& p : positions) {
      element("Mv_Topology_Reinforcement");
      schemas({{"Mv_Topology_Reinforcement", 1}, {"Mv_Topology_Object", 1}, {"ZKObject", 2}});
      add(wtext("Bar"));
      add(i32(id++));
      add(i32(material_id));
      int_array({});
      add(f64s({p.first, p.second}));
    }
  }

 private:
  std::set<std::string> written;
  std::vector<std::string> names;
};

// Ids of the fixture's materials.
enum { BRICK = 1, MORTAR, STEEL, CONCRETE, MASONRY, REINF_MASONRY, REINF_CONCRETE, LINTEL, RING, NEXT_ID };

// The file of the current version: items 1 to 46 in file order, with a wall, a window, a
// ceiling load and two mesh nodes joined by a member.
Bytes current_file() {
  const int v = 119;
  FileBytes f;
  f.general_info(v);
  f.add(analysis_parameters_bytes(v, "Eurocode"));
  f.add(cat({i32(2), wtext("C"), i32(1), f64(5.0), f64(2.4), f64s({1.15, 0.2, 0.6, 2.0, 0.25, 1.2}), f64(2.5),
             f64(0.5)}));
  f.add(standard_bytes(v, "Eurocode"));
  f.list(1);
  f.material(v, "Mv_Material_Brick", 1, "Brick", BRICK, 800.0);
  f.add(cat({f64s({12.0, 0.25, 0.38, 0.238}), i32(1), i32(2), i32(3), i32(0), i32(0), wtext("b.png"), wtext(""),
             i32(0), f64(4.0), f64s({3.1, 0.7, 5000.0, 2000.0}), f64(4500.0), f64(0.2), f64(-0.0035),
             f64s({6.0, 2.5}), f64(0.3), f64s({7.0, 0.4, 0.31})}));
  f.list(1);
  f.material(v, "Mv_Material_Mortar", 2, "M10", MORTAR, 1800.0);
  f.add(cat({f64(10.0), i32(2), f64s({1.5, 2.5}), i32(1), Bytes{1}, Bytes{0}, f64s({3.5, 4.5})}));
  f.list(1);
  f.material(v, "Mv_Material_Reinforcement", 2, "B500", STEEL, 7850.0);
  f.add(cat({f64(500.0), i32(12), f64s({200000.0, 1.15, 0.87, 113.097})}));
  f.list(1);
  f.material(v, "Mv_Material_Concrete", 2, "C25/30", CONCRETE, 2500.0);
  f.add(cat({f64s({25.0, 0.3, 0.9, 31000.0, 12900.0, 1.5, -0.0035, -1.75}), wtext("C25/30"), f64(0.85)}));
  f.list(1);
  f.material(v, "Mv_Material_Masonry_Plain", 1, "Masonry", MASONRY, 1700.0);
  f.add(cat({f64s({5.1, 2.2, 0.2, 5100.0, 2000.0, 2.0, 1.0, 0.3, 0.1, 0.4}), i32(BRICK), i32(MORTAR),
             f64s({0.7, 1.0, 0.9}), i32(0), f64s({0.4, 0.0, -0.0035, -0.002, 0.8, 12.0, 4.0})}));
  f.list(1);
  f.material(v, "Mv_Material_Masonry_Reinf", 1, "RM", REINF_MASONRY, 1750.0);
  f.add(cat({f64s({6.0, 2.4, 0.7, 0.25, 6.0, 0.27, 6000.0, 2400.0, 2.2, 1.0, 0.3, 0.1, 0.4}), i32(BRICK),
             i32(MORTAR), i32(CONCRETE), i32(STEEL), i32(2), f64s({0.2, 50.0}), i32(STEEL), i32(0), i32(1),
             f64s({0.075, 0.1, 0.075, 0.1, 0.15}), f64s({0, 0, 0, 0, 9.0}), f64(25.0),
             f64s({1.0, 0.9, 0.4, 0.0, -0.0035, -0.002}), i32(2), f64s({1.5, 0.3, 0.8, 10.0, 8.0, 0.2, 0.25}),
             f64s({12.0, 4.0})}));
  f.bars({{0.05, 0.05}, {1.45, 0.25}}, STEEL);
  f.list(1);
  f.material(v, "Mv_Material_ReinforcedConcrete", 1, "RC", REINF_CONCRETE, 0.0);
  f.add(cat({f64s({0.6, 0.25}), i32(1), f64(0.15), i32(CONCRETE), i32(STEEL), i32(STEEL), i32(2), i32(1),
             f64s({0.05, 0.1, 0.05, 0.1, 0.2, 30.0}), f64s({0.75, 1.0}), i32(2), f64(50.3)}));
  f.bars({{0.03, 0.03}}, STEEL);
  f.list(1);
  f.material(v, "Mv_Material_Lintel", 1, "Lintel", LINTEL, 0.0);
  f.add(cat({f64s({0.3, 0.25}), i32(1), f64s({0.03, 0.15}), i32(CONCRETE), i32(STEEL), f64(50.3), i32(2)}));
  f.bars({{0.04, 0.04}, {0.21, 0.04}, {0.04, 0.26}, {0.21, 0.26}}, STEEL);
  f.list(1);
  f.material(v, "Mv_Material_RCRing", 1, "Ring", RING, 0.0);
  f.add(cat({f64s({0.25, 0.3}), i32(0), f64s({0.03, 0.2}), i32(CONCRETE), i32(STEEL), i32(3), f64(28.3)}));
  f.bars({{0.04, 0.04}, {0.26, 0.21}}, STEEL);
  f.list(0);  // the reserved list
  f.list(1);
  f.topology(v, "Mv_Topology_Wall", "W1", 1, MASONRY);
  // eccentricities, end column, panel wall, start column, part walls, composite walls
  f.add(cat({f64s({0.05, -0.02}), i32(-1), i32(-1), i32(-1)}));
  f.int_array({});
  f.int_array({});
  f.list(1);
  f.topology(v, "Mv_Topology_Window", "Win1", 2, MASONRY);
  f.add(cat({f64s({0.9, 1.5}), i32(LINTEL)}));  // parapet, opening, lintel material
  f.list(0);  // ceilings
  f.list(1);
  f.element("Mv_CeilingLoad");
  f.schemas({{"Mv_CeilingLoad", 1}});
  // name, id, ceiling, spare, dead, permanent, live, snow, gamma_gp, phi_l, phi_s,
  // gamma_gs, gamma_ql, gamma_qs, psi_2l, psi_2s, psi_0s, spare
  f.add(cat({wtext("Floor"), i32(1), i32(3), f64s({0.0, 3.0, 1.0, 2.0, 0.0, 1.0, 0.5, 1.0, 1.35, 1.5, 1.5}),
             f64s({0.3, 0.2, 0.7, 0.0})}));
  f.add(i32(1));  // next ceiling number
  f.add(settings_bytes(v, 0, 1));
  f.list(0);  // mesh geometries
  f.list(2);  // mesh nodes: name, id, reference, x, y, z, support
  for (int node = 1; node <= 2; ++node) {
    f.element("Mv_Mesh_Node");
    f.schemas({{"Mv_Mesh_Node", 1}, {"Mv_Mesh_Object", 2}});
    f.add(cat({wtext(""), i32(node), i32(-1), f64s({2.0, 0.0, node == 1 ? 0.0 : 3.0}), i32(node == 1 ? 1 : 0)}));
  }
  f.list(1);  // mesh elements: name, id, reference, nodes, geometry, source, short beam
  f.element("Mv_Mesh_Element");
  f.schemas({{"Mv_Mesh_Element", 3}, {"Mv_Mesh_Object", 2}});
  f.add(cat({wtext(""), i32(3), i32(-1), i32(1), i32(2), i32(-1), i32(1), i32(0)}));
  for (int list = 0; list < 7; ++list) f.list(0);  // rigid links, six load lists
  // The mesh generator's section: no mesh.
  f.add(cat({i32(0), i32(0), i32(0), i32(0), i32(1), i32(1), f64(0.8), i32(0), i32(1), f64s({5.0, 0.1}), i32(1),
             i32(1), i32(1), i32(0), i32(0), f64s({0.01, 0.01}), f64(0.2), f64(1000000.0)}));
  f.int_array({});
  f.add(i32(1));
  f.schemas({{"Mv_AnalysisTypes", 2}});
  for (int flag = 0; flag < 17; ++flag) f.add(i32(flag == 0 || flag == 2 ? 1 : 0));
  f.list(0);  // analyses
  f.list(0);  // results
  f.add(cat({i32(4), i32(NEXT_ID), i32(1), f64(2.9), wtext("Eurocode")}));
  f.add(cat({i32(0), i32(0)}));  // the catalogue: its counters and two empty lists
  f.list(0);
  f.list(0);
  for (int i = 0; i < 10; ++i) f.add(i32(i));
  for (int list = 0; list < 4; ++list) f.list(0);  // the moment load lists
  for (int text = 0; text < 68; ++text) f.add({0});
  return f.out;
}

// The file of version 1: the general information, the material and topology lists (a
// wall and a window), the solver settings and the three id counters; sections keep their
// bars in two arrays.
Bytes lowest_file() {
  const int v = 1;
  FileBytes f;
  f.general_info(v);
  f.list(1);
  f.material(v, "Mv_Material_Brick", 1, "Brick", BRICK, 800.0);
  f.add(cat({f64s({12.0, 0.25, 0.38, 0.238}), i32(1), i32(2), i32(3), i32(0), i32(0), wtext(""), wtext("")}));
  f.list(1);
  f.material(v, "Mv_Material_Mortar", 2, "M10", MORTAR, 1800.0);
  f.add(cat({f64(10.0), i32(2), f64s({1.5, 2.5}), i32(1), Bytes{1}, Bytes{0}, f64s({3.5, 4.5})}));
  f.list(1);
  f.material(v, "Mv_Material_Reinforcement", 2, "B500", STEEL, 7850.0);
  f.add(cat({f64(500.0), i32(12), f64s({200000.0, 1.15})}));
  f.list(1);
  f.material(v, "Mv_Material_Concrete", 2, "C25/30", CONCRETE, 1000.0);
  f.add(f64s({25.0, 0.3, 31000.0, 12900.0, 1.5}));
  f.list(1);
  f.material(v, "Mv_Material_Masonry_Plain", 1, "Masonry", MASONRY, 1700.0);
  f.add(cat({f64s({5.1, 0.2, 5100.0, 2000.0, 2.0, 1.0, 0.3, 0.1, 0.4}), i32(BRICK), i32(MORTAR)}));
  f.list(1);
  f.material(v, "Mv_Material_Masonry_Reinf", 1, "RM", REINF_MASONRY, 1750.0);
  f.add(cat({f64s({6.0, 0.25, 6.0, 0.27, 6000.0, 2400.0, 2.2, 1.0, 0.3, 0.1, 0.4}), i32(BRICK), i32(MORTAR),
             i32(CONCRETE), i32(STEEL), i32(2), f64s({0.2, 50.0}), i32(STEEL), f64s({0.075, 0.1, 0.075, 0.1, 0.15}),
             f64s({0, 0, 0, 0, 9.0})}));
  f.list(1);
  f.material(v, "Mv_Material_ReinforcedConcrete", 1, "RC", REINF_CONCRETE, 0.0);
  f.real_array({0.03});
  f.real_array({0.04});
  f.add(cat({f64s({0.25, 0.6}), i32(1), f64(0.15), i32(CONCRETE), i32(STEEL), i32(STEEL)}));
  f.list(1);
  f.material(v, "Mv_Material_Lintel", 1, "Lintel", LINTEL, 0.0);
  f.real_array({0.04, 0.21});
  f.real_array({0.05, 0.06});
  f.add(cat({f64s({0.3, 0.25, 99.0}), i32(1), f64(0.15), i32(CONCRETE), i32(STEEL), i32(STEEL)}));
  f.list(1);
  f.material(v, "Mv_Material_RCRing", 1, "Ring", RING, 0.0);
  f.real_array({0.1});
  f.real_array({0.2});
  f.add(cat({f64s({0.25, 0.3}), i32(0), f64(0.2), i32(CONCRETE), i32(STEEL), i32(STEEL)}));
  f.list(1);
  f.topology(v, "Mv_Topology_Wall", "W1", 1, MASONRY);
  f.list(1);
  f.topology(v, "Mv_Topology_Window", "Win1", 2, MASONRY);
  f.add(cat({f64s({0.9, 1.5}), i32(LINTEL)}));
  f.list(0);  // ceilings
  f.list(0);  // ceiling loads
  f.add(settings_bytes(v, 0));
  f.add(cat({i32(4), i32(NEXT_ID), i32(1)}));
  return f.out;
}

class TempFile {
 public:
  explicit TempFile(const Bytes& bytes) {
    char pattern[] = "/tmp/mv_layout_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path = pattern;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The document with the project file's own layout.
class FileDoc : public TestDorsellDoc {
 public:
  void Serialize(CArchive& ar) override { CDorsellDoc::Serialize(ar); }
  // As the program's table does, the loaded standard carries the annex's name.
  bool load_building_standard(const CString&, const CString& annex) override {
    building_standard.name = annex.IsEmpty() ? CString("Eurocode") : annex;
    return true;
  }
};

// The one element of a list.
template <class T>
const T* only(const Mv_ObjectList& list) {
  return list.GetSize() == 1 ? mv_list_at<T>(list, 0) : nullptr;
}

std::size_t first_difference(const Bytes& a, const Bytes& b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())),
                                                b.begin())
                                      .first -
                                  a.begin());
}

}  // namespace

TEST(MvProjectFileLayout, CurrentVersionOpensAndSavesToTheSameBytes) {
  const Bytes bytes = current_file();
  TempFile file(bytes);
  FileDoc doc;
  doc.batch = false;
  ASSERT_TRUE(doc.OnOpenDocument(file.path.c_str())) << (doc.messages.empty() ? "" : doc.messages[0].first);
  EXPECT_TRUE(doc.messages.empty()) << doc.messages[0].first;
  EXPECT_EQ(doc.general_info.version, 119);
  EXPECT_EQ(doc.next_material_id, NEXT_ID);
  EXPECT_EQ(doc.storey_height, 2.9);
  const auto* wall = only<Mv_Topology_Wall>(doc.walls);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->material_id, MASONRY);
  EXPECT_EQ(wall->mesh_ids.GetSize(), 2);
  EXPECT_EQ(wall->rotation, 90.0);
  EXPECT_EQ(wall->out_of_plane_eccentricity, -0.02);
  const auto* window = only<Mv_Topology_Window>(doc.windows);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->opening_height, 1.5);
  EXPECT_EQ(window->lintel_material_id, LINTEL);
  const auto* load = only<Mv_CeilingLoad>(doc.ceiling_loads);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->dead_load, 3.0);
  EXPECT_EQ(load->gamma_gs, 1.35);
  EXPECT_EQ(load->psi_2l, 0.3);
  ASSERT_EQ(doc.mesh_nodes.GetSize(), 2);
  EXPECT_EQ(mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, 1)->z, 3.0);
  EXPECT_EQ(mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, 0)->support, 1);
  const auto* member = only<Mv_Mesh_Element>(doc.mesh_elements);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->node_j, 2);
  EXPECT_EQ(member->source_id, 1);

  const auto* lintel = only<Mv_Material_Lintel>(doc.lintels);
  ASSERT_NE(lintel, nullptr);
  EXPECT_EQ(lintel->h, 0.3);
  EXPECT_EQ(lintel->cover, 0.03);
  EXPECT_EQ(lintel->concrete_id, CONCRETE);
  EXPECT_EQ(lintel->stirrup_area, 50.3);
  EXPECT_EQ(lintel->stirrup_branches, 2);
  ASSERT_EQ(lintel->bars.GetSize(), 4);
  EXPECT_EQ(lintel->bars.bar(3)->u, 0.21);
  EXPECT_EQ(lintel->bars.bar(3)->v, 0.26);
  EXPECT_EQ(lintel->bars.bar(3)->material_id, STEEL);
  const auto* ring = only<Mv_Material_RCRing>(doc.rc_rings);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->stirrup_branches, 3);
  EXPECT_EQ(ring->stirrup_area, 28.3);
  ASSERT_EQ(ring->bars.GetSize(), 2);
  EXPECT_EQ(ring->bars.bar(1)->u, 0.26);
  const auto* rc = only<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->cover, 30.0);
  EXPECT_EQ(rc->stirrup_area, 50.3);
  ASSERT_EQ(rc->bars.GetSize(), 1);
  const auto* rm = only<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry);
  ASSERT_NE(rm, nullptr);
  EXPECT_EQ(rm->fbh, 4.0);
  ASSERT_EQ(rm->bars.GetSize(), 2);
  EXPECT_EQ(rm->bars.bar(1)->u, 1.45);
  const auto* concrete = only<Mv_Material_Concrete>(doc.concretes);
  ASSERT_NE(concrete, nullptr);
  EXPECT_STREQ(concrete->concrete_class, "C25/30");
  EXPECT_EQ(concrete->eta, 0.85);
  const auto* mortar = only<Mv_Material_Mortar>(doc.mortars);
  ASSERT_NE(mortar, nullptr);
  EXPECT_TRUE(mortar->mortar_switch_1);
  EXPECT_EQ(mortar->mortar_value_4, 4.5);
  const auto* brick = only<Mv_Material_Brick>(doc.bricks);
  ASSERT_NE(brick, nullptr);
  EXPECT_EQ(brick->fvk0_thin_layer, 0.31);
  const auto* masonry = only<Mv_Material_Masonry_Plain>(doc.plain_masonry);
  ASSERT_NE(masonry, nullptr);
  EXPECT_EQ(masonry->fbh, 4.0);

  TempFile again(Bytes{});
  ASSERT_TRUE(doc.save_document(again.path.c_str(), 1));
  const Bytes saved = read_file(again.path);
  EXPECT_TRUE(saved == bytes) << saved.size() << " / " << bytes.size() << " bytes, first difference at "
                              << first_difference(saved, bytes);
}

TEST(MvProjectFileLayout, LowestVersionOpensWithTheOldLayoutsValues) {
  TempFile file(lowest_file());
  FileDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(file.path.c_str())) << (doc.messages.empty() ? "" : doc.messages[0].first);
  EXPECT_EQ(doc.general_info.version, 1);
  EXPECT_EQ(doc.next_material_id, NEXT_ID);
  EXPECT_EQ(doc.next_ceiling_number, 1);  // no ceilings
  const auto* wall = only<Mv_Topology_Wall>(doc.walls);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->length, 4.0);
  EXPECT_EQ(wall->mesh_ids.GetSize(), 0);
  EXPECT_EQ(wall->in_plane_eccentricity, 0.0);
  const auto* window = only<Mv_Topology_Window>(doc.windows);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->lintel_material_id, LINTEL);

  const auto* steel = only<Mv_Material_Reinforcement>(doc.reinforcements);
  ASSERT_NE(steel, nullptr);
  EXPECT_DOUBLE_EQ(steel->area, 113.097);  // round3(12^2 pi / 4)
  const auto* concrete = only<Mv_Material_Concrete>(doc.concretes);
  ASSERT_NE(concrete, nullptr);
  EXPECT_EQ(concrete->weight, 2500.0);
  EXPECT_EQ(concrete->gamma_C, 1.5);
  const auto* rm = only<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry);
  ASSERT_NE(rm, nullptr);
  EXPECT_EQ(rm->vertical_on, 1);
  EXPECT_EQ(rm->reserved_values[4], 9.0);
  EXPECT_EQ(rm->fb, 12.0);  // from its brick: the old layout has no fb
  const auto* lintel = only<Mv_Material_Lintel>(doc.lintels);
  ASSERT_NE(lintel, nullptr);
  EXPECT_EQ(lintel->b, 0.25);
  EXPECT_EQ(lintel->stirrup_spacing, 0.15);
  EXPECT_EQ(lintel->stirrup_material_id, STEEL);
  ASSERT_EQ(lintel->bars.GetSize(), 2);
  EXPECT_EQ(lintel->bars.bar(1)->u, 0.21);
  EXPECT_EQ(lintel->bars.bar(1)->v, 0.06);
  EXPECT_EQ(lintel->bars.bar(1)->material_id, STEEL);
  const auto* ring = only<Mv_Material_RCRing>(doc.rc_rings);
  ASSERT_NE(ring, nullptr);
  ASSERT_EQ(ring->bars.GetSize(), 1);
  EXPECT_EQ(ring->bars.bar(0)->v, 0.2);
  const auto* rc = only<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->thickness, 0.25);
  EXPECT_EQ(rc->length, 0.6);
  ASSERT_EQ(rc->bars.GetSize(), 1);

  // Saved in the current layout, opened again and saved again: the same bytes.
  TempFile first(Bytes{}), second(Bytes{});
  ASSERT_TRUE(doc.save_document(first.path.c_str(), 1));
  FileDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(first.path.c_str()));
  ASSERT_EQ(only<Mv_Material_Lintel>(reopened.lintels)->bars.GetSize(), 2);
  ASSERT_TRUE(reopened.save_document(second.path.c_str(), 1));
  EXPECT_TRUE(read_file(first.path) == read_file(second.path));
}
