// The mesh data model: defaults, copies, the node look-ups of members, the records of
// every gated version and the segment intersection.
#include <gtest/gtest.h>

#include <typeinfo>

#include "DocumentTestSupport.h"
#include "Project/MvMesh.h"

using namespace mv_test;

namespace {

// The archive form of an array: the class schema at the first array of its kind, the
// count, the elements.
Bytes int_array(std::initializer_list<int> values, bool first) {
  // MFC archives write a count below 0xFFFF as one 16-bit word, so this form is right only for
  // short lists such as the ones here.
  Bytes b = first ? u32(1) : Bytes{};
  b = cat({b, u16(static_cast<unsigned>(values.size()))});
  for (int v : values) b = cat({b, i32(v)});
  return b;
}
Bytes real_array(std::initializer_list<double> values, bool first) {
  // The caller must pass first = true for exactly the first real array in a record. Integer and
  // real arrays are separate classes, so each kind has its own first one.
  Bytes b = first ? u32(1) : Bytes{};
  return cat({b, u16(static_cast<unsigned>(values.size())), f64s(values)});
}
// The common part of a mesh record: the schemas (own, then Mv_Mesh_Object's 2), name, id, reference.
Bytes object_bytes(int schema, const char* name, int id, int reference) {
  return cat({u32(static_cast<unsigned>(schema)), u32(2), wtext(name), i32(id), i32(reference)});
}

}  // namespace

TEST(MvMeshModel, DefaultsAndCopies) {
  Mv_Mesh_Element e;
  EXPECT_EQ(e.id, -1);
  EXPECT_EQ(e.reference, -1);
  EXPECT_EQ(e.visible, 1);
  // Unlike the other references, which start at -1, an unset node id is 0.
  EXPECT_EQ(e.node_i, 0);
  EXPECT_EQ(e.geometry_id, -1);
  EXPECT_EQ(e.source_id, -1);
  Mv_Mesh_RigidLink link;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(link.tie[k], 1);
  EXPECT_EQ(link.inverse, 0);
  Mv_Mesh_Geometry g;
  EXPECT_EQ(g.material_id, -1);
  EXPECT_EQ(g.kind, MV_GEOMETRY_VERTICAL);

  Mv_Mesh_Node node(1.0, 2.0, 3.0);
  node.id = 4;
  // Each value set here differs from its default, so a field that a copy leaves out shows up as a
  // failed check.
  e.flag = 7;
  e.visible = 0;
  e.node_i = 4;
  // The node lives on the stack and the copies share its address. Deleting factory_copy below
  // therefore also relies on an element not owning its cached nodes.
  e.node_i_cache = &node;
  e.short_beam = 1;
  Mv_Mesh_Element copy(e);
  EXPECT_EQ(copy.flag, 7);
  EXPECT_EQ(copy.visible, 0);
  EXPECT_EQ(copy.node_i_cache, &node);
  EXPECT_EQ(copy.short_beam, 1);
  // The factory copy and the assignment through the base keep every field too.
  ZKObject* factory_copy = e.get_copy_constructor_ptr()(e);
  ASSERT_NE(dynamic_cast<Mv_Mesh_Element*>(factory_copy), nullptr);
  EXPECT_EQ(static_cast<Mv_Mesh_Element*>(factory_copy)->node_i_cache, &node);
  delete factory_copy;
  Mv_Mesh_Element assigned;
  // Both sides are cast to the base so that the base's assignment operator is called. The derived
  // fields arrive only if that call is dispatched on the object's real class.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(e);
  EXPECT_EQ(assigned.flag, 7);
  EXPECT_EQ(assigned.node_i, 4);
  // Another class is a bad cast.
  EXPECT_THROW(static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(node), std::bad_cast);
}

TEST(MvMeshModel, OwningListsRecreateTheObjectsByClassName) {
  TestDorsellDoc doc;
  add<Mv_Mesh_Node>(doc.mesh_nodes, 1);
  add<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, 2)->nodes.Add(1);
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.mesh_nodes.Serialize(ar);
    doc.mesh_rigid_links.Serialize(ar);
  });
  // The target lists are empty and name no element class, so the class of each object can come
  // only from the stream. They must be read in the order they were stored.
  Mv_ObjectList nodes, links;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    nodes.Serialize(ar);
    links.Serialize(ar);
  });
  ASSERT_NE(mv_list_at<Mv_Mesh_Node>(nodes, 0), nullptr);
  Mv_Mesh_RigidLink* link = mv_list_at<Mv_Mesh_RigidLink>(links, 0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->id, 2);
  EXPECT_EQ(link->nodes.GetSize(), 1);
}

