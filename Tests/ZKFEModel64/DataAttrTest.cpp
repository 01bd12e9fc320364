// The data attribute: factory defaults, location by name, positioning with the access
// status, shrunk labels, copies and the archive with its old-schema defaults.
#include <gtest/gtest.h>

#include "RealModelFixture.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace {

class DataAttrTest : public RealModelTest {
 protected:
  // A node's data object of the given label holding these reals.
  void give_node_data(int internal_id, const char* label, std::initializer_list<double> values) {
    AB_UM<double, double>* data = new AB_UM<double, double>;
    for (double v : values) data->Add(v);
    Op_UM<ZKObject*>& slot = model->nodes(internal_id).data_objects.GetAtAdd();
    slot = data;
    slot.data_note(label);
  }
  static AB_UM<int, int> ids(std::initializer_list<int> l) {
    AB_UM<int, int> a;
    for (int v : l) a.Add(v);
    return a;
  }
};

TEST_F(DataAttrTest, FactoryAttributeHasNoDataAndNoFactoryCopy) {
  CObject* made = ZKDataAttr::GetThisClass()->CreateObject();
  ASSERT_NE(made, nullptr);
  ZKDataAttr* attr = static_cast<ZKDataAttr*>(static_cast<ZKObject*>(made));
  EXPECT_STREQ(attr->label().GetString(), "Unknown");
  EXPECT_STREQ(attr->get_loc_label(1).GetString(), "Unknown");
  EXPECT_EQ(attr->get_loc_type(), 1);  // "GLOBAL"
  AB_UM<int, int> none;
  unsigned int status = 9, depth = 0;
  EXPECT_EQ(attr->access_data(none, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(attr->get_copy_constructor_ptr()(*attr), nullptr);
  EXPECT_EQ(attr->iterator_fix_mode, 99999);
  EXPECT_EQ(attr->get_data_id(), -1);
  RM values(2, 2);
  EXPECT_EQ(raised([&] { attr->transform_data(values, nullptr, nullptr); }).number, 901);
  EXPECT_EQ(raised([&] {
              ZKDataAttrKeys keys;
              attr->assemble_items_keys(keys, 0);
            }).number,
            303);
  delete attr;
}

TEST_F(DataAttrTest, LocationIsFoundByName) {
  struct Case {
    ZKDataAttr* attr;
    int loc_type;
    int dimension;
  };
  ZKOutputDataAttr output;
  ZKNodalDataAttr nodal("DISPLACEMENTS", 0, 0, 0, 0, 0);
  ZKElemDataAttr elements;
  ZKElemIntPointDataAttr ips;
  ZKElemNodalDataAttr element_nodes;
  ZKLoadCaseDataAttr load_cases;
  ZKMaterialDataAttr materials;
  ZKGeometryDataAttr geometries;
  ZKElementTypeDataAttr element_types;
  // Indices of the registry order, dimensions of the kinds.
  const std::vector<Case> cases = {{&output, 2, 1},    {&nodal, 3, 1},      {&elements, 4, 2},
                                   {&ips, 5, 3},       {&element_nodes, 6, 3}, {&load_cases, 7, 3},
                                   {&materials, 8, 1}, {&geometries, 9, 1}, {&element_types, 10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(c.attr->get_loc_type(), c.loc_type);
    EXPECT_EQ(c.attr->get_loc_dim(), c.dimension);
    EXPECT_EQ(c.attr->get_location_id_dim(), c.dimension);
  }
  EXPECT_STREQ(nodal.label().GetString(), "DISPLACEMENTS");
  EXPECT_STREQ(element_types.label().GetString(), "ELEMENT_TYPE");
  EXPECT_EQ(element_types.data_format(), 1u);
}

// Status 0 no such node, 1 a node without the attribute's data, 2 data found.
TEST_F(DataAttrTest, NodalAttributeFindsItsDataByLabel) {
  add_nodes({1, 2, 3});
  give_node_data(2, "DISPLACEMENTS", {0.5, -1.0, 2.0});
  give_node_data(3, "REACTIONS", {7.0});
  ZKNodalDataAttr attr("DISPLACEMENTS", 0, 0, 0, 0, 0);
  struct Case {
    int node;
    unsigned int status;
    int items;
  };
  const std::vector<Case> cases = {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {3, 1, 0}, {2, 2, 3}};
  for (const Case& c : cases) {
    AB_UM<int, int> at = ids({c.node});
    unsigned int depth = 0;
    EXPECT_EQ(attr.set_location(at, depth), c.status) << "node " << c.node;
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(attr.assess_data(at, depth), c.status == 1 ? 2u : c.status) << "node " << c.node;
    EXPECT_EQ(attr.number_of_items(), c.items);
  }
  AB_UM<int, int> at = ids({2});
  unsigned int depth = 0;
  attr.set_location(at, depth);
  EXPECT_EQ(attr.get_location_id(1), 2);
  EXPECT_EQ(attr.type_of_items(), 5);
  EXPECT_EQ(*static_cast<double*>(attr.item_ptr(3)), 2.0);
  model->nodes(2).node_id.data_not_available();  // a placeholder holds no data
  EXPECT_EQ(attr.set_location(at, depth), 1u);
}

TEST_F(DataAttrTest, ShrunkLabelLengthIsLimitedByTheLabel) {
  ZKElemIntPointDataAttr attr("PLASTIC_STR.", ZKDataAttr::NO_IDENTIFICATION, ZKDataAttr::NO_POST_PROCESSING, 0, 0);
  ASSERT_EQ(attr.label().GetLength(), 12);
  attr.set_shrunk_label_length(100);
  EXPECT_EQ(attr.shrunk_label_length, 12);
  attr.set_shrunk_label_length(5);
  EXPECT_EQ(attr.get_shrunk_label_length(), 5);
  attr.revert_shrunk_label_length();
  EXPECT_EQ(attr.get_shrunk_label_length(), 0);
}

TEST_F(DataAttrTest, CopyHasNoOwnedBlockAndItsOwnLock) {
  ZKNodalDataAttr attr("STRESS", 0, 0, 0, 0, 0);
  attr.owned_block = new unsigned char[8];
  attr.records.SetSize(2, -1);
  attr.current_record = &attr.records(2);
  ZKNodalDataAttr copy(attr);
  EXPECT_EQ(copy.owned_block, nullptr);
  EXPECT_NE(&copy.lock, &attr.lock);
  EXPECT_STREQ(copy.label().GetString(), "STRESS");
  EXPECT_EQ(copy.current_record, &copy.records(2));  // its own record, not the source's
  ZKNodalDataAttr assigned;
  assigned.owned_block = new unsigned char[8];
  assigned = attr;
  EXPECT_EQ(assigned.owned_block, nullptr);
  EXPECT_EQ(assigned.current_record, &assigned.records(2));
}

// Storing and loading keeps the header values and the signed-in domains; the location
// comes back with its components 0 and the database is rebuilt on first use.
TEST_F(DataAttrTest, ArchiveRoundTrip) {
  ZKMaterialDataAttr attr("YIELD", static_cast<ZKDataAttr::Identification>(7),
                          static_cast<ZKDataAttr::PostProcessingFlag>(3), 1, 4, ZKData::GetThisClass());
  attr.set_data_id(12);
  attr.set_iterator_fix_info(1, 2);
  attr.location_id(1) = 5;
  attr.database_stamps[0] = attr.database_stamps[1] = 8;
  attr.signed_in_stamps[0] = 3;
  attr.signed_in_stamps[1] = 4;
  ZKIntervalHeap<int>& box = attr.signed_in_domains.GetAtAdd();
  box.SetSize(1, -1);
  box(1).from = 2;
  box(1).to = 6;
  const Bytes bytes = store_bytes([&](CArchive& ar) { attr.Serialize(ar); });
  // Schema levels: the base class 1, ZKDataAttr 2, ZKData 1, ZKObject 2; then
  // loc_type, data_id, identification, post-processing flag, interpolateable, format,
  // the iterator fix flag and mode and the signed-in stamps.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 56),
            cat({u32(1), u32(2), u32(1), u32(2), u32(8), u32(12), u32(7), u32(3), u32(1), u32(4), u32(1), u32(2),
                 u32(3), u32(4)}));

  ZKMaterialDataAttr loaded;
  load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.get_loc_type(), 8);
  EXPECT_EQ(loaded.get_data_id(), 12);
  EXPECT_EQ(loaded.identification(), 7u);
  EXPECT_EQ(loaded.post_processing_flag(), 3u);
  EXPECT_EQ(loaded.interpolateable(), 1);
  EXPECT_EQ(loaded.data_format(), 4u);
  EXPECT_EQ(loaded.iterator_fix_flag, 1);
  EXPECT_EQ(loaded.iterator_fix_mode, 2);
  EXPECT_EQ(loaded.signed_in_stamps[1], 4);
  ASSERT_EQ(loaded.signed_in_domains.GetSize(), 1);
  EXPECT_EQ(loaded.signed_in_domains(1)(1).to, 6);
  ASSERT_EQ(loaded.get_location_id_dim(), 1);
  EXPECT_EQ(loaded.get_location_id(1), 0);
  EXPECT_EQ(loaded.database_stamps[0], -1);
  EXPECT_EQ(loaded.database_stamps[1], -1);
  EXPECT_STREQ(loaded.label().GetString(), "YIELD");
  EXPECT_EQ(loaded.class_filter, ZKData::GetThisClass());
}

// Schema 1 had neither the iterator settings nor the signed-in domains; integration
// point attributes then called the cracking status the direction status.
TEST_F(DataAttrTest, SchemaOneArchiveGetsTheDefaults) {
  ZKElemIntPointDataAttr attr("DIRECTION_STATUS", ZKDataAttr::NO_IDENTIFICATION, ZKDataAttr::NO_POST_PROCESSING, 0,
                              2);
  attr.set_iterator_fix_info(1, 1);
  attr.signed_in_domains.SetSize(1, -1);
  const Bytes current = store_bytes([&](CArchive& ar) { attr.Serialize(ar); });
  // The schema levels and the six header values, then the label (a length byte and
  // "DIRECTION_STATUS"): the fields of schema 2 between them are left out.
  const std::size_t label_bytes = 1 + 16;
  Bytes old = cat({Bytes(current.begin(), current.begin() + 40), Bytes(current.end() - label_bytes, current.end())});
  old[0] = 1;  // ZKElemIntPointDataAttr schema 1
  old[4] = 1;  // ZKDataAttr schema 1

  ZKElemIntPointDataAttr loaded;
  loaded.set_iterator_fix_info(5, 5);
  loaded.signed_in_domains.SetSize(3, -1);
  load_bytes(old, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.iterator_fix_flag, 0);
  EXPECT_EQ(loaded.iterator_fix_mode, 99999);
  EXPECT_EQ(loaded.signed_in_stamps[0], -1);
  EXPECT_EQ(loaded.signed_in_domains.GetSize(), 0);
  EXPECT_EQ(loaded.data_format(), 2u);
  EXPECT_STREQ(loaded.label().GetString(), "CRACKING_STATUS");
  EXPECT_EQ(loaded.get_location_id_dim(), 3);

  ZKElemIntPointDataAttr current_loaded;
  load_bytes(current, [&](CArchive& ar) { current_loaded.Serialize(ar); });
  EXPECT_STREQ(current_loaded.label().GetString(), "DIRECTION_STATUS");  // renamed only from schema 1
}

TEST_F(DataAttrTest, ArchivedSchemaBelowOneIsRejected) {
  ZKNodalDataAttr attr("X", 0, 0, 0, 0, 0);
  Bytes bytes = store_bytes([&](CArchive& ar) { attr.Serialize(ar); });
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0;  // ZKDataAttr schema 0
  ZKNodalDataAttr loaded;
  RaisedError e = raised([&] { load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }); });
  EXPECT_EQ(e.number, 303);
  EXPECT_NE(e.text.find("archive_version_id > 0"), std::string::npos);
}

}  // namespace
