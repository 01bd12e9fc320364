// The structural model's part of the model archive.
#include "StructuresTestFixture.h"
#include "ZKArchiveBytes.h"

namespace {

void fill(ZKStructures& m) {
  // The model stores only with a generator; any object stands in for the generator
  // library's, which is not there in the tests.
  if (static_cast<ZKObject*>(m.generator) == nullptr) m.generator = new ZKObject;
  m.displacement_norm_reference = 4.25;
  m.sspace.num_eigenvalues = 6;
  m.sspace.max_eigenvalue_error = 1e-8;
  m.sspace.eigenvalue_shift = -2.0;
  m.sspace.normalize_eigenvectors = 0;
  m.nodal_temperatures.Add(12.0);
  m.nodal_temperatures.Add(13.0);
  m.base_temperature = 20.0;
  m.nodal_humidities.Add(0.7);
  m.base_humidity = 0.5;
}

TEST_F(StructuresInputTest, ArchiveKeepsTheStructuralMembers) {
  fill(*model);
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { model->Serialize(ar); });
  ZKStructures loaded;
  loaded.generator = new ZKObject;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_DOUBLE_EQ(loaded.displacement_norm_reference, 4.25);
  EXPECT_EQ(loaded.sspace.num_eigenvalues, 6);
  EXPECT_DOUBLE_EQ(loaded.sspace.max_eigenvalue_error, 1e-8);
  EXPECT_DOUBLE_EQ(loaded.sspace.eigenvalue_shift, -2.0);
  EXPECT_EQ(loaded.sspace.normalize_eigenvectors, 0);
  EXPECT_EQ(loaded.sspace.max_sspace_iterations, 16);
  ASSERT_EQ(loaded.nodal_temperatures.GetSize(), 2);
  EXPECT_DOUBLE_EQ(loaded.nodal_temperatures(2), 13.0);
  EXPECT_DOUBLE_EQ(loaded.base_temperature, 20.0);
  ASSERT_EQ(loaded.nodal_humidities.GetSize(), 1);
  EXPECT_DOUBLE_EQ(loaded.base_humidity, 0.5);
  FE_Model_Ptr.set(model.get());
}

TEST_F(StructuresInputTest, ArchiveWithoutNodalPartResetsTheFieldsOnLoadOnly) {
  fill(*model);
  model->serialize_flags = 0x500;  // BASICS and ELEMENT
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { model->Serialize(ar); });
  // Storing leaves the model's values alone.
  EXPECT_EQ(model->nodal_temperatures.GetSize(), 2);
  EXPECT_DOUBLE_EQ(model->base_humidity, 0.5);
  ZKStructures loaded;
  loaded.serialize_flags = 0x500;
  fill(loaded);
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.nodal_temperatures.GetSize(), 0);
  EXPECT_DOUBLE_EQ(loaded.base_temperature, 0.0);
  EXPECT_EQ(loaded.nodal_humidities.GetSize(), 0);
  EXPECT_DOUBLE_EQ(loaded.base_humidity, 0.0);
  FE_Model_Ptr.set(model.get());
}

// A generator whose archive part fails.
class FailingGenerator : public ZKObject {
 public:
  void Serialize(CArchive&) override { throw_zk(ZKException, 303, "0"); }
};

TEST_F(StructuresInputTest, FailedArchiveEndsTheRunThroughTheInput) {
  set_input("EMPTY");
  // The model core's part fails in the generator; Serialize reports 309 and returns.
  model->generator = new FailingGenerator;
  const auto r = zk_test::raised_by([&] {
    zk_test::store_bytes([&](CArchive& ar) { model->Serialize(ar); });
  });
  EXPECT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(rest(), "SYSTEM_TERMINATE");
  EXPECT_EQ(rest(), ";");
  EXPECT_EQ(rest(), "EMPTY");
}

}  // namespace