TEST(MvMeshModel, NodeLookUpsScanTheDocumentAndKeepACache) {
  // The element below is never handed this document, so its look-ups have to reach it through
  // shared state.
  TestDorsellDoc doc;
  for (int id : {10, 11, 12}) add<Mv_Mesh_Node>(doc.mesh_nodes, id);
  add<Mv_Mesh_Node>(doc.mesh_nodes, 11);  // a second node with the id is never found
  Mv_Mesh_Element e;
  e.node_i = 11;
  e.node_j = 99;
  // The list holds the ids 10, 11, 12, 11, so index 1 is the first match and index 3 the
  // duplicate.
  Mv_Mesh_Node* first_11 = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, 1);
  EXPECT_EQ(e.get_node_i(), first_11);
  EXPECT_EQ(e.node_i_cache, first_11);
  EXPECT_EQ(e.get_node_j(), nullptr);
  EXPECT_EQ(e.node_j_cache, nullptr);
  // A stale cache (the id changed) falls back to the scan.
  e.node_i = 12;
  // The cache still points at node 11 while the wanted id is now 12. The mismatch forces a new
  // scan, which ends at index 2.
  EXPECT_EQ(e.get_node_i(), mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, 2));
  // A cache whose node still has the id is used as it is.
  Mv_Mesh_Node outside;
  // This node is not in the document's list, so getting it back proves that no scan took place.
  // The check reads the id through the cached pointer, so a cached node must outlive its use here.
  outside.id = 12;
  e.node_i_cache = &outside;
  EXPECT_EQ(e.get_node_i(), &outside);
}

TEST(MvMeshModel, RoundTripAtTheCurrentVersion) {
  TestDorsellDoc doc;
  Mv_Mesh_Node n(1.5, -2.0, 3.25);
  n.id = 3;
  n.name = "N3";
  n.support = 1;
  n.flag = 5;
  n.visible = 0;
  Mv_Mesh_Element e;
  e.id = 8;
  e.reference = 44;
  e.node_i = 3;
  e.node_j = 4;
  e.geometry_id = 2;
  e.source_id = 17;
  e.short_beam = 1;
  Mv_Mesh_Geometry g;
  g.id = 2;
  g.width = 0.3;
  g.height = 2.5;
  g.rotation = 90.0;
  g.material_id = 44;
  g.kind = MV_GEOMETRY_HORIZONTAL;
  // Material ids of bars are kept as reals, in the same kind of array as the areas and positions.
  g.bar_material_ids.Add(51.0);
  g.bar_areas.Add(2.01e-4);
  g.bar_z.Add(0.12);
  g.bar_y.Add(-0.05);
  Mv_Mesh_NodeLoad l(3, -12.5, 3);
  Mv_Mesh_RigidLink r;
  r.nodes.Add(3);
  r.nodes.Add(4);
  r.tie[2] = 0;
  r.inverse = 1;
  r.master_weights.Add(0.25);
  // The five records follow each other in one archive without separators. A record that reads more
  // or fewer bytes than it wrote shifts all those after it.
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    n.Serialize(ar);
    e.Serialize(ar);
    g.Serialize(ar);
    l.Serialize(ar);
    r.Serialize(ar);
  });
  Mv_Mesh_Node n2;
  Mv_Mesh_Element e2;
  Mv_Mesh_Geometry g2;
  Mv_Mesh_NodeLoad l2;
  Mv_Mesh_RigidLink r2;
  // The flag and the visibility do not survive the file: loading resets them to 0 and 1, whatever
  // the stored node (5 and 0) or the target (9) held.
  n2.flag = 9;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    n2.Serialize(ar);
    e2.Serialize(ar);
    g2.Serialize(ar);
    l2.Serialize(ar);
    r2.Serialize(ar);
  });
  EXPECT_STREQ(n2.name, "N3");
  EXPECT_EQ(n2.id, 3);
  EXPECT_EQ(n2.flag, 0);
  EXPECT_EQ(n2.visible, 1);
  EXPECT_EQ(n2.z, 3.25);
  EXPECT_EQ(n2.support, 1);
  EXPECT_EQ(e2.reference, 44);
  EXPECT_EQ(e2.node_j, 4);
  EXPECT_EQ(e2.source_id, 17);
  EXPECT_EQ(e2.short_beam, 1);
  EXPECT_EQ(g2.width, 0.3);
  EXPECT_EQ(g2.rotation, 90.0);
  EXPECT_EQ(g2.kind, MV_GEOMETRY_HORIZONTAL);
  ASSERT_EQ(g2.bar_areas.GetSize(), 1);
  EXPECT_EQ(g2.bar_areas[0], 2.01e-4);
  EXPECT_EQ(g2.bar_material_ids[0], 51.0);
  EXPECT_EQ(g2.bar_y[0], -0.05);
  EXPECT_EQ(l2.node_id, 3);
  EXPECT_EQ(l2.value, -12.5);
  EXPECT_EQ(l2.dof, 3);
  ASSERT_EQ(r2.nodes.GetSize(), 2);
  // The round brackets count from 1 and the square ones from 0, so nodes(2) is the second entry,
  // the same as nodes[1].
  EXPECT_EQ(r2.nodes(2), 4);
  EXPECT_EQ(r2.tie[2], 0);
  EXPECT_EQ(r2.inverse, 1);
  EXPECT_EQ(r2.master_weights[0], 0.25);
}

