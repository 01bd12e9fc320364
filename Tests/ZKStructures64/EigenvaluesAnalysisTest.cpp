// The eigenvalue analysis of the structural model on chains of the test spring-mass
// element (plug-in "ZKTestElements"): n springs of stiffness k in a row along x, node 1
// fixed, a unit mass at every other node. K = k tridiag(-1, 2, -1) with the last
// diagonal k, M = I; its eigenvalues are lambda_j = 4 k sin^2((2j - 1) pi / (4n + 2))
// and mode j has phi_i proportional to sin(i (2j - 1) pi / (2n + 1)) at free node i.
#include <cmath>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "StructuresTestFixture.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKStructures/ZKEigenCharacteristics.h"
#include "ZKArchiveBytes.h"
#include "ZKUtils/ZKCalcControl.h"

namespace {

const double kPi = 3.14159265358979323846;

double chain_eigenvalue(int n, int j, double k) {
  const double s = std::sin((2 * j - 1) * kPi / (4 * n + 2));
  return 4.0 * k * s * s;
}

double chain_mode(int n, int j, int i) { return std::sin(i * (2 * j - 1) * kPi / (2 * n + 1)); }

// The model text of a chain of n springs of stiffness k; extra words end the text.
std::string chain(int n, double k, const std::string& set_words) {
  std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
  for (int i = 1; i <= n + 1; ++i) text += " " + std::to_string(i) + " " + std::to_string(i - 1) + " 0";
  text += "\nGEOMETRY ID 1 TYPE \"Spring\" AREA " + std::to_string(k) + "\n";
  text += "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1.0 POISSON 0.2\n";
  text += "ELEMENT TYPE ID 1 TYPE \"ZKTestSpringMass\"\nELEMENT GROUP ID 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES 2";
  for (int e = 1; e <= n; ++e) text += " " + std::to_string(e) + " " + std::to_string(e) + " " + std::to_string(e + 1);
  text += "\nLOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n";
  if (!set_words.empty()) text += "SET " + set_words + " ;\n";
  return text;
}

class EigenvaluesAnalysisTest : public StructuresInputTest {
 protected:
  // The plug-in is loaded once per process: DLL ... LOAD of a loaded module ends the
  // command loop.
  void SetUp() override {
    StructuresInputTest::SetUp();
    static const bool loaded = [this] {
      const zk_test::Raised r = run("DLL TYPE \"ZKTestElements\" LOAD\n");
      return r.number == -1;
    }();
    ASSERT_TRUE(loaded);
  }
  RCVO* eigenvalues() {
    int at = 0;
    return dynamic_cast<RCVO*>(get_object_ptr(model->step_heap, "EigenVals", at, -1, 0));
  }
  AOp_UM<Op_UM<ZKObject*>>* eigenvectors() {
    int at = 0;
    return dynamic_cast<AOp_UM<Op_UM<ZKObject*>>*>(get_object_ptr(model->step_heap, "EigenVecs", at, -1, 0));
  }
  // Component of mode j at node i (dof x), through the node's equation.
  double mode_at(int j, int i) {
    auto* v = dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>((*eigenvectors())(j)));
    const int e = ZKGlobalMatrix::get_global_dof(i, 1, 1);
    return v != nullptr && e >= 1 ? (*v)(e) : std::nan("");
  }
  int registered(const char* name, const char* location) {
    return model->output_register.find_data_attr(name, location, -1, 0);
  }
};

struct SolverCase {
  const char* name;
  int springs;
  double k;
  const char* set_words;
  int expected_pairs;
};

// Relative tolerance 1e-7 on the eigenvalues (the solvers stop at 1e-10 relative
// change), 1e-5 on the mode shape ratios.
const SolverCase kSolverCases[] = {
    {"two springs by subspace iteration", 2, 1.0, "NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10", 2},
    {"two springs by Jacobi", 2, 1.0, "NUMBER_OF_EIGENVALS 2 NUMBER_OF_PROJ_VECS -1 MAX_EIGENVAL_ERROR 1e-10", 2},
    {"stiff chain by subspace iteration", 6, 250.0,
     "NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10 MAX_NUMBER_OF_SSPACE_ITERATIONS 60", 2},
    {"stiff chain by Jacobi", 6, 250.0,
     "NUMBER_OF_EIGENVALS 3 NUMBER_OF_PROJ_VECS -1 MAX_EIGENVAL_ERROR 1e-12 MAX_NUMBER_OF_JACOBI_ITERATIONS 30", 3},
    {"more pairs than equations", 3, 2.0, "NUMBER_OF_EIGENVALS 10 MAX_EIGENVAL_ERROR 1e-10", 3},
    {"more pairs than equations by Jacobi", 3, 2.0,
     "NUMBER_OF_EIGENVALS 10 NUMBER_OF_PROJ_VECS -1 MAX_EIGENVAL_ERROR 1e-12", 3},
    {"without normalisation", 4, 3.0,
     "NUMBER_OF_EIGENVALS 4 NORMALIZE_EIGENVECTORS NO MAX_EIGENVAL_ERROR 1e-10 MAX_NUMBER_OF_SSPACE_ITERATIONS 40", 4},
};

