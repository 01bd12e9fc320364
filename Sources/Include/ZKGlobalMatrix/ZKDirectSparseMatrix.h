// ZKDirectSparseMatrix: the global matrix of SOLVER DSS_LLT and DSS_LDLT.
//
// The equations are numbered as for every storage; the compressed-column structure
// (lower triangle) is handed once to the block-sparse direct solver, which then holds
// the values: element entries are added straight into its blocks, and factorisation
// (L L^T under DSS_LLT, L D L^T under DSS_LDLT) and solution are the solver's. An
// unchanged structure keeps the solver's ordering and block matrix from step to step.
#pragma once

#include <memory>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"

class ZKFEModel;

// The solver's channel into the engine: text to the current output, progress to the model.
class ZKMathTracer : public MathTracer {
 public:
  explicit ZKMathTracer(ZKFEModel* model);
  void print_text(const char* text) override;
  void print_int(long v) override;
  void print_real(double v) override;
  void start_task(int task, const char* text, int total, int flag) override;
  void progress(int task, int value) override;

 private:
  ZKFEModel* model;
  int last_task = 0;
};

class ZKDirectSparseMatrix : public ZKGlobalMatrix {
  ZK_DECLARE_OBJECT(ZKDirectSparseMatrix, ZKGlobalMatrix)

 public:
  ZKDirectSparseMatrix() = default;
  ZKDirectSparseMatrix(const ZKDirectSparseMatrix& src);
  ~ZKDirectSparseMatrix() override;
  ZKDirectSparseMatrix& operator=(const ZKDirectSparseMatrix& src);

  void Serialize(CArchive& ar) override;

  void set_matrix_symmetry(Symmetry s) override;
  double* value_ptr(int row, int column, int& hint) override;
  double value(int row, int column, int& hint) override;
  double& operator()(int row, int column, int& hint) override;
  void set_up_global_dofs_mapping() override;
  // Clears the solver's values, so a re-assembly does not add onto the last matrix.
  void zero() override;
  void unify_matrix() override;
  void triangulize() override;
  void back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                       int warn_zero) override;

  // The structure of neq equations fed by the element equation lists, handed to the
  // solver (a new hand-over only when it differs from the last one). solver_setting
  // is the model's SOLVER value, block_setting its SOLVER_BLOCK_SIZE.
  void set_up_structure(int neq, const ZKElementEquations& elements, int solver_setting, int block_setting);

  DSSolver* get_solver() { return solver.get(); }
  static int block_size_of(int block_setting) { return block_setting >= 1 && (block_setting & 0xFF) != 0 ? block_setting & 0xFF : 2; }

 private:
  std::unique_ptr<ZKMathTracer> tracer;
  std::unique_ptr<DSSolver> solver;
  std::vector<int> ia, ja;  // compressed columns (1-based) between the build and the hand-over
  std::vector<int> structure_rows, structure_starts;  // the structure last handed over
  int32_t structure_hash = -1;
};