TEST(MvMeshModel, NodesOfOldFilesHaveNoSupport) {
  for (int v : {10, 11}) {
    TestDocument doc;
    Mv_Mesh_Node n;
    // The preset 1 shows that loading version 10, which has no support value, actively writes 0
    // instead of leaving the member alone.
    n.support = 1;
    Bytes b = cat({object_bytes(1, "N", 1, -1), f64s({1.0, 2.0, 3.0})});
    if (v > 10) b = cat({b, i32(1)});
    EXPECT_EQ(load_after_general_info(doc, v, b, [&](CArchive& ar) { n.Serialize(ar); }), kSentinel) << v;
    EXPECT_EQ(n.support, v > 10 ? 1 : 0) << v;
    EXPECT_EQ(n.z, 3.0);
  }
}

TEST(MvMeshModel, ElementsOfEverySchema) {
  struct Case {
    int schema, source_id, short_beam;
  };
  for (const Case& c : {Case{1, -1, 0}, Case{2, 17, 0}, Case{3, 17, 1}}) {
    TestDocument doc;
    Mv_Mesh_Element e;
    // Neither preset is a default, so schema 1 passes only if loading resets the absent fields to
    // -1 and 0.
    e.source_id = 5;
    e.short_beam = 1;
    Bytes b = cat({object_bytes(c.schema, "E", 2, 40), i32(1), i32(2), i32(6)});
    // The element's own schema decides what is read here, not the file version, which stays
    // current in all three cases. Each schema appends one integer: 2 adds the source id, 3 the
    // short beam mark.
    if (c.schema > 1) b = cat({b, i32(17)});
    if (c.schema > 2) b = cat({b, i32(1)});
    EXPECT_EQ(load_after_general_info(doc, MV_PROJECT_FILE_VERSION, b, [&](CArchive& ar) { e.Serialize(ar); }),
              kSentinel)
        << c.schema;
    EXPECT_EQ(e.geometry_id, 6);
    EXPECT_EQ(e.source_id, c.source_id) << c.schema;
    EXPECT_EQ(e.short_beam, c.short_beam) << c.schema;
  }
}