TEST_F(EigenvaluesAnalysisTest, ChainEigenpairsMatchTheClosedForm) {
  for (const SolverCase& c : kSolverCases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    const zk_test::Raised r = run(chain(c.springs, c.k, c.set_words) + "EIGENVALUES LOAD CASE 1 * 1.0\n");
    ASSERT_EQ(r.number, -1) << r.text << msg.str() << err.str();
    RCVO* values = eigenvalues();
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->rows(), c.expected_pairs);
    ASSERT_EQ(eigenvectors()->GetSize(), c.expected_pairs);
    for (int j = 1; j <= c.expected_pairs; ++j) {
      const double expected = chain_eigenvalue(c.springs, j, c.k);
      EXPECT_NEAR((*values)(j), expected, 1e-7 * expected) << "mode " << j;
      // The shape: ratios to the component at the last node.
      const double last = mode_at(j, c.springs + 1);
      ASSERT_GT(std::fabs(last), 1e-12) << "mode " << j;
      for (int i = 1; i <= c.springs; ++i) {
        const double ratio = chain_mode(c.springs, j, i) / chain_mode(c.springs, j, c.springs);
        EXPECT_NEAR(mode_at(j, i + 1) / last, ratio, 1e-5 * (1.0 + std::fabs(ratio))) << "mode " << j << " node " << i + 1;
      }
      EXPECT_EQ(mode_at(j, 1), 0.0) << "the fixed node does not move";
    }
    for (int j = 1; j <= c.expected_pairs; ++j)
      EXPECT_GE(registered(("EIGENVECTORS_" + std::to_string(j)).c_str(), "NODES"), 1) << j;
    EXPECT_LT(registered(("EIGENVECTORS_" + std::to_string(c.expected_pairs + 1)).c_str(), "NODES"), 1);
    EXPECT_GE(registered("EIGENVALUES", "OUTPUT_DATA"), 1);
    EXPECT_GE(registered("SSPACE_CHARACTERISTICS", "GLOBAL"), 1);
  }
}

// Both solvers give M-orthonormal modes (phi^T M phi = 1 with M = I) when normalised.
TEST_F(EigenvaluesAnalysisTest, NormalisedModesHaveUnitModalMass) {
  for (const char* solver : {"NUMBER_OF_PROJ_VECS 0", "NUMBER_OF_PROJ_VECS -1"}) {
    SCOPED_TRACE(solver);
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    const std::string words = std::string("NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10 ") + solver;
    const zk_test::Raised r = run(chain(2, 5.0, words) + "EIGENVALUES LOAD CASE 1 * 1.0\n");
    ASSERT_EQ(r.number, -1) << r.text;
    for (int j = 1; j <= 2; ++j) {
      const double a = mode_at(j, 2), b = mode_at(j, 3);
      EXPECT_NEAR(a * a + b * b, 1.0, 1e-8) << "mode " << j;
    }
    EXPECT_NEAR(mode_at(1, 2) * mode_at(2, 2) + mode_at(1, 3) * mode_at(2, 3), 0.0, 1e-8);
  }
}

// A shift s solves (K + s M) phi = lambda M phi: every eigenvalue grows by s; one of
// 1e-11 is ignored.
TEST_F(EigenvaluesAnalysisTest, ShiftAddsToTheEigenvalues) {
  struct Case {
    const char* shift;
    double added;
  };
  for (const Case& c : {Case{"0.5", 0.5}, Case{"1e-11", 0.0}, Case{"-0.1", -0.1}}) {
    SCOPED_TRACE(c.shift);
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    const std::string words =
        std::string("NUMBER_OF_EIGENVALS 2 NUMBER_OF_PROJ_VECS -1 MAX_EIGENVAL_ERROR 1e-12 SHIFT_EIGENVALUES ") +
        c.shift;
    ASSERT_EQ(run(chain(2, 1.0, words) + "EIGENVALUES LOAD CASE 1 * 1.0\n").number, -1) << msg.str();
    for (int j = 1; j <= 2; ++j)
      EXPECT_NEAR((*eigenvalues())(j), chain_eigenvalue(2, j, 1.0) + c.added, 1e-9) << "mode " << j;
  }
}

