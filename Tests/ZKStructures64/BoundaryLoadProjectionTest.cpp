// The projection coefficient of boundary loads: the element-type base of the model
// library takes the kind and the PROJECTION vector of a real boundary load of the
// structural library. The models come from input texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "StructuresTestFixture.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKTrussGeometry.h"

namespace {

class ProjectionTest : public StructuresInputTest {
 protected:
  void model_from(const std::string& text) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    const zk_test::Raised r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
  }
  ZKElement& element(int g, int e) { return model->element_groups(g).elements(e); }
  // A boundary load of the given kind (boundary_type) and projection on element (g, 1).
  double coeff(int kind, const std::vector<double>& p, int g = 1) {
    ZKElementBoundaryLoad load;
    load.boundary_type = kind;
    load.projection.SetSize(static_cast<int>(p.size()), -1);
    for (size_t j = 0; j < p.size(); ++j) load.projection(static_cast<int>(j) + 1) = p[j];
    return type.calculate_boundary_load_projection_coeff(&element(g, 1), &load);
  }
  ZKElementType type;  // the base answers under test
};

struct ProjectionCase {
  const char* what;
  int kind;
  std::vector<double> p;
  double expected;
};

TEST_F(ProjectionTest, EdgesIn2D) {
  // Edge from (0,0) to (2,0): its normal is (0,1).
  model_from("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0 3 2 1\nELEMENT GROUP 1 INCIDENCES NNODES 3 1 1 2 3\n");
  const ProjectionCase cases[] = {
      {"perpendicular", 1, {0, 1}, 1.0},
      {"parallel", 1, {1, 0}, 0.0},
      {"oblique: |n.p| = 0.8", 1, {0.6, 0.8}, 0.8},
      {"another kind in 2D acts as the edge", 3, {0.6, 0.8}, 0.8},
      {"surface in 2D", 2, {0.6, 0.8}, 1.0},
      {"no boundary load", 0, {1, 0}, 1.0},
      {"no projection", 1, {}, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(coeff(c.kind, c.p), c.expected, 1e-15) << c.what;
}

TEST_F(ProjectionTest, EdgesAndFacesIn3D) {
  // Edge (0,0,0)-(0,0,3) along z; face (0,0,0), (0,0,3), (0,3,3) with normal x.
  model_from("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 0 0 3 3 0 3 3\n"
             "ELEMENT GROUP 1 INCIDENCES NNODES 3 1 1 2 3\n");
  const ProjectionCase cases[] = {
      {"edge, p across", 1, {1, 0, 0}, 1.0},
      {"edge, p along", 1, {0, 0, 1}, 0.0},
      {"edge, |t x p| = 0.6", 1, {0.6, 0, 0.8}, 0.6},
      {"face, p along the normal", 2, {1, 0, 0}, 1.0},
      {"face, p in the face", 2, {0, 1, 0}, 0.0},
      {"face, |n.p| = 0.6", 2, {0.6, 0.8, 0}, 0.6},
      {"other kind in 3D", 3, {1, 0, 0}, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(coeff(c.kind, c.p), c.expected, 1e-15) << c.what;
}

// The truss geometry's user reference vector, set by the test: a stored vector, the
// nodes head and tail (input ids), expressions, or none.
void set_reference(ZKTrussGeometry& truss, ZKGeometry::UserRefVn kind, int head, int tail,
                   std::vector<double> vector, std::vector<const char*> eqns) {
  truss.ref_head_node.attach_id(0);
  truss.ref_tail_node.attach_id(0);
  if (kind == ZKGeometry::USER_REF_VN_NODES) {
    truss.ref_head_node.set_ref_id(head, -1);
    truss.ref_tail_node.set_ref_id(tail, -1);
  }
  truss.ref_vector.SetSize(static_cast<int>(vector.size()), -1);
  for (std::size_t i = 0; i < vector.size(); ++i) truss.ref_vector(static_cast<int>(i) + 1) = vector[i];
  CString* e[3] = {&truss.ref_x_eqn, &truss.ref_y_eqn, &truss.ref_z_eqn};
  for (int i = 0; i < 3; ++i) *e[i] = i < static_cast<int>(eqns.size()) ? eqns[i] : "";
}

TEST_F(ProjectionTest, SurfaceLoadOnATrussUsesItsReferenceVector) {
  // Bar (0,0,0)-(2,0,0); reference vector z, so a = e x (r x e) points along z.
  model_from("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 2 0 0 3 0 0 5 4 0 0 1\n"
             "GEOMETRY ID 1 TYPE \"Truss\"\nELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2\n");
  ZKTrussGeometry* truss = dynamic_cast<ZKTrussGeometry*>(model->get_geometry_ptr(1));
  ASSERT_NE(truss, nullptr);
  struct Case {
    const char* what;
    ZKGeometry::UserRefVn kind;
    std::vector<double> p;
    double expected;
  } cases[] = {
      {"stored vector, p along a", ZKGeometry::USER_REF_VN_VECTOR, {0, 0, 1}, 1.0},
      {"stored vector, |a.p| = 0.8", ZKGeometry::USER_REF_VN_VECTOR, {0, 0.6, 0.8}, 0.8},
      {"stored vector, p across a", ZKGeometry::USER_REF_VN_VECTOR, {0, 1, 0}, 0.0},
      {"nodes 3 - 4 = (0,0,4)", ZKGeometry::USER_REF_VN_NODES, {0, 0.6, 0.8}, 0.8},
      {"no reference vector: a = 0", ZKGeometry::USER_REF_VN_NONE, {0, 0, 1}, 0.0},
  };
  for (const auto& c : cases) {
    set_reference(*truss, c.kind, 3, 4, c.kind == ZKGeometry::USER_REF_VN_VECTOR ? std::vector<double>{0, 0, 2}
                                                                                  : std::vector<double>{}, {});
    EXPECT_NEAR(coeff(2, c.p), c.expected, 1e-15) << c.what;
  }

  // Expressions in x, y, z, evaluated at the bar's midpoint (1,0,0): "x" gives r = (0,0,1).
  set_reference(*truss, ZKGeometry::USER_REF_VN_EQNS, 0, 0, {}, {"0", "0", "x"});
  EXPECT_NEAR(coeff(2, {0, 0.6, 0.8}), 0.8, 1e-15);
  // "2 * x - z" at (1,0,0) is the same direction.
  set_reference(*truss, ZKGeometry::USER_REF_VN_EQNS, 0, 0, {}, {"0", "0", "2 * x - z"});
  EXPECT_NEAR(coeff(2, {0, 0.6, 0.8}), 0.8, 1e-15);
  // An expression the evaluator cannot read is an input error.
  set_reference(*truss, ZKGeometry::USER_REF_VN_EQNS, 0, 0, {}, {"0", "0", "x +"});
  int number = -1;
  try {
    coeff(2, {0, 0.6, 0.8});
  } catch (ZKException* e) {
    number = e->get_exception_id();
    e->Delete();
  }
  EXPECT_EQ(number, 528);
}

TEST_F(ProjectionTest, SurfaceLoadOnANonlinearBeamUsesItsSectionDirection) {
  // Bar (0,0,0)-(2,0,0); the t direction "0", "x", "x" at the midpoint (1,0,0) is (0,1,1):
  // a = e x (r x e) points along (0,1,1)/sqrt(2).
  model_from("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 2 0 0\n"
             "GEOMETRY ID 1 TYPE \"Beam1D\" HEIGHTS NUMBER 1 VALUES 1 VT_X_EQN \"0\" VT_Y_EQN \"x\" VT_Z_EQN \"x\"\n"
             "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2\n");
  EXPECT_NEAR(coeff(2, {0, 0, 1}), 1.0 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(coeff(2, {0, 0.6, -0.6}), 0.0, 1e-15);
  EXPECT_NEAR(coeff(2, {1, 0, 0}), 0.0, 1e-15) << "along the bar";
}

}  // namespace
