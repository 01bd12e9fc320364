// The mesher's typed error ends and the lists of the entities and mesh items that an
// error concerns.
#pragma once

#include "Vmesh/vmesh_control.h"

struct vmesh_node_rec;
struct vmesh_edge_rec;
struct vmesh_face_rec;
struct vmesh_quad_rec;

// The point an error is shown at, with the marker's size (0 for a bare point).
void vmesh_mark_error_point(const double point[3], double size);

// End the run with their error type; the arguments are not reported (a numbered
// message, where there is one, is issued by the caller first).
[[noreturn]] void vmesh_raise_alloc_error(const char* text, const char* routine, const char* file, int line);
[[noreturn]] void vmesh_raise_manip_error(const char* text, const char* routine, const char* file, int line);
[[noreturn]] void vmesh_raise_limit_error(const char* text, const char* routine, const char* file, int line);
[[noreturn]] void vmesh_raise_file_error(const char* text, const char* routine, const char* file, int line);
[[noreturn]] void vmesh_raise_bin_input_error(const char* text, const char* routine, const char* file, int line,
                                              const char* binary_name);
[[noreturn]] void vmesh_raise_bin_output_error(const char* text, const char* routine, const char* file, int line,
                                               const char* binary_name);
[[noreturn]] void vmesh_raise_input_error(const char* text, const char* routine, const char* file, int line,
                                          const char* input_name, const char* input_line);
[[noreturn]] void vmesh_raise_output_error(const char* text, const char* routine, const char* file, int line,
                                           const char* output_name, const char* output_line);
[[noreturn]] void vmesh_raise_option_error(const char* text, const char* option, const char* routine,
                                           const char* file, int line);
[[noreturn]] void vmesh_exit(int type);

// The error lists: each item once, the latest first. A mesh item brings its owner entity
// and its nodes along.
enum {
  VMESH_ERROR_VERTICES = 0,
  VMESH_ERROR_CURVES,
  VMESH_ERROR_SURFACES,
  VMESH_ERROR_PATCHES,
  VMESH_ERROR_SHELLS,
  VMESH_ERROR_REGIONS,
  VMESH_ERROR_INTERFACES,
  VMESH_ERROR_NODES,
  VMESH_ERROR_EDGES,
  VMESH_ERROR_FACES,
  VMESH_ERROR_QUADS,
  VMESH_ERROR_LIST_COUNT
};
void vmesh_add_error_vertex(void* vertex);
void vmesh_add_error_curve(void* curve);
void vmesh_add_error_surface(void* surface);
void vmesh_add_error_patch(void* patch);
void vmesh_add_error_shell(void* shell);
void vmesh_add_error_region(void* region);
void vmesh_add_error_interface(void* interface);
void vmesh_add_error_node(vmesh_node_rec* node);
void vmesh_add_error_edge(vmesh_edge_rec* edge);
void vmesh_add_error_face(vmesh_face_rec* face);
void vmesh_add_error_quad(vmesh_quad_rec* quad);
// Emptied when a run starts and with the model.
void vmesh_clear_error_lists();
vmesh_list_rec* vmesh_get_error_list(int which);
