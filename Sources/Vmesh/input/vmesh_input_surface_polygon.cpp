// The POLYGON lines after a SURFACE statement: the interior points of its control net by
// coordinates, by copy of another point or from a vertex, with weight and mesh size;
// POLYEND blends the points not given from the boundary.
#include <string>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_surface.h"

namespace {

// The order must match kKeywords, as the index found there is used as the enum value. PK_COUNT_OF
// is the table size and also the result for a word that is no keyword.
enum { PK_POLYGON, PK_XYZ, PK_POLY, PK_WEIGHT, PK_SIZE, PK_POLYEND, PK_SUR, PK_DEF, PK_UNI, PK_VERTEX, PK_DIR, PK_X,
       PK_Y, PK_Z, PK_XY, PK_YZ, PK_XZ, PK_F, PK_T, PK_N, PK_COUNT_OF };
constexpr const char* kKeywords[PK_COUNT_OF] = {"POLYGON", "XYZ", "POLY", "WEIGHT", "SIZE", "POLYEND", "SUR",
                                                 "DEF", "UNI", "VERTEX", "DIR", "X", "Y", "Z", "XY", "YZ",
                                                 "XZ", "F", "T", "N"};

int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, PK_COUNT_OF); }

// What one POLYGON line has given so far. The position has three exclusive sources: xyz, the
// indices pu and pv (negative when unused), or vertex. The size stays split into source, number
// and multiplier until complete resolves it.
struct Line {
  int seen[PK_COUNT_OF] = {};
  int previous = -1;
  bool xyz = false, weight = false, size = false, numeric_size = false;
  int size_source = -1;
  double multiplier = 1.0, x[3] = {}, w = 1.0, s = 0.0;
  int pu = -1, pv = -1;
  vmesh_vertex_rec* vertex = nullptr;
};

struct NetReader {
  vmesh_surface_statement& st;
  vmesh_surface_net& net;

  char* next() { return vmesh_get_next_token(nullptr); }

