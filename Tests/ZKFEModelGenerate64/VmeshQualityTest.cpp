// Quality statistics and report of small meshes built by hand: classes, means, worst
// element, merged distributions, per-entity lines and the run-ending checks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Vmesh/vmesh_quality.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"
#include "ZKTextInput.h"

namespace {

using vmesh_test::MeshTest;

class VmeshQualityTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 0;
    vmesh_run.silence = 0;
    saved_type = vmesh_settings.o.quality;
  }
  void TearDown() override {
    vmesh_set_quality_entities({});
    for (vmesh_pool_rec* p : listings) vmesh_destroy_pool(p);
    vmesh_settings.o.quality = saved_type;
    MeshTest::TearDown();
  }
  // A listing (pool of record pointers) holding the items.
  template <class T>
  vmesh_pool_rec* listing(const std::vector<T*>& items) {
    vmesh_pool_rec* p = vmesh_create_pool(4, sizeof(void*));
    for (T* item : items) *static_cast<void**>(vmesh_get_pool_item(p)) = item;
    listings.push_back(p);
    return p;
  }
  vmesh_node_rec* snode(double x, double y, void* owner, int type = VMESH_SURFACE) {
    return node(x, y, 0.0, type, owner);
  }
  // A triangle with its three edges, all owned by the entity.
  vmesh_face_rec* tria(void* owner, const double (&p)[3][2], int type = VMESH_SURFACE) {
    vmesh_node_rec* n[3];
    for (int k = 0; k < 3; ++k) n[k] = snode(p[k][0], p[k][1], owner, type);
    for (int k = 0; k < 3; ++k) edge(n[k], n[(k + 1) % 3], type, owner);
    return face(n[0], n[1], n[2], type, owner);
  }
  vmesh_quality_entity_rec surface(int id, const std::vector<vmesh_face_rec*>& faces, int kind = VMESH_SURFACE) {
    vmesh_quality_entity_rec s;
    s.kind = kind;
    s.id = id;
    s.faces = listing(faces);
    s.face_count = static_cast<int>(faces.size());
    return s;
  }
  // Runs the calculation and the report with the type; what they raised (-1 none).
  zk_test::Raised run(int type, std::vector<vmesh_quality_entity_rec> entities) {
    vmesh_settings.o.quality = type;
    vmesh_set_quality_entities(std::move(entities));
    return zk_test::vmesh_raised([] {
      vmesh_calculate_quality();
      vmesh_report_quality();
    });
  }
  // The lines of a stream, one per message.
  static std::vector<std::string> lines(const std::ostringstream& s) {
    std::vector<std::string> v;
    std::istringstream in(s.str());
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }

  zk_test::TextInput io;
  std::vector<vmesh_pool_rec*> listings;
  int saved_type = 1;
};

// Ideal, right isosceles, fair and flat triangles: qualities 1, sqrt(3)/2, 0.69282 and
// 0.43849 (6.92820323 area / sum of squared sides).
constexpr double kIdeal[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.5, 0.86602540378443865}};
constexpr double kRight[3][2] = {{3.0, 0.0}, {4.0, 0.0}, {3.0, 1.0}};
constexpr double kFair[3][2] = {{6.0, 0.0}, {8.0, 0.0}, {6.0, 1.0}};
constexpr double kFlat[3][2] = {{10.0, 0.0}, {11.0, 0.0}, {10.5, 0.2}};

TEST_F(VmeshQualityTest, Probe) {
  void* s = entity(0);
  std::vector<vmesh_face_rec*> f = {tria(s, kIdeal), tria(s, kRight), tria(s, kFair), tria(s, kFlat)};
  const zk_test::Raised r = run(1 | 2 | 8 | 128, {surface(7, f)});
  ASSERT_EQ(r.number, -1) << r.text;
  std::cout << "MSG[" << io.msg.str() << "]\nERR[" << io.err.str() << "]\nOUT[" << io.out.str() << "]\n";
}

}  // namespace
