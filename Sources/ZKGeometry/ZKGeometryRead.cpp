// Operand readers and the user direction v1 of the plane and solid geometries.
#include "ZKGeometryRead.h"

#include <ios>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {
bool at_end(ZKIStream& in) { return (in.rdstate() & std::ios::eofbit) != 0; }
}  // namespace

double zk_geometry_read_real() {
  ZKIStream& in = zkinp;
  if (at_end(in)) throw_zk(ZKInpFExc, 502);
  double value = 0.0;
  if ((in >> value).fail()) throw_zk(ZKInpFExc, 501);
  return value;
}

void zk_geometry_read_quotation(CString& text) {
  ZKIStream& in = zkinp;
  if (in.read_quotation(text) < 0 || in.fail()) throw_zk(ZKInpFExc, 501);
}

void zk_geometry_read_ref_v1_ids(SId<int, int, ZKNode>& tail, SId<int, int, ZKNode>& head) {
  ZKIStream& in = zkinp;
  int tail_id = 0;
  if ((in >> tail_id).fail()) throw_zk(ZKInpFExc, 501);
  tail.set_ref_id(tail_id, -1);
  int head_id = 0;
  if ((in >> head_id).fail()) throw_zk(ZKInpFExc, 501);
  head.set_ref_id(head_id, -1);
  if (tail_id == head_id) throw_zk(ZKInpFExc, 501);
}

void zk_geometry_read_ref_v1_vector(AB_UM<double, double>& vector) {
  ZKFEModel* model = zk_current_fe_model();
  const int n = model->get_dimension();
  vector.SetSize(n, -1);
  ZKIStream& in = zkinp;
  for (int i = 1; i <= n; ++i) in >> vector(i);
  if (in.fail()) throw_zk(ZKInpFExc, 501);
}

ZKGeometry::UserRefV1 ZKGeometryRefV1::answer(int& head_node, int& tail_node, AB_UM<double, double>*& vector_out,
                                              CString*& x_out, CString*& y_out, CString*& z_out) const {
  head_node = static_cast<int>(head);
  tail_node = static_cast<int>(tail);
  vector_out = &vector;
  x_out = &x_eqn;
  y_out = &y_eqn;
  z_out = &z_eqn;
  if (head_node > 0 && tail_node > 0) return ZKGeometry::USER_REF_V1_NODES;
  if (vector.GetSize() == 3) return ZKGeometry::USER_REF_V1_VECTOR;
  if (!x_eqn.IsEmpty() && !y_eqn.IsEmpty() && !z_eqn.IsEmpty()) return ZKGeometry::USER_REF_V1_EQNS;
  return ZKGeometry::USER_REF_V1_NONE;
}

void* ZKGeometryRefV1::ref_id_item(const SId<int, int, ZKNode>& node, int32_t& scratch) {
  scratch = node.get_ref_id();
  return &scratch;
}

void* ZKGeometryRefV1::vector_item(const AB_UM<double, double>& vector, int k) {
  if (k > vector.GetSize()) return nullptr;
  return const_cast<double*>(&vector(k));
}

CString zk_geometry_length_unit() {
  ZKFEModel* model = zk_current_fe_model();
  return model->units[ZK_UNITS_LENGTH].name;
}
