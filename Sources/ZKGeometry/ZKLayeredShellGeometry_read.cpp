// ZKLayeredShellGeometry::read: the layer and depth keywords, then the section completed
// to the isoparametric depth, the reinforcement outside it dropped and the shell result
// items registered.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads a layered shell section keyword by keyword and then brings it to the depth of 2 that the
// layer positions are based on. Keywords work on a current layer kind and number, so a material or
// thickness goes to whatever layer was selected last. After the last keyword zero solid layers are
// filled up or the section is scaled, then reinforcement outside the depth is dropped, which needs
// the scaled positions, and finally the shell result items are registered. The keyword lookup's
// result is switched on these enumerators, so they must keep the order of
// ZK_LAYERED_SHELL_GEOMETRY_KEYWORDS.
enum Keyword {
  SOLID, REINFORCEMENT, LAYER, MATERIAL, THICKNESS, KW_POSITION, DIAMETER, IGNORE_REF_THICKNESS, SAME_AS, REVERSE_DEPTH,
  DETECT_DEPTH, SET_DEPTH_T, SET_DEPTH_R, SET_DEPTH_S, SET_DEPTH_REVERSED_T, SET_DEPTH_REVERSED_R,
  SET_DEPTH_REVERSED_S, DETECT_VECTOR, DETECT_DEPTH_IDS, DETECT_DEPTH_X_EQN, DETECT_DEPTH_Y_EQN, DETECT_DEPTH_Z_EQN,
  REF_V1_IDS, REF_V1_VECTOR, REF_V1_X_EQN, REF_V1_Y_EQN, REF_V1_Z_EQN, REF_THICK, INTERFACE, REDUCE_TAU_XY,
  REDUCE_TAU_XZ_YZ, FULL_TAU, THICKNESS_EQN, TOP_NODES_SELECTION
};

// Every failure is 501 here, also when the input has ended.
template <class T>
T read_value() {
  T value{};
  if ((zkinp >> value).fail()) throw_zk(ZKInpFExc, 501);
  return value;
}

// Three components are required whatever the model's dimension, because the vector is later
// accepted only with exactly three rows.
void read_three(AB_UM<double, double>& v) {
  v.SetSize(3, -1);
  ZKIStream& in = zkinp;
  for (int i = 1; i <= 3; ++i) in >> v(i);
  if (in.fail()) throw_zk(ZKInpFExc, 501);
}

// The five arrays describe one layer between them and must shrink together. Layers above j move
// down by one number.
void remove_rfc_layer(ZKLayeredShellGeometry& g, int j) {
  g.rfc_materials.RemoveAtF(j);
  g.rfc_thicknesses.RemoveAtF(j);
  g.rfc_positions.RemoveAtF(j);
  g.rfc_diameters.RemoveAtF(j);
  g.rfc_options.RemoveAtF(j);
}

}  // namespace

