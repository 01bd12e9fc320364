// Every geometry kind read by the GEOMETRY command comes back through the model archive
// with its class and its fields.
#include <gtest/gtest.h>

#include <string>

#include "ModelArchiveTestFixture.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKFEModel/ZKTrussGeometry.h"

namespace {

// Runs one input with two joints and six GEOMETRY commands through the reader, stores the model
// and restores the archive into a fresh model. geometry() then finds a restored object by its
// input id and casts it to the expected class, so a null pointer means either a lost entry or a
// wrong class. The archive file is the link between the two models, so the store has to come
// before the restore.
class GeometryModelArchiveTest : public ModelArchiveTest {
 protected:
  template <class G>
  static G* geometry(ZKFEModel& m, int ref) {
    SId<int, int, ZKGeometry> s;
    // The index can be negative, which marks an id whose data is not available, so the sign is
    // dropped before the range test. An index of 0 or past the end gives null.
    const int p = std::abs(s.get_id(ref, -1));
    return p >= 1 && p <= m.geometries.GetSize() ? dynamic_cast<G*>(m.get_geometry_ptr(p)) : nullptr;
  }
};

TEST_F(GeometryModelArchiveTest, EveryKindComesBack) {
  const Outcome r = run(
      "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 1 0 0\n"
      "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 2.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 "
      "LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1 REDUCE_MT_STIFF REDUCE_MT_COEFF 0.5 UPDATE_BEAM_DIR RO_N 1.0 "
      "Bars number 1 material 4 bar_area 0.0001 bar_local_y 0.8 bar_local_z -0.9\n"
      "GEOMETRY ID 2 NAME \"horizontal\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 "
      "DOMAINS NUMBER 1 MATERIAL 4 QUAD_IDS FROM 1 TO 4 NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"1\" CS_HEIGHT_EQN \"1\" "
      "VT_X_EQN \"0.\" VT_Y_EQN \"0.\" VT_Z_EQN \"1.\"\n"
      "GEOMETRY ID 3 TYPE \"Beam3D\" HEIGHTS NUMBER 1 VALUES 2 SET_AXIS_R DETECT_HEIGHT_VECTOR 0 0 1\n"
      "GEOMETRY ID 4 TYPE \"Truss\" AREA 0.002 REF_VN_IDS 1 2\n"
      "GEOMETRY ID 5 TYPE \"Spring\" THICKNESS 0.4 DIRECTION 1 0 0 LOCAL SPRING_FORCE_DISTRIB_SCHEME 2\n"
      "GEOMETRY ID 6 TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 4 THICKNESS 0.2 REINFORCEMENT LAYER 1 "
      "MATERIAL 5 THICKNESS 0.001 POSITION 0.08 DIAMETER 0.01 REF_THICK 0.2\n");
  ASSERT_EQ(r.number, -1) << r.text;
  CString name = path("geometries.arch").c_str();
  model->store_model_to_archive(name);
  auto restored = fresh_model();
  restored->restore_model_from_archive(name, 0);
  ZKFEModel& m = *restored;

  ZKBeamGeometry* beam = geometry<ZKBeamGeometry>(m, 1);
  ASSERT_NE(beam, nullptr);
  EXPECT_STREQ(beam->name.GetString(), "pier");
  EXPECT_DOUBLE_EQ(beam->height, 2.5);
  EXPECT_EQ(beam->update_beam_dir, 1);
  ASSERT_EQ(beam->number_of_bars(), 1);
  EXPECT_EQ(beam->bar_materials(1).get_ref_id(), 4);
  // The outer index is the axis and the inner one the bar: axis 2 of bar 1 is bar_local_z, -0.9.
  EXPECT_DOUBLE_EQ(beam->bar_coords(2)(1), -0.9);

  ZKBeam1DGeometry* short_member = geometry<ZKBeam1DGeometry>(m, 2);
  ASSERT_NE(short_member, nullptr);
  EXPECT_EQ(short_member->cell_intervals.GetSize(), 1);
  EXPECT_EQ(short_member->domain_materials(1).get_ref_id(), 4);
  EXPECT_STREQ(short_member->vt_z_eqn.GetString(), "1.");

  ZKBeam3DGeometry* brick = geometry<ZKBeam3DGeometry>(m, 3);
  ASSERT_NE(brick, nullptr);
  EXPECT_EQ(brick->axis_detection, -2);
  EXPECT_EQ(brick->height_vector.GetSize(), 3);

  ZKTrussGeometry* truss = geometry<ZKTrussGeometry>(m, 4);
  ASSERT_NE(truss, nullptr);
  EXPECT_DOUBLE_EQ(truss->get_area(), 0.002);
  // The head node is the second id of REF_VN_IDS 1 2.
  EXPECT_EQ(truss->ref_head_node.get_ref_id(), 2);

  ZKSpringGeometry* spring = geometry<ZKSpringGeometry>(m, 5);
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->use_force_distrib_scheme(), 2);
  EXPECT_EQ(spring->local_direction, 1);

  ZKLayeredShellGeometry* shell = geometry<ZKLayeredShellGeometry>(m, 6);
  ASSERT_NE(shell, nullptr);
  // With REF_THICK 0.2 the factor is 2 / 0.2 = 10, so thickness 0.2 becomes 2.0 and position 0.08
  // becomes 0.8. Scaling once more on restore would show as 20 and 8.
  EXPECT_DOUBLE_EQ(shell->solid_thicknesses(1), 2.0) << "completed when read: f = 2/0.2";
  EXPECT_DOUBLE_EQ(shell->rfc_positions(1), 0.8);
  EXPECT_EQ(shell->rfc_materials(1).get_ref_id(), 5);
  EXPECT_DOUBLE_EQ(shell->ref_thickness, 0.2);
}

}  // namespace