TEST(MvMeshModel, GeometriesOfOldFiles) {
  // p > 66 has the bar areas and material ids; p <= 67 has two legacy values at the end.
  for (int v : {66, 67, 68}) {
    TestDocument doc;
    Mv_Mesh_Geometry g;
    // At version 66 the record has no areas, and this leftover entry must be gone after loading.
    // Otherwise the bar arrays would differ in length.
    g.bar_areas.Add(1.0);
    Bytes b = object_bytes(1, "G", 3, -1);
    if (v > 66) b = cat({b, real_array({2e-4, 3e-4}, true), real_array({51.0, 52.0}, false)});
    // At version 66 these are the first real arrays of the record, so the schema moves here. From
    // 67 on it already stands before the areas.
    b = cat({b, real_array({0.1, 0.2}, v <= 66), real_array({-0.1, 0.1}, false)});
    b = cat({b, f64s({0.25, 1.5, 30.0}), i32(9), i32(1)});
    // Version 67 is the overlap: it has both the areas with their material ids and the two
    // trailing values. Version 66 has only the latter, 68 only the former.
    if (v <= 67) b = cat({b, i32(-7), f64(123.0)});
    EXPECT_EQ(load_after_general_info(doc, v, b, [&](CArchive& ar) { g.Serialize(ar); }), kSentinel) << v;
    EXPECT_EQ(g.bar_areas.GetSize(), v > 66 ? 2 : 0) << v;
    EXPECT_EQ(g.bar_material_ids.GetSize(), v > 66 ? 2 : 0) << v;
    ASSERT_EQ(g.bar_y.GetSize(), 2);
    EXPECT_EQ(g.bar_y[1], 0.1);
    EXPECT_EQ(g.height, 1.5);
    EXPECT_EQ(g.rotation, 30.0);
    EXPECT_EQ(g.material_id, 9);
    EXPECT_EQ(g.kind, 1);
  }
}

TEST(MvMeshModel, RigidLinksOfSchemaOneArePlainRigidBodies) {
  TestDocument doc;
  Mv_Mesh_RigidLink r;
  // Schema 1 stores neither of these two members, so loading has to clear them. A link object that
  // is reused would otherwise keep its old weights.
  r.inverse = 1;
  r.master_weights.Add(0.5);
  // After the three node ids come the six ties, of which only the third is 0, and the record ends
  // there.
  const Bytes b =
      cat({object_bytes(1, "R", 4, -1), int_array({7, 8, 9}, true), i32(1), i32(1), i32(0), i32(1), i32(1), i32(1)});
  EXPECT_EQ(load_after_general_info(doc, MV_PROJECT_FILE_VERSION, b, [&](CArchive& ar) { r.Serialize(ar); }),
            kSentinel);
  EXPECT_EQ(r.nodes.GetSize(), 3);
  EXPECT_EQ(r.nodes(1), 7);
  EXPECT_EQ(r.tie[2], 0);
  EXPECT_EQ(r.inverse, 0);
  EXPECT_EQ(r.master_weights.GetSize(), 0);
}

TEST(MvMeshModel, SegmentIntersection) {
  struct Case {
    const char* what;
    // The segments run from a to b and from c to d, with 1 for the x and 2 for the y coordinate.
    // The determinant is an area, so its limit depends on the lengths as well as the angle: the
    // crossing diagonals give 2 x 2 + 2 x 2 = 8, while two perpendicular segments 0.05 long only
    // reach the limit of 0.0025.
    double a1, a2, b1, b2, c1, c2, d1, d2;
    bool hit;
    double x, y;
  };
  // Determinant (d1-c1)(b2-a2) - (d2-c2)(b1-a1).
  const Case cases[] = {
      {"crossing in the middle", 0, 0, 2, 2, 0, 2, 2, 0, true, 1, 1},
      {"touching end to end", 0, 0, 1, 0, 1, 0, 1, 1, true, 1, 0},
      {"within the margin past the end (r = 1.002)", 0, 0, 1, 0, 1.002, -1, 1.002, 1, true, 1.002, 0},
      {"beyond the margin (r = 1.003)", 0, 0, 1, 0, 1.003, -1, 1.003, 1, false, 0, 0},
      {"parallel", 0, 0, 1, 0, 0, 1, 1, 1, false, 0, 0},
      // 0.04 x 0.04 perpendicular: |det| = 0.0016 <= 0.0025.
      {"short perpendicular segments count as parallel", 0, 0, 0.04, 0, 0.02, -0.02, 0.02, 0.02, false, 0, 0},
      {"missing", 0, 0, 1, 0, 2, -1, 2, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The start values of -1 show that a miss also writes both outputs, as 0. The coordinates
    // alone cannot tell a miss from a hit at the origin, so a caller has to test the result. A hit
    // within the margin is not pulled back to the segment's end: x stays 1.002.
    double x = -1, y = -1;
    EXPECT_EQ(segments_intersect(c.a1, c.a2, c.b1, c.b2, c.c1, c.c2, c.d1, c.d2, x, y), c.hit) << c.what;
    EXPECT_NEAR(x, c.x, 1e-12) << c.what;
    EXPECT_NEAR(y, c.y, 1e-12) << c.what;
  }
}
