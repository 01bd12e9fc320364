// ZKBeamNLConnection: coincident end nodes of nonlinear 3D beams (ZKBeamNL_3D) are
// merged, or tied dof by dof with unit coefficients when their dofs differ or a dof is
// left out.
//
//   BEAM_NL_CONNECTION [LIST_OF_NODES "ends"] [SKIP_DOFS_MASK m] [MAX_COORDS_TOL t]
//
// With a list only element ends whose four section nodes all belong to it take part.
// Two beam nodes are coincident when each coordinate differs by at most the tolerance.
#pragma once

#include <cstdint>

#include "ZKSupport/ZKSupport.h"

class ZKElementType;

inline constexpr const char* ZK_BEAM_NL_CONNECTION_KEYWORDS[] = {"LIST_OF_NODES", "SKIP_DOFS_MASK", "MAX_COORDS_TOL"};

class ZKBeamNLConnection : public ZKSupport {
  ZK_DECLARE_OBJECT(ZKBeamNLConnection, ZKSupport)

 public:
  CString list_name;
  int32_t skip_dofs_mask = 0;
  double coords_tolerance = 0.001;

  ZKBeamNLConnection() = default;
  ZKBeamNLConnection(const ZKBeamNLConnection& src);
  ~ZKBeamNLConnection() override = default;
  ZKBeamNLConnection& operator=(const ZKBeamNLConnection& src);

  void Serialize(CArchive& ar) override;
  int read() override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  using ZKSupport::assemble_lhs_bc;
  // Finds the coincident ends of the model's beams and connects them; 1 when a pair was found.
  virtual int assemble_lhs_bc(ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int unused);

  // Connects slave node b to master node a (internal ids): a merge or unit ties.
  int assemble_lhs_bc_slave_by_master(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int a, int b);

 protected:
  // The element types whose ends are connected: the nonlinear 3D beam and its kinds.
  virtual bool connects(ZKElementType* type) const;
};