  // Takes the values that belong to keyword k and returns the first word after them, or null at
  // the end of the statement. The indices u and v serve only to refuse a point that copies itself.
  char* clause(Line& L, int k, int u, int v, const char* word) {
    switch (k) {
      case PK_XYZ:
        // After DIR, XYZ is a direction word with no coordinates. Only the other meaning counts as
        // a repeated clause, so the duplicity check is made here and not in line.
        if (L.previous == PK_DIR) return next();
        vmesh_check_keyword_duplicity(PK_XYZ, L.seen, word);
        if (L.pu >= 0) VMESH_INPUT_FAIL(4118, nullptr);
        if (L.vertex != nullptr) VMESH_INPUT_FAIL(3284, nullptr);
        for (int j = 0; j < 3; ++j) L.x[j] = vmesh_read_fpn(3090 + j) + st.shift[j];
        L.xyz = true;
        return next();
      case PK_POLY: {
        if (L.xyz) VMESH_INPUT_FAIL(4118, nullptr);
        if (L.vertex != nullptr) VMESH_INPUT_FAIL(3285, nullptr);
        const int pu = vmesh_read_int(3076), pv = vmesh_read_int(3077);
        // A source may lie on the boundary, unlike the point being set: with nu = 5 the source
        // index runs from 0 to 4, the target from 1 to 3.
        if (pu < 0 || pu > net.nu - 1) VMESH_INPUT_FAIL(3362, nullptr);
        if (pv < 0 || pv > net.nv - 1) VMESH_INPUT_FAIL(3363, nullptr);
        // Needs its own test: line marks the target as given before its clauses are read, so the
        // given test below would let it copy itself.
        if (pu == u && pv == v) VMESH_INPUT_FAIL(4100, nullptr);
        if (net.given_at(pu, pv) == 0) VMESH_INPUT_FAIL(3364, "%d %d", pu, pv);
        L.pu = pu, L.pv = pv;
        return next();
      }
      case PK_VERTEX: {
        if (L.xyz) VMESH_INPUT_FAIL(3284, nullptr);
        if (L.pu >= 0) VMESH_INPUT_FAIL(3285, nullptr);
        L.vertex = vmesh_input_existing_vertex(vmesh_read_int(3128));
        return next();
      }
      case PK_WEIGHT:
        L.w = vmesh_read_fpn(3102);
        // A negative weight needs a single span in at least one direction and is recorded in both
        // the statement and the surface.
        if (L.w < 0.0) {
          if (st.spans[0] != 1 && st.spans[1] != 1) VMESH_INPUT_FAIL(4066, nullptr);
          st.negative_weight = 1;
          net.surface->negative_weight = 1;
        }
        L.weight = true;
        return next();
      case PK_SIZE: {
        vmesh_set_pending_end(3103);
        char* w = vmesh_get_next_token("");
        const int s = lookup(w);
        L.size = true;
        if (s == PK_SUR || s == PK_DEF || s == PK_UNI) {
          L.size_source = s;
        } else if (s != PK_COUNT_OF) {
          VMESH_INPUT_FAIL(3033, "%s", w);
        } else {
          // The size factor is applied to a typed number only; SUR, DEF and UNI are looked up
          // later, in complete.
          L.s = vmesh_get_fpn_from_token(w) * vmesh_settings.o.size_factor;
          L.numeric_size = true;
        }
        char* after = next();
        // The star must be a word of its own, as in SIZE DEF * 0.5. Any other word is handed back
        // as the next clause.
        if (after == nullptr || std::string(after) != "*") return after;
        L.multiplier = vmesh_read_fpn(3105);
        if (L.multiplier < 0.0) VMESH_INPUT_FAIL(3142, nullptr);
        return next();
      }
      // Direction words are checked for order and skipped; nothing of them is stored for the
      // point.
      case PK_DIR: return next();
      case PK_X: case PK_Y: case PK_Z: case PK_XY: case PK_YZ: case PK_XZ: case PK_F:
        if (L.previous != PK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        return next();
      case PK_T: case PK_N:
        if (L.previous != PK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        vmesh_read_direction_components();
        return next();
      default:  // POLYGON, POLYEND, SUR, DEF, UNI
        VMESH_INPUT_FAIL(3033, "%s", word);
    }
  }

  void complete(Line& L, int u, int v) {
    const vmesh_options_rec& o = vmesh_settings.o;
    vmesh_ctrl_point_rec& P = net.at(u, v);
    if (!L.xyz && L.pu < 0 && L.vertex == nullptr) VMESH_INPUT_FAIL(3366, "%d %d", u, v);
    // A vertex or copied point supplies position, weight and size together; WEIGHT and SIZE on the
    // line then replace their own part.
    const vmesh_ctrl_point_rec* source = L.vertex != nullptr ? L.vertex->ctrl_point
                                         : L.pu >= 0         ? &net.at(L.pu, L.pv)
                                                             : nullptr;
    if (source != nullptr) {
      P.x = source->x, P.y = source->y, P.z = source->z;
      P.weight = L.weight ? L.w : source->weight;
      P.size = L.size ? static_cast<float>(L.s) : source->size;
    } else {
      P.x = L.x[0], P.y = L.x[1], P.z = L.x[2];
      P.weight = L.weight ? L.w : 1.0;
      P.size = static_cast<float>(L.size ? L.s : vmesh_settings.eff_default_size);
    }
    if (L.vertex != nullptr) vmesh_input_depend(VMESH_SURFACE, net.surface, VMESH_VERTEX, L.vertex);
    if (L.size) {
      double base = L.s;
      if (L.size_source == PK_SUR) {
        if (net.surface->size == 0.0f) VMESH_INPUT_FAIL(3367, "%d %d", u, v);
        base = net.surface->size;
      }
      if (L.size_source == PK_DEF) base = vmesh_settings.eff_default_size;
      if (L.size_source == PK_UNI) base = vmesh_settings.eff_uniform_size;
      // Replaces the provisional size set above: with a default of 2, SIZE DEF * 0.5 gives 1.
      P.size = static_cast<float>(L.multiplier * base);
    }
    // A typed size of 0 stays 0, whereas a zero from a source or a named size falls back to the
    // default. The warning is for a default that is zero too while both factors are nonzero.
    if (!L.numeric_size && P.size == 0.0f) {
      P.size = static_cast<float>(vmesh_settings.eff_default_size);
      if (vmesh_settings.eff_default_size == 0.0 && o.size_factor != 0.0 && net.surface->factor != 0.0f) {
        VMESH_WARNING(8213, "%d %d %d", u, v, st.id);
        ++vmesh_run.warning_count;
      }
    }
  }

  // One line; false after POLYEND.
  bool line() {
    char* w = vmesh_get_first_token(nullptr);
    // A missing word is treated like an unknown one and fails with 4135, so a net with fewer lines
    // than interior points must be closed by POLYEND.
    const int k = w != nullptr ? lookup(w) : PK_COUNT_OF;
    if (k != PK_POLYGON && k != PK_POLYEND) VMESH_INPUT_FAIL(4135, "%d %d %d", net.nu - 2, net.nv - 2, st.id);
    if (k == PK_POLYEND) {
      vmesh_interpolate_surface_ctrl_net(net.surface, net.given.data());
      return false;
    }
    const int u = vmesh_read_int(3073);
    if (u < 1 || u > net.nu - 2) VMESH_INPUT_FAIL(3360, nullptr);
    const int v = vmesh_read_int(3074);
    if (v < 1 || v > net.nv - 2) VMESH_INPUT_FAIL(3361, nullptr);
    if (net.given_at(u, v) != 0) VMESH_INPUT_FAIL(3365, "%d %d", u, v);
    // Set before the clauses run; a second line for the same point then fails with 3365.
    net.given_at(u, v) = 1;
    Line L;
    L.seen[PK_POLYGON] = 1;
    w = next();
    while (w != nullptr) {
      const std::string word = w;
      const int key = vmesh_read_clause_keyword(w, kKeywords, PK_COUNT_OF, nullptr);
      // XYZ is left out because it may be a direction word, which only clause can tell from the
      // previous keyword.
      if (key != PK_XYZ) vmesh_check_keyword_duplicity(key, L.seen, word.c_str());
      w = clause(L, key, u, v, word.c_str());
      // Updated after the clause, so that clause still sees the keyword before its own.
      L.previous = key;
    }
    complete(L, u, v);
    return true;
  }
};

}  // namespace

void vmesh_input_surface_ctrl_polygon(vmesh_surface_statement& st, vmesh_surface_net& net) {
  const int inner = (net.nu - 2) * (net.nv - 2);
  NetReader reader{st, net};
  // A 5 by 4 net has 3 * 2 = 6 interior points. Repeats are refused, so that many lines fill them
  // all, and the loop then ends without reading a POLYEND. With no interior points it reads
  // nothing.
  for (int left = inner; left > 0; --left)
    if (!reader.line()) break;
}

