// Operand readers and the user direction v1 shared by the plane and solid geometries.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

// The source the operand readers' input errors name while a geometry's reader runs (the
// readers' own file outside one); one per thread, restored when the scope ends.
class ZKGeometryReadSource {
 public:
  explicit ZKGeometryReadSource(const char* source);
  ~ZKGeometryReadSource();
  ZKGeometryReadSource(const ZKGeometryReadSource&) = delete;
  ZKGeometryReadSource& operator=(const ZKGeometryReadSource&) = delete;

 private:
  const char* previous_;
};

// An input error naming the running geometry reader as its source.
[[noreturn]] void zk_geometry_input_error(int number);

// A real operand: 502 when the input has ended, 501 when it is no number.
double zk_geometry_read_real();
// A quoted operand: 501 when no quoted text follows.
void zk_geometry_read_quotation(CString& text);
// REF_V1_IDS: tail id, then head id, each set at once; 501 for a bad id or equal ids.
void zk_geometry_read_ref_v1_ids(SId<int, int, ZKNode>& tail, SId<int, int, ZKNode>& head);
// REF_V1_VECTOR: as many components as the current model's dimension; 501 when one fails.
void zk_geometry_read_ref_v1_vector(AB_UM<double, double>& vector);

// The stored user direction v1: nodes when both are set, else a vector of exactly three
// components, else three expressions, else none.
struct ZKGeometryRefV1 {
  SId<int, int, ZKNode>& head;
  SId<int, int, ZKNode>& tail;
  AB_UM<double, double>& vector;
  CString& x_eqn;
  CString& y_eqn;
  CString& z_eqn;

  ZKGeometry::UserRefV1 answer(int& head_node, int& tail_node, AB_UM<double, double>*& vector_out, CString*& x_out,
                               CString*& y_out, CString*& z_out) const;
  // Item value of "RHead" / "RTail": the node's input id in the scratch integer.
  static void* ref_id_item(const SId<int, int, ZKNode>& node, int32_t& scratch);
  // Item value of component k of the vector; null when the vector is shorter.
  static void* vector_item(const AB_UM<double, double>& vector, int k);
};

// The current model's length unit name (ZKAllocExc 401 without a current model).
CString zk_geometry_length_unit();
// The current model's force unit name (ZKAllocExc 401 without a current model).
CString zk_geometry_force_unit();
// A label formatted from a printf format with one integer ("Mat%2i").
CString zk_geometry_numbered_label(const char* format, int k);
// Whether x lies in [-1, 1], the ends by is_equal with the tiny tolerances.
bool zk_geometry_inside_unit_range(double x);
// An integer operand: 502 when the input has ended, 501 when it is no integer.
int zk_geometry_read_int();

// The mean of the coordinates of the element's first max_nodes nodes (all when 0), in
// three components (0 beyond a node's own); false when the element has no node.
bool zk_geometry_element_centre(ZKFEModel* model, ZKElement* element, int max_nodes, double centre[3]);
// The head node's coordinates minus the tail node's, dim components (1..3) into v(1..dim)
// of a vector of three rows.
void zk_geometry_node_difference(ZKFEModel* model, int head, int tail, int dim, AB_UM<double, double>& v);
// An expression in x, y, z evaluated with the input stream's evaluator (on a copy, so
// that parallel element loops do not share its state); ZKInpFExc 528 when it fails.
double zk_geometry_evaluate_xyz(const CString& eqn, const double at[3]);
// The reference normal of a truss or spring geometry for an element (its use_user_ref_vn
// decides): three rows and 1, or an empty vector and 0.
int zk_geometry_calculate_ref_vn(ZKGeometry& geometry, ZKElement* element, ZKFEModel* model,
                                 AB_UM<double, double>& v);
// Registers "ELEMENT_CS_DIMENSIONS" at "ELEMENTS" in the current model's register when it
// is not there and its item class is in the class lists (the beam and shell elements fill
// it); nothing while that class is missing.
void zk_geometry_register_cs_dimensions();