// A second command (EIGENVECTORS) with more pairs registers only the eigenvectors
// beyond those of the first; the characteristics attributes are there once.
TEST_F(EigenvaluesAnalysisTest, SecondCommandRegistersOnlyNewModes) {
  ASSERT_EQ(run(chain(4, 1.0, "NUMBER_OF_EIGENVALS 2") + "EIGENVALUES LOAD CASE 1 * 1.0\n").number, -1) << msg.str();
  const int first = registered("EIGENVECTORS_1", "NODES");
  const int values = registered("EIGENVALUES", "OUTPUT_DATA");
  const int count = model->output_register.GetSize();
  ASSERT_EQ(run("SET NUMBER_OF_EIGENVALS 3 ;\nEIGENVECTORS LOAD CASE 1 * 1.0\n").number, -1) << msg.str();
  EXPECT_EQ(registered("EIGENVECTORS_1", "NODES"), first);
  EXPECT_EQ(registered("EIGENVALUES", "OUTPUT_DATA"), values);
  EXPECT_GE(registered("EIGENVECTORS_3", "NODES"), 1);
  EXPECT_EQ(model->output_register.GetSize(), count + 1);
  ASSERT_EQ(eigenvalues()->rows(), 3);
  EXPECT_NEAR((*eigenvalues())(3), chain_eigenvalue(4, 3, 1.0), 1e-6 * chain_eigenvalue(4, 3, 1.0));
}

// A load case that is not defined stops the analysis in the step check.
TEST_F(EigenvaluesAnalysisTest, UndefinedLoadCaseIsRefused) {
  const zk_test::Raised r = run(chain(2, 1.0, "") + "EIGENVALUES LOAD CASE 7 * 1.0\n");
  EXPECT_NE(r.number, -1);
  EXPECT_EQ(eigenvalues(), nullptr);
}

// The characteristics items show the settings as set, with their labels and types.
TEST_F(EigenvaluesAnalysisTest, CharacteristicsShowTheSettings) {
  ASSERT_EQ(set("NUMBER_OF_EIGENVALS 7 MAX_EIGENVAL_ERROR 1e-9 MAX_NUMBER_OF_SSPACE_ITERATIONS 20 "
                "STURM_SEQUENCE_CHECK NO MAX_NUMBER_OF_JACOBI_ITERATIONS 15 NUMBER_OF_PROJ_VECS -1 "
                "SHIFT_EIGENVALUES 0.25 NORMALIZE_EIGENVECTORS NO ;")
                .number,
            -1);
  const int id = registered("EIGENVALUES_CHARACTERISTICS", "GLOBAL");
  ASSERT_GE(id, 1) << "registered by the model";
  auto* all = dynamic_cast<ZKData_EIGENVALUES_CHARACTERISTICS*>(model->output_register.data_attr(id));
  ASSERT_NE(all, nullptr);
  ZKData_SSPACE_CHARACTERISTICS sspace;
  struct Item {
    int item;
    const char* label;
    const char* sspace_label;
    int type;
    double value;
  };
  const Item items[] = {
      {1, "NEigenvals", "NumEigvals", 3, 7},  {2, "Max. error", "Max.Error", 5, 1e-9},
      {3, "SSPACEIter", "MaxIters", 3, 20},   {4, "STURMCheck", "ReqSturm", 3, 0},
      {5, "JACOBIters.", "MaxJacItrs", 3, 15}, {6, "NumProjVec", "NumProjVcs", 3, -1},
      {7, "ShiftEVals", nullptr, 5, 0.25},    {8, "NORMEIGVCS", nullptr, 3, 0},
  };
  auto value = [](const ZKDataAttr& a, int item) {
    void* p = a.item_ptr(item);
    return a.item_type(item) == 5 ? *static_cast<double*>(p) : static_cast<double>(*static_cast<int32_t*>(p));
  };
  for (const Item& i : items) {
    EXPECT_EQ(std::string(all->item_label(i.item).GetString()), i.label);
    EXPECT_EQ(all->item_type(i.item), i.type) << i.label;
    EXPECT_DOUBLE_EQ(value(*all, i.item), i.value) << i.label;
    EXPECT_EQ(std::string(all->item_units(i.item).GetString()), " ");
    if (i.sspace_label == nullptr) continue;
    EXPECT_EQ(std::string(sspace.item_label(i.item).GetString()), i.sspace_label);
    EXPECT_EQ(sspace.item_type(i.item), i.type) << i.sspace_label;
    EXPECT_DOUBLE_EQ(value(sspace, i.item), i.value) << i.sspace_label;
  }
  EXPECT_EQ(all->number_of_items(), 8);
  EXPECT_EQ(sspace.number_of_items(), 6);
  EXPECT_EQ(std::string(all->item_label(9).GetString()), "Unknown");
  EXPECT_EQ(all->item_type(9), 0);
  EXPECT_EQ(all->item_ptr(9), nullptr);
  EXPECT_EQ(sspace.item_type(7), 3);
  EXPECT_EQ(std::string(all->description().GetString()), "Eigenvalue characteristics");
  EXPECT_EQ(std::string(sspace.description().GetString()), "Inverse Subspace Iteration parameters");
  AB_UM<int, int> ids;
  unsigned status = 0, depth = 7;
  EXPECT_EQ(all->access_data(ids, status, depth), all);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(depth, 0u);
}

