// The POLYGON lines after a free curve: its inner control points by coordinates, by copy
// of another point of the polygon or from a vertex, with weight and mesh size; POLYEND
// spreads the points not given along the chord.
#include <string>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"

namespace {

// The order must match kKeywords, because lookup returns a position in that table. PK_COUNT_OF
// doubles as the table's length and as the result for a word that is no keyword.
enum { PK_POLYGON, PK_XYZ, PK_POLY, PK_WEIGHT, PK_SIZE, PK_POLYEND, PK_CUR, PK_DEF, PK_UNI, PK_VERTEX, PK_DIR, PK_X,
       PK_Y, PK_Z, PK_XY, PK_YZ, PK_XZ, PK_F, PK_T, PK_N, PK_COUNT_OF };
constexpr const char* kKeywords[PK_COUNT_OF] = {"POLYGON", "XYZ", "POLY", "WEIGHT", "SIZE", "POLYEND", "CUR",
                                                 "DEF", "UNI", "VERTEX", "DIR", "X", "Y", "Z", "XY", "YZ",
                                                 "XZ", "F", "T", "N"};

int lookup(char* word) { return vmesh_get_keyword_index(word, kKeywords, PK_COUNT_OF); }

// One POLYGON line's requests.
struct Line {
  int seen[PK_COUNT_OF] = {};
  // Key of the clause read just before; XYZ and the direction words are accepted or refused
  // depending on whether it was DIR.
  int previous = -1;
  bool xyz = false, weight = false, size = false, numeric_size = false;
  int size_source = -1;  // CUR, DEF or UNI
  double multiplier = 1.0;
  // -1 means no POLY clause, as 0 is a valid point index.
  int poly = -1;
  vmesh_vertex_rec* vertex = nullptr;
  double x[3] = {}, w = 1.0, s = 0.0;
};

// Reads the lines one by one and shares the given flags with its caller. A flag is set once its
// point has a line, which limits what POLY may copy and tells the POLYEND step what is left to
// fill.
struct PolygonReader {
  vmesh_curve_rec* c;
  std::vector<int>& given;
  int n;

  vmesh_ctrl_point_rec* point(int i) { return c->polygon[0][i]; }

  // Reads a source keyword or a number, then an optional "*" with a multiplier. Returns the next
  // word, or null at the end of the line. The source is just recorded here; complete turns it into
  // a size.
  char* size_clause(Line& L) {
    vmesh_set_pending_end(3103);
    char* w = vmesh_get_next_token("");
    const int k = lookup(w);
    L.size = true;
    if (k == PK_CUR || k == PK_DEF || k == PK_UNI) {
      L.size_source = k;
    } else if (k != PK_COUNT_OF) {
      VMESH_INPUT_FAIL(3033, "%s", w);
    } else {
      // A typed number is scaled by the global factor here: 0.2 with a factor of 0.5 is stored as
      // 0.1, and "* 3" later makes it 0.3.
      L.s = vmesh_get_fpn_from_token(w) * vmesh_settings.o.size_factor;
      L.numeric_size = true;
    }
    char* after = vmesh_get_next_token(nullptr);
    if (after == nullptr || std::string(after) != "*") return after;
    L.multiplier = vmesh_read_fpn(3105);
    if (L.multiplier < 0.0) VMESH_INPUT_FAIL(3142, nullptr);
    return vmesh_get_next_token(nullptr);
  }