void ZKLayeredShellGeometry::read() {
  constexpr int n = static_cast<int>(std::size(ZK_LAYERED_SHELL_GEOMETRY_KEYWORDS));
  bool solid = true;
  int layer = 0;  // the current layer; 0 none
  // The current layer of the current kind; after SOLID or REINFORCEMENT it may lie
  // beyond the arrays of the new kind, which is an input error, never a write past them.
  auto current = [&]() {
    const int size = solid ? number_of_solid_layers() : number_of_rfc_layers();
    if (layer < 1 || layer > size) throw_zk(ZKInpFExc, 501);
    return layer;
  };
  // Position, diameter and the reference thickness option exist for reinforcement alone, so under
  // the solid kind they are input errors.
  auto reinforcement_layer = [&]() {
    if (solid) throw_zk(ZKInpFExc, 501);
    return current();
  };
  for (bool more = true; more;) {
    switch (zkinp.read_keyword(n, ZK_LAYERED_SHELL_GEOMETRY_KEYWORDS)) {
      case SOLID: solid = true; break;
      case REINFORCEMENT: solid = false; break;
      case LAYER: {
        const int k = read_value<int>();
        if (k < 1) throw_zk(ZKInpFExc, 501);
        layer = k;
        if (solid && number_of_solid_layers() < k) {
          const int old = number_of_solid_layers();
          solid_materials.SetSize(k, -1);
          solid_thicknesses.SetSize(k, -1);
          // Naming a layer creates those below it as well: layer 3 on an empty section adds 1 to 3
          // with no material and thickness 0. A solid thickness left at 0 later takes a share of
          // the free depth.
          for (int i = old + 1; i <= k; ++i) {
            solid_materials(i).attach_id(0);
            solid_thicknesses(i) = 0.0;
          }
        } else if (!solid && number_of_rfc_layers() < k) {
          const int old = number_of_rfc_layers();
          // All five arrays grow in one go, since one layer number indexes them all.
          rfc_materials.SetSize(k, -1);
          rfc_thicknesses.SetSize(k, -1);
          rfc_positions.SetSize(k, -1);
          rfc_diameters.SetSize(k, -1);
          rfc_options.SetSize(k, -1);
          for (int i = old + 1; i <= k; ++i) {
            rfc_materials(i).attach_id(0);
            rfc_thicknesses(i) = rfc_positions(i) = rfc_diameters(i) = 0.0;
            rfc_options(i) = 0;
          }
        }
        break;
      }
      case MATERIAL: {
        const int k = current();
        const int m = read_value<int>();
        if (m < 0) throw_zk(ZKInpFExc, 501);  // 0 is no material; no id is negative
        (solid ? solid_materials : rfc_materials)(k).set_ref_id(m, -1);
        break;
      }
      case THICKNESS: {
        const int k = current();
        (solid ? solid_thicknesses : rfc_thicknesses)(k) = read_value<double>();
        break;
      }
      case KW_POSITION: {
        const int k = reinforcement_layer();
        rfc_positions(k) = read_value<double>();
        break;
      }
      case DIAMETER: {
        const int k = reinforcement_layer();
        rfc_diameters(k) = read_value<double>();
        break;
      }
      case IGNORE_REF_THICKNESS: rfc_options(reinforcement_layer()) |= ZK_LAYER_IGNORE_REF_THICKNESS; break;
      case SAME_AS: {
        const int k = current();
        const int j = read_value<int>();
        if (j < 1 || j > (solid ? number_of_solid_layers() : number_of_rfc_layers())) throw_zk(ZKInpFExc, 501);
        // The values are copied as they stand now; a later change to layer j does not reach layer
        // k.
        if (solid) {
          solid_thicknesses(k) = solid_thicknesses(j);
          solid_materials(k) = solid_materials(j);
        } else {
          rfc_positions(k) = rfc_positions(j);
          rfc_thicknesses(k) = rfc_thicknesses(j);
          rfc_materials(k) = rfc_materials(j);
          rfc_options(k) = rfc_options(j);
        }
        break;
      }
      case REVERSE_DEPTH: reverse_depth = 1; break;
      case DETECT_DEPTH: depth_detection = 1; break;
      // These six codes are the ones get_detect_depth_vector stores when it finds the top face, so
      // the two places must agree.
      case SET_DEPTH_T: depth_detection = -1; break;
      case SET_DEPTH_R: depth_detection = -2; break;
      case SET_DEPTH_S: depth_detection = -3; break;
      case SET_DEPTH_REVERSED_T: depth_detection = -4; break;
      case SET_DEPTH_REVERSED_R: depth_detection = -5; break;
      case SET_DEPTH_REVERSED_S: depth_detection = -6; break;
      case DETECT_VECTOR: read_three(depth_vector); break;
      // The input gives the tail first, hence the order of arguments.
      case DETECT_DEPTH_IDS: zk_geometry_read_ref_v1_ids(depth_tail_node, depth_head_node); break;
      case DETECT_DEPTH_X_EQN: zk_geometry_read_quotation(depth_x_eqn); break;
      case DETECT_DEPTH_Y_EQN: zk_geometry_read_quotation(depth_y_eqn); break;
      case DETECT_DEPTH_Z_EQN: zk_geometry_read_quotation(depth_z_eqn); break;
      case REF_V1_IDS: zk_geometry_read_ref_v1_ids(ref_tail_node, ref_head_node); break;
      case REF_V1_VECTOR: read_three(ref_vector); break;
      case REF_V1_X_EQN: zk_geometry_read_quotation(ref_x_eqn); break;
      case REF_V1_Y_EQN: zk_geometry_read_quotation(ref_y_eqn); break;
      case REF_V1_Z_EQN: zk_geometry_read_quotation(ref_z_eqn); break;
      case REF_THICK: ref_thickness = read_value<double>(); break;
      case INTERFACE: zk_geometry_read_quotation(interface_nodes); break;
      case REDUCE_TAU_XY: reduce_tau_xy = 1; break;
      case REDUCE_TAU_XZ_YZ: reduce_tau_xz_yz = 1; break;
      case FULL_TAU: reduce_tau_xy = reduce_tau_xz_yz = 0; break;
      case THICKNESS_EQN: zk_geometry_read_quotation(thickness_eqn); break;
      case TOP_NODES_SELECTION:
        zk_geometry_read_quotation(top_nodes_selection);
        // The new list has not been sorted yet, and detection is switched on; a later depth
        // keyword can still override that.
        top_nodes_sorted_step = -1;
        depth_detection = 1;
        break;
      default: more = false; break;
    }
  }

  // Complete the section: zero solid layers share what the others leave of the depth 2,
  // else everything is scaled so that the stack fills it.
  double c = 0.0;
  int zeros = 0;
  for (int i = 1; i <= number_of_solid_layers(); ++i) {
    c += solid_thicknesses(i);
    if (std::fabs(solid_thicknesses(i)) <= 1e-10) ++zeros;
  }
  // Without reinforcement these start values make top - bottom a huge negative number, so c stays
  // the sum of the solid thicknesses.
  double top = -1e20, bottom = 1e20;
  for (int j = 1; j <= number_of_rfc_layers(); ++j) {
    top = std::max(top, rfc_positions(j) + rfc_diameters(j) / 2.0);
    bottom = std::min(bottom, rfc_positions(j) - rfc_diameters(j) / 2.0);
  }
  c = std::max(c, top - bottom);
  // Solid layers of 0.5, 0 and 0 give c = 0.5 and two zeros, so each zero layer gets (2 - 0.5) / 2
  // = 0.75. When the given layers already exceed the depth, the other branch scales instead.
  if (zeros >= 1 && c < 2.0000000001) {
    for (int i = 1; i <= number_of_solid_layers(); ++i)
      if (std::fabs(solid_thicknesses(i)) <= 1e-10) solid_thicknesses(i) = (2.0 - c) / zeros;
  } else if (std::fabs(c - 2.0) > 1e-10 && c > 1e-10) {
    // A stack without extent (c = 0) cannot be scaled: 2/c would make every value inf or NaN.
    const double f = 2.0 / c;
    // With no wider reinforcement, solid layers 0.1 and 0.3 give c = 0.4 and f = 5, so they become
    // 0.5 and 1.5; reinforcement positions follow by the same factor.
    for (int i = 1; i <= number_of_solid_layers(); ++i) solid_thicknesses(i) *= f;
    for (int j = 1; j <= number_of_rfc_layers(); ++j) {
      rfc_positions(j) *= f;
      rfc_thicknesses(j) *= f;
    }
  }

  const CString own_label = label(zk_current_fe_model());
  // Going from the last layer down keeps the numbers of the layers still to be checked unchanged
  // by a removal, so the message names each layer by its input number.
  for (int j = number_of_rfc_layers(); j >= 1; --j) {
    if (zk_geometry_inside_unit_range(rfc_positions(j))) continue;
    zk_issue_message("ZKUtils_MFC", 810, zkint_to_zkstring(j, 0), own_label);
    remove_rfc_layer(*this, j);
  }

  ZKOutputRegister& output = zk_current_output_register();
  int id = -1;
  // The lookup keeps a second section from registering the item again.
  if (output.find_data_attr("M_N_Q_SHELL", "ELEMENT_NODES", -1, 0) < 1)
    output.register_data(new ZKData_INTEG_IP_TO_NODES(-1, "M_N_Q_SHELL"), id, nullptr, nullptr, 1);
  id = -1;
  if (output.find_data_attr("SHELL_MEMBRANE_STRAIN", "ELEMENT_NODES", -1, 0) < 1)
    output.register_data(new ZKData_SHELL_MEMBRANE_STRAIN(), id, nullptr, nullptr, 1);
  zk_geometry_register_cs_dimensions();
}