// A confirmation that declines the stop.
class DeclineStop : public ZKStopConfirmation {
 public:
  uint32_t confirm_stop() override { return 0; }
};

// A stop request after the analysis: 324 after a step, 303 within an iteration (the
// subspace iteration ends at its next check); the termination is reset and the results
// stay registered. A declined request lets the analysis end normally.
TEST_F(EigenvaluesAnalysisTest, StopRequestEndsTheAnalysis) {
  struct Case {
    const char* name;
    uint32_t method;
    bool decline;
    int raised;
  };
  const Case cases[] = {
      {"after the step", ZK_TERMINATE_AFTER_STEP, false, 324},
      {"after an iteration", ZK_TERMINATE_AFTER_ITERATION, false, 303},
      {"at a progress report", ZK_TERMINATE_AT_PROGRESS_REPORT, false, 303},
      {"declined", ZK_TERMINATE_AFTER_STEP, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    ASSERT_EQ(run(chain(2, 1.0, "NUMBER_OF_EIGENVALS 2")).number, -1);
    model->calc_control.set_termination(c.method, c.decline ? new DeclineStop : nullptr);
    EXPECT_EQ(run("EIGENVALUES LOAD CASE 1 * 1.0\n").number, c.raised);
    EXPECT_EQ(model->calc_control.get_termination_method(), static_cast<uint32_t>(ZK_TERMINATE_NONE));
    EXPECT_GE(registered("EIGENVALUES", "OUTPUT_DATA"), 1);
    ASSERT_NE(eigenvalues(), nullptr);
    if (c.method == ZK_TERMINATE_AFTER_STEP) {
      ASSERT_EQ(eigenvalues()->rows(), 2);
      EXPECT_NEAR((*eigenvalues())(1), chain_eigenvalue(2, 1, 1.0), 1e-6);
    }
  }
}

// The model archive keeps the eigenvalues and eigenvectors of the last analysis.
TEST_F(EigenvaluesAnalysisTest, ArchiveKeepsTheEigenResults) {
  ASSERT_EQ(run(chain(3, 2.0, "NUMBER_OF_EIGENVALS 2 MAX_EIGENVAL_ERROR 1e-10") + "EIGENVALUES LOAD CASE 1 * 1.0\n")
                .number,
            -1);
  // The model stores only with a generator; any object stands in for the generator
  // library's.
  model->generator = new ZKObject;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { model->Serialize(ar); });
  std::vector<double> values, modes;
  for (int j = 1; j <= 2; ++j) {
    values.push_back((*eigenvalues())(j));
    auto* v = dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>((*eigenvectors())(j)));
    ASSERT_NE(v, nullptr);
    for (int e = 1; e <= v->get_total_number_of_dofs(); ++e) modes.push_back((*v)(e));
  }
  auto loaded = std::make_unique<ZKStructures>();
  loaded->generator = new ZKObject;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded->Serialize(ar); });
  model = std::move(loaded);
  FE_Model_Ptr.set(model.get());
  ASSERT_NE(eigenvalues(), nullptr);
  ASSERT_EQ(eigenvalues()->rows(), 2);
  ASSERT_NE(eigenvectors(), nullptr);
  ASSERT_EQ(eigenvectors()->GetSize(), 2);
  std::vector<double> loaded_modes;
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ((*eigenvalues())(j), values[static_cast<size_t>(j) - 1]);
    auto* v = dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>((*eigenvectors())(j)));
    ASSERT_NE(v, nullptr);
    for (int e = 1; e <= v->get_total_number_of_dofs(); ++e) loaded_modes.push_back((*v)(e));
  }
  EXPECT_EQ(loaded_modes, modes);
}

}  // namespace
