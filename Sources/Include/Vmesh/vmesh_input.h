// The mesher's inline input: the words of a statement, numbers, quoted strings and keyword
// tables, the statement readers of vertices, curves and surfaces, and the block reader
// that registers what they build.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geometry.h"

struct vmesh_region_rec;
struct vmesh_patch_rec;
struct vmesh_interface_rec;

// Every word of the input lands in this buffer; a longer word is an input error.
constexpr int VMESH_INPUT_BUFFER_SIZE = 10240;
extern char vmesh_input_buffer[VMESH_INPUT_BUFFER_SIZE + 1];

// ---- words ----
// The message a missing required word raises: a numbered one, or an unnumbered text.
void vmesh_set_pending_end(int number);
void vmesh_set_pending_text(const char* text);
char* vmesh_get_next_record();
// Null text: the word is optional (null at the end); else its absence is the pending error.
char* vmesh_get_first_token(const char* text);
char* vmesh_get_next_token(const char* text);
double vmesh_get_fpn_from_token(char* word);
int vmesh_get_int_from_token(char* word);
double vmesh_get_next_fpn(const char* text);
int vmesh_get_next_int(const char* text);
// A copy of the quoted text (free with std::free), or null when optional and absent.
char* vmesh_get_string_from_token(char* word, char quote, int required, int escape);
char* vmesh_get_next_string(const char* text, char quote, int required, int escape);
// Upper-cases the word in place; the entry count when it is not in the table.
int vmesh_get_keyword_index(char* word, const char* const* table, int count);
void vmesh_check_keyword_duplicity(int index, int* flags, const char* word);

// An input error without a numbered message: the text is shown with the input line.
[[noreturn]] void vmesh_raise_input_text(const char* text);
// The engine input's line counter (the messages of a statement name its first line).
int vmesh_get_input_line();
const char* vmesh_get_input_name();
void vmesh_set_input_line(int line);
// 2 or 3: the dimension of the engine's model (a 2D vertex reads no z).
int vmesh_input_model_dimension();

// ---- statement readers (the keyword is consumed; the result is not registered yet) ----
vmesh_vertex_rec* vmesh_input_vertex();
vmesh_curve_rec* vmesh_input_curve();
vmesh_surface_rec* vmesh_input_surface();
vmesh_region_rec* vmesh_input_region();
// Null when every boundary curve of the patch cancelled out (the patch is dropped).
vmesh_patch_rec* vmesh_input_patch();
vmesh_interface_rec* vmesh_input_interface();
// Null for a shell whose boundary cancelled out (not kept).
struct vmesh_shell_rec;
vmesh_shell_rec* vmesh_input_shell();
void vmesh_input_curve_ctrl_polygon(vmesh_curve_rec* curve);

// Requests met by the curve reader, reported after the block.
struct vmesh_input_state_rec {
  int32_t swap_requested = 0;
  int32_t smear_requested = 0;
  double curve_shift[3] = {};
};
extern vmesh_input_state_rec vmesh_input_state;

// ---- the records the readers build (one place for the record calls) ----
vmesh_vertex_rec* vmesh_input_create_vertex(int id);
void vmesh_input_discard_vertex(vmesh_vertex_rec* vertex);
void vmesh_input_register_vertex(vmesh_vertex_rec* vertex);
void vmesh_input_register_curve(vmesh_curve_rec* curve);
void vmesh_input_discard_curve(vmesh_curve_rec* curve);
vmesh_surface_rec* vmesh_input_create_surface(int id);
void vmesh_input_discard_surface(vmesh_surface_rec* surface);
void vmesh_input_register_surface(vmesh_surface_rec* surface);
void vmesh_input_discard_region(vmesh_region_rec* region);
void vmesh_input_discard_patch(vmesh_patch_rec* patch);
void vmesh_input_discard_interface(vmesh_interface_rec* interface);
// A record's copy of a string (new[]).
char* vmesh_input_record_string(const char* text);
// Adds the item to the list once.
void vmesh_input_link(vmesh_list_rec** list, void* item);

// After the block: a global attraction value becomes the sets of the entity's vertices
// and curves (the vertex set first). The two collections add an entity while its id is
// not negative and negate it, so that it enters once; the builder negates the members of
// both sets back at the end.
struct vmesh_attraction_rec;
void vmesh_build_surface_global_attraction(vmesh_surface_rec* surface);
void vmesh_build_patch_global_attraction(vmesh_patch_rec* patch);
void vmesh_build_shell_global_attraction(vmesh_shell_rec* shell);
void vmesh_collect_attraction_vertices(vmesh_list_rec* vertices, vmesh_attraction_rec* vertex_set);
void vmesh_collect_attraction_curves(vmesh_list_rec* curves, vmesh_attraction_rec* curve_set,
                                     vmesh_attraction_rec* vertex_set);

// After the block: ends the run (3642) on a curve that passes through infinity or stands
// still inside, or at an end when it bounds a face or has a weight that is not positive.
void vmesh_check_curve_parameterization(vmesh_curve_rec* curve);
// The same (3643) for a surface without a weight or a derivative inside its square.
void vmesh_check_surface_parameterization(vmesh_surface_rec* surface);

// Ends the reading of a statement on an error: the records under construction go.
void vmesh_clean_up_input();