  // Handles one clause and returns the word that opens the next one, or null at the end of the
  // line. XYZ, POLY and VERTEX exclude one another in whichever order they come.
  char* clause(Line& L, int k, int i, const char* word) {
    switch (k) {
      case PK_XYZ:
        // After DIR this word names a direction and has no coordinates of its own, so it neither
        // reads numbers nor counts as a repeated XYZ.
        if (L.previous == PK_DIR) return vmesh_get_next_token(nullptr);
        vmesh_check_keyword_duplicity(PK_XYZ, L.seen, word);
        if (L.poly >= 0) VMESH_INPUT_FAIL(4109, nullptr);
        if (L.vertex != nullptr) VMESH_INPUT_FAIL(3263, nullptr);
        L.x[0] = vmesh_read_fpn(3090) + vmesh_input_state.curve_shift[0];
        L.x[1] = vmesh_read_fpn(3091) + vmesh_input_state.curve_shift[1];
        L.x[2] = vmesh_read_fpn(3092) + vmesh_input_state.curve_shift[2];
        L.xyz = true;
        return vmesh_get_next_token(nullptr);
      case PK_POLY: {
        if (L.xyz) VMESH_INPUT_FAIL(4109, nullptr);
        if (L.vertex != nullptr) VMESH_INPUT_FAIL(3264, nullptr);
        const int j = vmesh_read_int(3075);
        if (j < 0 || j > n - 1) VMESH_INPUT_FAIL(3355, nullptr);
        // Has to be tested separately, because the point's own flag is already set when its
        // clauses are read and the test below would let it through.
        if (j == i) VMESH_INPUT_FAIL(4099, nullptr);
        // The source must have been read earlier, or be an end point; a reference to a later point
        // would copy unset values.
        if (given[j] == 0) VMESH_INPUT_FAIL(3356, "%d", j);
        L.poly = j;
        return vmesh_get_next_token(nullptr);
      }
      case PK_WEIGHT:
        L.w = vmesh_read_fpn(3102);
        if (L.w < 0.0) {
          // Negative weights are accepted on a curve of a single span.
          if (c->spans != 1) VMESH_INPUT_FAIL(4066, nullptr);
          c->negative_weight = 1;
        }
        L.weight = true;
        return vmesh_get_next_token(nullptr);
      case PK_SIZE: return size_clause(L);
      case PK_VERTEX: {
        if (L.xyz) VMESH_INPUT_FAIL(3263, nullptr);
        if (L.poly >= 0) VMESH_INPUT_FAIL(3264, nullptr);
        L.vertex = vmesh_input_existing_vertex(vmesh_read_int(3128));
        return vmesh_get_next_token(nullptr);
      }
      case PK_DIR: return vmesh_get_next_token(nullptr);
      // Direction words are checked for their place after DIR, and nothing from them is kept in
      // the Line.
      case PK_X: case PK_Y: case PK_Z: case PK_XY: case PK_YZ: case PK_XZ: case PK_F:
        if (L.previous != PK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        return vmesh_get_next_token(nullptr);
      case PK_T: case PK_N:
        if (L.previous != PK_DIR) vmesh_raise_direction_error(kKeywords[k]);
        vmesh_read_direction_components();
        return vmesh_get_next_token(nullptr);
      default:  // POLYGON, POLYEND, CUR, DEF, UNI cannot open a clause
        VMESH_INPUT_FAIL(3033, "%s", word);
    }
  }

  // Runs after the whole line is read, because the clauses may come in any order: a WEIGHT or SIZE
  // given before POLY still overrides the copied value.
  void complete(Line& L, int i) {
    vmesh_ctrl_point_rec* P = point(i);
    if (!L.xyz && L.poly < 0 && L.vertex == nullptr) VMESH_INPUT_FAIL(3358, "%d", i);
    const vmesh_ctrl_point_rec* source = nullptr;
    if (L.vertex != nullptr) {
      source = L.vertex->ctrl_point;
      vmesh_input_depend(VMESH_CURVE, c, VMESH_VERTEX, L.vertex);
    }
    if (L.poly >= 0) source = point(L.poly);
    if (source != nullptr) {
      P->x = source->x, P->y = source->y, P->z = source->z;
      P->weight = L.weight ? L.w : source->weight;
      P->size = L.size ? static_cast<float>(L.s) : source->size;
    } else {
      P->x = L.x[0], P->y = L.x[1], P->z = L.x[2];
      P->weight = L.weight ? L.w : 1.0;
      P->size = static_cast<float>(L.size ? L.s : vmesh_settings.eff_default_size);
    }
    // Replaces the provisional size set above now that its source is known. CUR needs a nonzero
    // size on the curve.
    if (L.size) {
      double size = L.s;
      if (L.size_source == PK_CUR) {
        if (c->size == 0.0f) VMESH_INPUT_FAIL(3359, "%d", i);
        size = c->size;
      }
      if (L.size_source == PK_DEF) size = vmesh_settings.eff_default_size;
      if (L.size_source == PK_UNI) size = vmesh_settings.eff_uniform_size;
      P->size = static_cast<float>(size * L.multiplier);
    }
    // A zero that was typed as a number is respected; a zero from elsewhere falls back to the
    // default size. The warning is kept for when that is zero too although sizes are in use.
    if (P->size == 0.0f && !L.numeric_size) {
      P->size = static_cast<float>(vmesh_settings.eff_default_size);
      if (P->size == 0.0f && vmesh_settings.o.size_factor != 0.0 && c->factor != 0.0f) {
        VMESH_WARNING(8212, "%d %d", i, c->id);
        ++vmesh_run.warning_count;
      }
    }
  }

  // One line; false after POLYEND.
  bool line() {
    char* w = vmesh_get_first_token(nullptr);
    const int k = w != nullptr ? lookup(w) : PK_COUNT_OF;
    if (k != PK_POLYGON && k != PK_POLYEND) VMESH_INPUT_FAIL(4117, "%d %d", n - 2, c->id);
    if (k == PK_POLYEND) {
      vmesh_interpolate_curve_ctrl_point_sizes(c, given.data());
      return false;
    }
    const int i = vmesh_read_int(3072);
    if (i < 1 || i > n - 2) VMESH_INPUT_FAIL(3354, nullptr);
    if (given[i] != 0) VMESH_INPUT_FAIL(3357, "%d", i);
    // Set before the clauses are read; a second line for the same point then fails on the test
    // above.
    given[i] = 1;
    Line L;
    L.seen[PK_POLYGON] = 1;
    w = vmesh_get_next_token(nullptr);
    while (w != nullptr) {
      const std::string word = w;
      const int key = vmesh_read_clause_keyword(w, kKeywords, PK_COUNT_OF, nullptr);
      // XYZ is left out because it may appear both as coordinates and after DIR; clause does its
      // check.
      if (key != PK_XYZ) vmesh_check_keyword_duplicity(key, L.seen, word.c_str());
      w = clause(L, key, i, word.c_str());
      L.previous = key;
    }
    complete(L, i);
    return true;
  }
};

}  // namespace

void vmesh_input_curve_ctrl_polygon(vmesh_curve_rec* c) {
  const int n = c->ctrl_count;
  if (n - 2 <= 0) return;
  std::vector<int> given(static_cast<std::size_t>(n), 0);
  // The two ends belong to the vertices and count as given, so POLY 0 or POLY n - 1 can be copied
  // from the first line on.
  given[0] = given[n - 1] = 1;
  PolygonReader reader{c, given, n};
  // Stops after n - 2 lines, so no POLYEND is looked for once each inner point has its own line.
  // With n = 5 that is three lines, or fewer if POLYEND comes first.
  for (int k = 0; k < n - 2; ++k)
    if (!reader.line()) break;
}
