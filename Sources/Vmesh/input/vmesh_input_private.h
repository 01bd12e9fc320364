// What the statement readers share: the clause words of a CURVE statement as read, and
// small helpers of the readers.
#pragma once

#include <string>
#include <vector>

#include "Vmesh/vmesh_input.h"

// A statement's local record named for the error clean-up while the statement is read.
// The mesher's own errors clean up before they leave the reader; an engine exception (the
// evaluator's, for a quoted word in a number slot) leaves the reader's frame first, so the
// record is released and its name taken back here, before the clean-up could reach it.
template <class STATEMENT>
class vmesh_statement_in_reading {
 public:
  vmesh_statement_in_reading(STATEMENT*& named, STATEMENT& s, void (*release)(STATEMENT&))
      : named_(named), s_(s), release_(release) {
    named_ = &s_;
  }
  ~vmesh_statement_in_reading() {
    if (named_ != &s_) return;
    named_ = nullptr;
    release_(s_);
  }
  vmesh_statement_in_reading(const vmesh_statement_in_reading&) = delete;
  vmesh_statement_in_reading& operator=(const vmesh_statement_in_reading&) = delete;

 private:
  STATEMENT*& named_;
  STATEMENT& s_;
  void (*release_)(STATEMENT&);
};

// What a CURVE statement asked for beyond the fields it set directly on the curve.
struct vmesh_curve_statement {
  int seen[65] = {};
  int degree_given = 0;  // ORDER or DEGREE with a value
  int spans = 1;
  std::vector<double> knots;            // KNOTS
  std::vector<int16_t> multiplicities;  // MULTIPLICITY
  std::vector<double> knot_vector;      // KNOTVECTOR
  std::vector<double> poly_sizes;
  bool poly_def = false, poly_uni = false;
  bool size_given = false;
  int size_cur = 0, size_sur = 0, size_def = 0, size_uni = 0;
  double size_multiplier = 1.0;
  bool reparam = false, keep_param = false;
  double t_start = 0.0, t_end = 0.0;
  vmesh_curve_rec* duplicated = nullptr;
  vmesh_curve_rec* mirror = nullptr;
  bool mirror_given = false;
  vmesh_list_rec* coinciding = nullptr;
  int start_line = 0;
};

// Keyword indices of the CURVE statement that completion reads back.
enum {
  CK_VIRTUAL = 0, CK_ORDER, CK_DEGREE, CK_SPANS, CK_KNOTS, CK_MULTIPLICITY, CK_KNOTVECTOR, CK_REPARAM, CK_KEEP_PARAM,
  CK_FIXED, CK_CURVE, CK_SURFACE, CK_VERTEX, CK_SIZE, CK_RATE, CK_DENSITY, CK_NOSPLIT, CK_FACTOR, CK_PROPERTY,
  CK_HIDDEN, CK_SWAP, CK_SMEAR, CK_ANGLE, CK_OUTPUT, CK_ELEM, CK_NODE, CK_BASSOC, CK_COUNT, CK_POLYSIZE, CK_CUR,
  CK_SUR, CK_DEF, CK_UNI, CK_YES, CK_NO, CK_FIT, CK_ITER, CK_LIMIT, CK_DIR, CK_X, CK_Y, CK_Z, CK_XY, CK_YZ, CK_XZ,
  CK_XYZ, CK_F, CK_T, CK_N, CK_TRANSITION, CK_EQUIDISTANT, CK_DUPLICATE, CK_COINCIDE, CK_SLAVE, CK_MASTER,
  CK_NOSLAVE, CK_NOMASTER, CK_MIRROR, CK_WEAK, CK_SIMPLE, CK_OCTREE, CK_ELEMGROUP, CK_NODEPROP, CK_ELEMPROP,
  CK_SHIFT, CK_COUNT_OF
};

// What a VERTEX statement asked for of the vertex record's flags.
struct vmesh_vertex_request {
  int fixed = 0, hidden = 0, property = 0, output_nodes = 0, output_elems = 1;
  int slave = 0, master = 0, noslave = 0, nomaster = 0;
  float factor = 1.0f;
  double effective_size = 0.0;
  char* node_property = nullptr;  // C library allocation
};

// "dependent is built on base" on both sides, once (kinds without records of the registry
// keep no such links).
void vmesh_input_depend(int dependent_kind, void* dependent, int base_kind, void* base);

// The vertex record's side of a VERTEX statement (one place for the record calls).
void vmesh_input_store_vertex_request(vmesh_vertex_rec* vertex, const vmesh_vertex_request& request,
                                      vmesh_list_rec* coinciding);
void vmesh_input_fix_vertex_to_vertex(vmesh_vertex_rec* vertex, vmesh_vertex_rec* parent);
void vmesh_input_fix_vertex_to_curve(vmesh_vertex_rec* vertex, vmesh_curve_rec* curve, double t);
void vmesh_input_fix_vertex_to_surface(vmesh_vertex_rec* vertex, vmesh_surface_rec* surface, double u, double v);
// The parameters of the surface's point nearest to P and its distance.
void vmesh_input_project_on_surface(const vmesh_surface_rec* surface, const vmesh_ctrl_point_rec* P, double* u,
                                    double* v, double* distance);
// The parameter of the curve's point nearest to P and its distance.
double vmesh_input_project_on_curve(const vmesh_curve_rec* curve, const vmesh_ctrl_point_rec* P, double* distance);

// Completes the curve once its clauses are read (checks, knots, geometry, links).
void vmesh_complete_curve(vmesh_curve_rec* curve, vmesh_curve_statement& statement);

// A required number read with its missing-value message.
double vmesh_read_fpn(int number);
int vmesh_read_int(int number);
double vmesh_read_fpn_text(const char* text);
// "Keyword X not expected (keyword DIR missing)" for the keyword's name.
[[noreturn]] void vmesh_raise_direction_error(const char* name);
// The three ignored components of T and N after DIR.
void vmesh_read_direction_components();
// Entities named by id that must exist (3219, 3220, 3218).
vmesh_curve_rec* vmesh_input_existing_curve(int id);
vmesh_surface_rec* vmesh_input_existing_surface(int id);
vmesh_vertex_rec* vmesh_input_existing_vertex(int id);
// A required YES or NO of the table; any other word is an unexpected keyword (3033).
int vmesh_read_yes_no(int missing, const char* const* table, int count, int yes, int no);
// The index of a clause keyword: 3033 for a word outside the table, then the duplicity
// check against seen (none when null).
int vmesh_read_clause_keyword(char* word, const char* const* table, int count, int* seen);
// FIT {YES, NO} (clause 0), ITER n (1) and LIMIT x (2): read and checked, not stored.
void vmesh_read_fitting_clause(int clause, const char* const* table, int count, int yes, int no);
// A string from the C library's allocation as a record string (new[]).
char* vmesh_take_record_string(char* text);

// Raises the numbered input error with the formatted parameters.
#define VMESH_INPUT_FAIL(number, ...) VMESH_ERROR(VMESH_INPUT_ERROR, number, __func__, __VA_ARGS__)

// Restores the engine input's line counter when a statement's completion ends.
struct vmesh_line_scope {
  int saved;
  explicit vmesh_line_scope(int line) : saved(vmesh_get_input_line()) { vmesh_set_input_line(line); }
  ~vmesh_line_scope() { vmesh_set_input_line(saved); }
  vmesh_line_scope(const vmesh_line_scope&) = delete;
  vmesh_line_scope& operator=(const vmesh_line_scope&) = delete;
};
