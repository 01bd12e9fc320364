// Location bases: column labels, layout keys, the access status with its depth for the
// element kinds, the register, element-type, geometry and material attributes.
#include <gtest/gtest.h>

#include "ElementTestHost.h"
#include "RealModelFixture.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

// Two material classes of the test program, registered in its module.
class ZKTestMaterialA : public ZKMaterial {
  // The macro pair gives the class a runtime class of its own. The material filter test depends on
  // this, because it tells materials apart by class while both derive from ZKMaterial.
  ZK_DECLARE_OBJECT(ZKTestMaterialA, ZKMaterial)
 public:
  ZKTestMaterialA() = default;
  ZKTestMaterialA(const ZKTestMaterialA&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestMaterialA, ZKMaterial, 1)
class ZKTestMaterialB : public ZKMaterial {
  // GetThisClass() of this class serves as the filter in MaterialFilterAndPlaceholder, and
  // ZKTestMaterialA is the material that the filter must turn down.
  ZK_DECLARE_OBJECT(ZKTestMaterialB, ZKMaterial)
 public:
  ZKTestMaterialB() = default;
  ZKTestMaterialB(const ZKTestMaterialB&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestMaterialB, ZKMaterial, 1)

namespace {

// Over the model class created by its name (RealModelTest).
template <class MODEL_TEST>
class DataAttrBasesFixture : public MODEL_TEST {
 protected:
  // The list order is the order of the location components, so ids({2, 1, 3}) is group 2, element
  // 1, and node or point 3. The filled array is read from index 1.
  static AB_UM<int, int> ids(std::initializer_list<int> l) {
    AB_UM<int, int> a;
    for (int v : l) a.Add(v);
    return a;
  }
};
using DataAttrBasesTest = DataAttrBasesFixture<RealModelTest>;

TEST_F(DataAttrBasesTest, ColumnLabels) {
  ZKOutputDataAttr output;
  ZKNodalDataAttr nodal;
  ZKElemDataAttr element;
  ZKElemNodalDataAttr element_node;
  ZKElemIntPointDataAttr point;
  ZKLoadCaseDataAttr load_case;
  ZKMaterialDataAttr material;
  struct Case {
    ZKDataAttr* attr;
    std::vector<std::string> labels;  // components 1, 2, 3, 4
  };
  const std::vector<Case> cases = {
      {&output, {"Id", "Unknown", "Unknown", "Unknown"}},
      {&nodal, {"Node", "Unknown", "Unknown", "Unknown"}},
      {&element, {"Group", "Elem.", "Unknown", "Unknown"}},
      {&element_node, {"Group", "Elem.", "ENode", "Unknown"}},
      {&point, {"Group", "Elem.", "IP", "Unknown"}},
      {&load_case, {"Load Case", "B.C.", "Item", "Unknown"}},
      {&material, {"Id", "Id", "Id", "Id"}},
  };
  for (const Case& c : cases)
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(std::string(c.attr->get_loc_label(i).GetString()), c.labels[i - 1])
          << c.attr->GetRuntimeClass()->m_lpszClassName << " " << i;
}

// Groups 1 (inactive) and 2; group 2 has elements 1 (2 nodes, 4 points) and 2 (placeholder).
TEST_F(DataAttrBasesTest, ElementKindsAnswerStatusAndDepth) {
  add_group(1, {1});
  add_group(2, {1, 2});
  // The element keeps its place in the group but has no definition. That is why the cases expect
  // status 1 for it, and 0 for element 3, which the group lacks.
  element(2, 2).element_id.data_not_available();
  groups(1).activity = ZK_INACTIVE;
  struct Case {
    std::vector<int> at;
    // Status 0 means no such location, 1 a location without usable data, and 2 data found. Depth
    // is the component at which the search was decided: for {2, 1, 3} the element kind stops at 2
    // with data, while the node kind goes on to 3 and fails there.
    unsigned int element_status, element_depth;
    unsigned int node_status, node_depth;
    unsigned int point_status, point_depth;
  };
  const std::vector<Case> cases = {
      {{3, 1, 1}, 0, 1, 0, 1, 0, 1},  // no such group
      {{2, 3, 1}, 0, 2, 0, 2, 0, 2},  // no such element
      {{2, 2, 1}, 1, 2, 1, 2, 1, 2},  // element not defined
      {{2, 1, 2}, 2, 2, 2, 3, 2, 3},
      {{2, 1, 3}, 2, 2, 0, 3, 2, 3},  // node 3 of a 2-node element
      {{2, 1, 5}, 2, 2, 0, 3, 0, 3},  // point 5 of 4
  };
  ZKElemDataAttr element;
  ZKElemNodalDataAttr element_node;
  ZKElemIntPointDataAttr point;
  for (const Case& c : cases) {
    AB_UM<int, int> at = ids({c.at[0], c.at[1], c.at[2]});
    // One depth variable serves the three calls and each overwrites it, so it has to be checked
    // before the next call.
    unsigned int depth = 0;
    EXPECT_EQ(element.assess_data(at, depth), c.element_status) << c.at[0] << c.at[1] << c.at[2];
    EXPECT_EQ(depth, c.element_depth);
    EXPECT_EQ(element_node.assess_data(at, depth), c.node_status) << c.at[0] << c.at[1] << c.at[2];
    EXPECT_EQ(depth, c.node_depth);
    EXPECT_EQ(point.assess_data(at, depth), c.point_status) << c.at[0] << c.at[1] << c.at[2];
    EXPECT_EQ(depth, c.point_depth);
  }
  // Element nodes compute their data themselves: no data object.
  AB_UM<int, int> at = ids({2, 1, 1});
  // The start value 9 is no status, so a call that leaves status unwritten fails the check. The 0
  // expected here does not mean a missing node: assess_data answers 2 for node 2 of this same
  // element.
  unsigned int status = 9, depth = 0;
  EXPECT_EQ(element_node.access_data(at, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
}

// The model's register with two items of its own added: its entries 1 to n are there.
TEST_F(DataAttrBasesTest, OutputDataAreTheRegisterEntries) {
  ZKOutputRegister& reg = model->output_register;
  for (const char* name : {"TEST_ITEM_A", "TEST_ITEM_B"}) {
    int id = -1;
    reg.register_data(new ZKNodalDataAttr(name, 0, 0, 0, 0, 0), id, nullptr, nullptr, 1);
  }
  // The size is taken after both registrations and not assumed to be 2, since the model's register
  // may hold entries of its own.
  const int n = reg.GetSize();
  ASSERT_GE(n, 2);
  ZKOutputDataAttr attr("CURRENT_OUTPUT_DATA_ATTRIBUTES", 0, 0, 0, 0, nullptr, 0);
  // The two ends and their outside neighbours: 0 and n + 1 must give status 0 and a null pointer,
  // 1 and n the entry itself.
  for (int i : {0, 1, n, n + 1}) {
    AB_UM<int, int> at = ids({i});
    unsigned int status = 9, depth = 0;
    ZKObject* entry = attr.access_data(at, status, depth);
    const bool inside = i >= 1 && i <= n;
    EXPECT_EQ(status, inside ? 2u : 0u) << i;
    // The pointers are compared, so the attribute must hand out the register's own object and not
    // an equal copy.
    EXPECT_EQ(entry, inside ? static_cast<ZKObject*>(reg.data_attr(i)) : nullptr) << i;
    EXPECT_EQ(attr.assess_data(at, depth), inside ? 2u : 0u) << i;
  }
}

// Materials 1 and 2 of two classes, 3 the model's placeholder, 4 an emptied slot.
TEST_F(DataAttrBasesTest, MaterialFilterAndPlaceholder) {
  register_element_test_host();
  // References 1 to 4 are turned into internal indexes. The index may come back negative, so only
  // its size is compared. It must equal the reference because the lines below address
  // model->materials by the plain numbers 1 to 4.
  for (int ref = 1; ref <= 4; ++ref) {
    SId<int, int, ZKMaterial> id;
    id.set_ref_id(ref, -1);
    const int at = static_cast<int>(id);
    ASSERT_EQ(at < 0 ? -at : at, ref);
  }
  // attach puts the new object in the slot and returns the one held before, which is deleted here.
  // Slot 3 is left alone and so keeps its placeholder.
  delete model->materials(1).attach(new ZKTestMaterialA);
  delete model->materials(2).attach(new ZKTestMaterialB);
  delete model->materials(4).attach(nullptr);
  ZKMaterialDataAttr any;
  ZKMaterialDataAttr filtered("MATERIAL", ZKDataAttr::NO_IDENTIFICATION, ZKDataAttr::NO_POST_PROCESSING, 0, 1,
                              ZKTestMaterialB::GetThisClass());
  ZKGeometryDataAttr geometries;
  struct Case {
    int i;
    unsigned int any_status, filtered_status;
  };
  // Material 1 is a ZKTestMaterialA: the unfiltered attribute finds it (2), while the filtered one
  // reports a location without matching data (1). A placeholder and an emptied slot give 1 with or
  // without the filter, and 5 is past the last material, so both give 0.
  for (const Case& c : std::vector<Case>{{1, 2, 1}, {2, 2, 2}, {3, 1, 1}, {4, 1, 1}, {5, 0, 0}}) {
    AB_UM<int, int> at = ids({c.i});
    unsigned int status = 9, depth = 0;
    any.access_data(at, status, depth);
    EXPECT_EQ(status, c.any_status) << c.i;
    filtered.access_data(at, status, depth);
    EXPECT_EQ(status, c.filtered_status) << c.i;
    geometries.access_data(at, status, depth);
    EXPECT_EQ(status, 0u);  // the model has no geometries
  }
}

TEST_F(DataAttrBasesTest, LayoutKeys) {
  ZKLoadCaseDataAttr load_case;
  ZKGeometryDataAttr plain_geometry;
  ZKGeometryDataAttr filtered("GEOMETRY", ZKDataAttr::NO_IDENTIFICATION, ZKDataAttr::NO_POST_PROCESSING, 0, 1,
                              ZKData::GetThisClass());
  ZKDataAttrKeys keys;
  load_case.assemble_items_keys(keys, 9);  // no data object: class and items
  EXPECT_EQ(keys.class_key, reinterpret_cast<uint64_t>(ZKLoadCaseDataAttr::GetThisClass()));
  EXPECT_EQ(keys.count_key, 0u);
  // The extra key is the number passed as the second argument, here 9.
  EXPECT_EQ(keys.extra_key, 9u);
  plain_geometry.assemble_items_keys(keys, 1);
  EXPECT_EQ(keys.class_key, reinterpret_cast<uint64_t>(ZKGeometryDataAttr::GetThisClass()));
  EXPECT_EQ(keys.count_key, 0u);
  filtered.assemble_items_keys(keys, 1);
  // The filter class goes into the count key, which is 0 without a filter. Two geometry attributes
  // that differ only in their filter therefore get different keys.
  EXPECT_EQ(keys.count_key, reinterpret_cast<uint64_t>(ZKData::GetThisClass()));
}

TEST_F(DataAttrBasesTest, MappingIsNeededWhenTheGroupOrLoadCaseChanges) {
  ZKElemIntPointDataAttr point;
  ZKLoadCaseDataAttr load_case;
  AB_UM<int, int> at = ids({1, 2, 3});
  EXPECT_EQ(point.new_items_mapping_needed(at), 1);  // no current record yet
  // The records are sized before a pointer to one is taken, because current_record points into
  // that array.
  point.records.SetSize(1, -1);
  point.current_record = &point.records(1);
  load_case.records.SetSize(1, -1);
  load_case.current_record = &load_case.records(1);
  point.location_id = at;
  load_case.location_id = at;
  struct Case {
    std::vector<int> at;
    int point_needed, load_case_needed;
  };
  // Each case is compared with {1, 2, 3}, as the loop does not move location_id. The point
  // attribute reacts to the group alone, so {1, 5, 6} needs no new mapping. The load case
  // attribute also reacts to its second component, so the change from 2 to 5 needs one. A change
  // of the third alone, 3 to 7, matters to neither.
  for (const Case& c : std::vector<Case>{{{1, 5, 6}, 0, 1}, {{2, 2, 3}, 1, 1}, {{1, 2, 7}, 0, 0}}) {
    AB_UM<int, int> next = ids({c.at[0], c.at[1], c.at[2]});
    EXPECT_EQ(point.new_items_mapping_needed(next), c.point_needed);
    EXPECT_EQ(load_case.new_items_mapping_needed(next), c.load_case_needed);
  }
}

// The element-type attribute over the definitions of a model read from an input: the
// item the ELEMENT TYPE command registers, positioned at the second definition.
class ElementTypeItemsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
  }
};

TEST_F(ElementTypeItemsTest, ElementTypeAttributeHasFiveItems) {
  // A number of -1 means the run raised no error. The last two literals join into a single ELEMENT
  // TYPE command, since only the second ends in a line break.
  ASSERT_EQ(run("TASK DIMENSION 2\n"
                "ELEMENT TYPE ID 1 NAME \"springs\" TYPE \"ZKTestNodalSpringXY_2D\"\n"
                "ELEMENT TYPE ID 2 NAME \"BEAMS\" TYPE \"ZKTestNodalSpringXY_2D\" SEMINONLINEAR GAMMA_REF 0.5 "
                "GAMMA_COEFF 2\n")
                .number,
            -1);
  FE_Model_Ptr.set(model.get());
  const int id = model->output_register.find_data_attr("ELEMENT_TYPE", "ELEMENT_TYPES", -1, 0);
  ASSERT_GE(id, 1);
  auto* attr = dynamic_cast<ZKElementTypeDataAttr*>(model->output_register.data_attr(id));
  ASSERT_NE(attr, nullptr);
  AB_UM<int, int> at;
  at.Add(2);
  unsigned int depth = 0;
  // The item calls below answer for the current position, so the attribute has to be positioned
  // first. After a failed positioning it reports no items, as the end of this test shows.
  ASSERT_EQ(attr->set_location(at, depth), 2u);
  EXPECT_EQ(depth, 1u);
  EXPECT_STREQ(attr->description().GetString(), "Element Type data");
  EXPECT_EQ(attr->type_of_items(), 7);
  ASSERT_EQ(attr->number_of_items(), 5);
  // The trailing spaces belong to the first two labels and the comparison is exact, so a change of
  // padding fails here.
  const std::vector<std::string> labels = {"Name                          ", "Type                          ",
                                           "NL Geometry", "Gamma Ref", "Gamma Coeff"};
  // The type tells how item_ptr must be cast: 2 is a CString object, 1 a plain character string, 5
  // a double. A cast that does not match would read the memory wrongly.
  const std::vector<int> types = {2, 1, 1, 5, 5};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(std::string(attr->item_label(i).GetString()), labels[i - 1]);
    EXPECT_EQ(attr->item_type(i), types[i - 1]);
    EXPECT_STREQ(attr->item_units(i).GetString(), "None");
  }
  EXPECT_STREQ(static_cast<CString*>(attr->item_ptr(1))->GetString(), "BEAMS");
  EXPECT_STREQ(static_cast<const char*>(attr->item_ptr(2)), "ZKTestNodalSpringXY_2D");
  // The nonlinear setting is read as text: SEMINONLINEAR gives "SEMITRUE", and a definition
  // without the keyword gives "TRUE".
  EXPECT_STREQ(static_cast<const char*>(attr->item_ptr(3)), "SEMITRUE");
  EXPECT_EQ(*static_cast<double*>(attr->item_ptr(4)), 0.5);
  EXPECT_EQ(*static_cast<double*>(attr->item_ptr(5)), 2.0);
  // An index past the last item is answered with a neutral label, type 0 and a null pointer, so a
  // caller has to check the pointer before reading it.
  EXPECT_STREQ(attr->item_label(6).GetString(), "Unknown");
  EXPECT_EQ(attr->item_type(6), 0);
  EXPECT_EQ(attr->item_ptr(6), nullptr);
  // The first definition keeps the defaults: nonlinear, both gammas 1.
  at(1) = 1;
  ASSERT_EQ(attr->set_location(at, depth), 2u);
  EXPECT_STREQ(static_cast<CString*>(attr->item_ptr(1))->GetString(), "springs");
  EXPECT_STREQ(static_cast<const char*>(attr->item_ptr(3)), "TRUE");
  EXPECT_EQ(*static_cast<double*>(attr->item_ptr(4)), 1.0);
  // Only two definitions were read, so 3 is the first position outside them.
  at(1) = 3;
  EXPECT_EQ(attr->set_location(at, depth), 0u);
  EXPECT_EQ(attr->number_of_items(), 0);
}

// The geometry attribute over a model read from an input: its geometry 1 is there, the
// second is not; the model has no materials.
TEST_F(ElementTypeItemsTest, GeometriesAndMaterialsOfTheModel) {
  ASSERT_EQ(run("TASK DIMENSION 2\nGEOMETRY ID 1 TYPE \"Truss\"\n").number, -1);
  FE_Model_Ptr.set(model.get());
  ZKGeometryDataAttr geometries;
  ZKMaterialDataAttr materials;
  struct Case {
    int at;
    unsigned int geometry_status, material_status;
  };
  for (const Case& c : std::vector<Case>{{1, 2, 0}, {2, 0, 0}}) {
    AB_UM<int, int> at;
    at.Add(c.at);
    unsigned int status = 9, depth = 0;
    ZKObject* geometry = geometries.access_data(at, status, depth);
    EXPECT_EQ(status, c.geometry_status) << c.at;
    // For geometry 1 the attribute must return the model's own object. For 2 the condition picks
    // null, so the model is not asked for a geometry it lacks.
    EXPECT_EQ(geometry, c.at == 1 ? static_cast<ZKObject*>(model->get_geometry_ptr(1)) : nullptr);
    materials.access_data(at, status, depth);
    EXPECT_EQ(status, c.material_status) << c.at;
  }
}

}  // namespace
