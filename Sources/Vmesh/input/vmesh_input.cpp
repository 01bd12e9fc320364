// The inline block of the mesher: statement words, numbers and quoted strings, keyword
// lookup, the statement loop that dispatches to the readers and registers what they
// build, and the end of the block.
#include "Vmesh/vmesh_input.h"

#include <cerrno>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/zelto_glue.h"
#include "ZKUtils/ZKConvert.h"
#include "vmesh_input_private.h"

char vmesh_input_buffer[VMESH_INPUT_BUFFER_SIZE + 1];
vmesh_input_state_rec vmesh_input_state;

namespace {

// The unnumbered text a missing word raises instead of the pending number.
const char* pending_text = nullptr;

[[noreturn]] void raise_pending(const char* routine) {
  if (pending_text != nullptr) vmesh_raise_input_text(pending_text);
  VMESH_ERROR(VMESH_INPUT_ERROR, vmesh_run.pending_end, routine, nullptr);
}

constexpr const char* kStatements[] = {"VERTEX", "CURVE", "SURFACE", "REGION", "PATCH", "SHELL", "INTERFACE",
                                       "REMOVE", "ALL", "OUTPUT", "YES", "NO", "RETURN", "VIEW_SETUP",
                                       "VIEW_MODEL", "VIEW_MESH", "VIEW_DEMO_MODEL", "VIEW_DEMO_MESH", "VIEW_ANIM",
                                       "VMESH_END", "IGNORE", "ERONGI", "EOF"};
constexpr int kStatementCount = sizeof kStatements / sizeof kStatements[0];
enum { ST_VERTEX, ST_CURVE, ST_SURFACE, ST_REGION, ST_PATCH, ST_SHELL, ST_INTERFACE, ST_REMOVE, ST_ALL, ST_OUTPUT,
       ST_YES, ST_NO, ST_RETURN, ST_VIEW_FIRST, ST_VIEW_LAST = 18, ST_END, ST_IGNORE, ST_ERONGI, ST_EOF };

void skip_statement() {
  while (vmesh_get_next_token(nullptr) != nullptr) {
  }
}

void close_input() { zelto_close_file(nullptr); }

void register_entity(int kind) {
  switch (kind) {
    case ST_VERTEX: vmesh_input_register_vertex(vmesh_input_vertex()); return;
    case ST_CURVE: vmesh_input_register_curve(vmesh_input_curve()); return;
    case ST_SURFACE: vmesh_input_register_surface(vmesh_input_surface()); return;
    case ST_REGION: vmesh_register_entity(VMESH_REGION, vmesh_input_region()); return;
    case ST_INTERFACE: vmesh_register_entity(VMESH_INTERFACE, vmesh_input_interface()); return;
    case ST_PATCH:
      if (vmesh_patch_rec* p = vmesh_input_patch()) vmesh_insert_patch(p);
      return;
    case ST_SHELL:
      if (vmesh_shell_rec* h = vmesh_input_shell()) vmesh_insert_shell(h);
      return;
    default:
      VMESH_ERROR(VMESH_INPUT_ERROR, 3865, "vmesh_build_model_from_file", nullptr);
  }
}

void report_curve_requests() {
  if (vmesh_input_state.swap_requested != 0) {
    VMESH_WARNING(7049, nullptr);
    ++vmesh_run.warning_count;
  }
  if (vmesh_input_state.smear_requested != 0) {
    VMESH_WARNING(7050, nullptr);
    ++vmesh_run.warning_count;
  }
  vmesh_input_state.swap_requested = vmesh_input_state.smear_requested = 0;
}

// Quadratic and cubic meshes cannot carry node parameters of hidden or master and slave
// curves, surfaces, patches or shells: the output bits that ask for them are dropped.
void check_node_output() {
  const int degree = vmesh_settings.o.degree;
  if (degree != 2 && degree != 3) return;
  bool hidden = false, coupled = false;
  auto note = [&](int32_t is_hidden, int32_t is_master, int32_t is_slave) {
    hidden = hidden || is_hidden != 0;
    coupled = coupled || is_master != 0 || is_slave != 0;
  };
  for (vmesh_bilist_node* n = vmesh_model.registry.order[VMESH_REG_CURVE].head; n != nullptr; n = n->next) {
    const auto* c = static_cast<const vmesh_curve_rec*>(n->item);
    note(c->hidden, c->master, c->slave);
  }
  for (vmesh_bilist_node* n = vmesh_model.registry.order[VMESH_REG_SURFACE].head; n != nullptr; n = n->next) {
    const auto* f = static_cast<const vmesh_surface_rec*>(n->item);
    note(f->hidden, f->master, f->slave);
  }
  for (const int kind : {VMESH_REG_PATCH, VMESH_REG_SHELL})
    for (vmesh_bilist_node* n = vmesh_model.registry.order[kind].head; n != nullptr; n = n->next) {
      const auto* f = kind == VMESH_REG_PATCH
                          ? static_cast<const vmesh_face_common_rec*>(static_cast<const vmesh_patch_rec*>(n->item))
                          : static_cast<const vmesh_face_common_rec*>(static_cast<const vmesh_shell_rec*>(n->item));
      note(f->hidden, f->master, f->slave);
    }
  int32_t& bits = vmesh_settings.o.output_spec;
  if (hidden && (bits & 1) != 0) {
    bits &= ~1;
    VMESH_WARNING(8077, nullptr);
    ++vmesh_run.warning_count;
  }
  if (!coupled) return;
  constexpr int kBits[3] = {1, 2, 4}, kNotes[3] = {8281, 8282, 8283};
  for (int k = 0; k < 3; ++k)
    if ((bits & kBits[k]) != 0) {
      bits &= ~kBits[k];
      VMESH_WARNING(kNotes[k], nullptr);
      ++vmesh_run.warning_count;
    }
}

// The kind lists are built by prepending; reversed they hold the input order.
void reverse_kind_lists() {
  for (vmesh_list_rec*& list : vmesh_model.registry.lists) vmesh_reverse_list(&list);
}

// Ids of a kind group up to the next statement keyword; the group's last id must not
// be 0. Returns the word that ended the ids (null at the end of the statement).
template <class F>
char* kind_group(int kind, F each) {
  constexpr int kMissing[7] = {3038, 3039, 3040, 3043, 3041, 3042, 3912};
  int last = 0;
  char* w = vmesh_get_next_token(nullptr);
  while (w != nullptr && vmesh_get_keyword_index(w, kStatements, kStatementCount) == kStatementCount) {
    last = vmesh_get_int_from_token(w);
    if (void* e = vmesh_get_entity_by_id(kind, last)) each(e);
    w = vmesh_get_next_token(nullptr);
  }
  if (last == 0) VMESH_ERROR(VMESH_INPUT_ERROR, kMissing[kind], "vmesh_build_model_from_file", nullptr);
  return w;
}

// Statement indices 0-6 are the kinds in owner order.
bool is_kind(int k) { return k >= ST_VERTEX && k <= ST_INTERFACE; }

void remove_everything() {
  constexpr int kOrder[7] = {VMESH_INTERFACE, VMESH_REGION, VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL, VMESH_CURVE,
                             VMESH_VERTEX};
  for (int kind : kOrder) {
    vmesh_list_rec** list = &vmesh_model.registry.lists[vmesh_registry_index(kind)];
    while (*list != nullptr && vmesh_get_kind_ops(kind) != nullptr) vmesh_remove_entity(kind, (*list)->item, nullptr);
  }
  skip_statement();
}

void remove_statement() {
  vmesh_set_pending_end(3159);
  char* w = vmesh_get_next_token("");
  for (;;) {
    const int k = vmesh_get_keyword_index(w, kStatements, kStatementCount);
    if (k == ST_ALL) return remove_everything();
    if (!is_kind(k)) VMESH_ERROR(VMESH_INPUT_ERROR, 3033, "vmesh_build_model_from_file", "%s", w);
    // Removal takes the dependents along, so each id is looked up when it is read.
    w = kind_group(k, [&](void* e) { vmesh_remove_entity(k, e, nullptr); });
    if (w == nullptr) return;
  }
}

void set_output_flags(int kind, void* e, int value) {
  auto set = [&](auto* r) { r->output_nodes = r->output_elems = value; };
  switch (kind) {
    case VMESH_VERTEX: set(static_cast<vmesh_vertex_rec*>(e)); break;
    case VMESH_CURVE: set(static_cast<vmesh_curve_rec*>(e)); break;
    case VMESH_SURFACE: set(static_cast<vmesh_surface_rec*>(e)); break;
    case VMESH_REGION: set(static_cast<vmesh_region_rec*>(e)); break;
    case VMESH_PATCH: set(static_cast<vmesh_patch_rec*>(e)); break;
    case VMESH_INTERFACE: set(static_cast<vmesh_interface_rec*>(e)); break;
    case VMESH_SHELL: set(static_cast<vmesh_shell_rec*>(e)); break;
    default: break;
  }
}

void output_statement() {
  vmesh_set_pending_end(3108);
  char* w = vmesh_get_next_token("");
  const int v = vmesh_get_keyword_index(w, kStatements, kStatementCount);
  if (v != ST_YES && v != ST_NO) VMESH_ERROR(VMESH_INPUT_ERROR, 3033, "vmesh_build_model_from_file", "%s", w);
  const int value = v == ST_YES ? 1 : 0;
  vmesh_set_pending_end(value == 1 ? 3160 : 3161);
  w = vmesh_get_next_token("");
  for (;;) {
    const int k = vmesh_get_keyword_index(w, kStatements, kStatementCount);
    if (!is_kind(k)) VMESH_ERROR(VMESH_INPUT_ERROR, 3033, "vmesh_build_model_from_file", "%s", w);
    w = kind_group(k, [&](void* e) { set_output_flags(k, e, value); });
    if (w == nullptr) return;
  }
}

// The end of the block after the input is closed; a RETURN statement joins it here too.
void end_processing() {
  report_curve_requests();
  check_node_output();
  reverse_kind_lists();
  vmesh_run.lists_reversed = 1;
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    vmesh_check_curve_continuity(c);
    vmesh_check_curve_parameterization(c);
  }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SURFACE]; n != nullptr; n = n->next) {
    auto* s = static_cast<vmesh_surface_rec*>(n->item);
    vmesh_check_surface_continuity(s);
    vmesh_check_surface_parameterization(s);
  }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SURFACE]; n != nullptr; n = n->next)
    vmesh_build_surface_global_attraction(static_cast<vmesh_surface_rec*>(n->item));
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_PATCH]; n != nullptr; n = n->next)
    vmesh_build_patch_global_attraction(static_cast<vmesh_patch_rec*>(n->item));
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SHELL]; n != nullptr; n = n->next)
    vmesh_build_shell_global_attraction(static_cast<vmesh_shell_rec*>(n->item));
}

void end_block(bool ignoring) {
  close_input();
  if (ignoring) {
    vmesh_output_warning(stderr, "Warning: Unterminated IGNORE keyword detected\n");
    ++vmesh_run.warning_count;
  }
  end_processing();
}

}  // namespace

void vmesh_clean_up_input() { close_input(); }

void vmesh_set_pending_end(int number) {
  vmesh_run.pending_end = number;
  pending_text = nullptr;
}

void vmesh_set_pending_text(const char* text) { pending_text = text; }

void vmesh_raise_input_text(const char* text) {
  vmesh_output_message(stderr, "Input error: %s, line: %d, file: %s\n", text, vmesh_get_input_line(),
                       vmesh_get_input_name());
  if (vmesh_run.terminating == 0) {
    vmesh_run.saved_error_number = 0;
    std::snprintf(vmesh_run.saved_error_text, sizeof vmesh_run.saved_error_text, "%s", text);
  }
  const std::string line = std::to_string(vmesh_get_input_line());
  vmesh_raise_input_error(text, "vmesh_raise_input_text", __FILE__, __LINE__, vmesh_get_input_name(), line.c_str());
}

char* vmesh_get_next_record() { return zelto_get_token(vmesh_input_buffer, 1); }

char* vmesh_get_first_token(const char* text) {
  for (;;) {
    char* w = vmesh_get_next_record();
    if (w == nullptr) {
      if (text != nullptr) raise_pending("vmesh_get_first_token");
      return nullptr;
    }
    if (w[0] != '#') return w;
  }
}

char* vmesh_get_next_token(const char* text) {
  char* w = zelto_get_token(vmesh_input_buffer, 0);
  if (w == nullptr || w[0] == '#') {
    if (text != nullptr) raise_pending("vmesh_get_next_token");
    return nullptr;
  }
  while (w[0] == '\\') {
    vmesh_set_pending_end(3012);
    w = vmesh_get_first_token("");
  }
  return w;
}

double vmesh_get_fpn_from_token(char* word) {
  double value = 0.0;
  if (zkinp_evaluate_token_zkreal(word, value) != 0) {
    // nan and inf (an expression's too) are no coordinates, sizes or weights.
    if (!std::isfinite(value)) VMESH_ERROR(VMESH_INPUT_ERROR, 3036, "vmesh_get_fpn_from_token", "%s", word);
    return value;
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtod(word, &end);
  if (word[0] == '\0' || end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(value))
    VMESH_ERROR(VMESH_INPUT_ERROR, 3036, "vmesh_get_fpn_from_token", "%s", word);
  return value;
}

int vmesh_get_int_from_token(char* word) {
  long value = 0;
  if (zkinp_evaluate_token_zkint(word, value) != 0) return static_cast<int>(value);
  char* end = nullptr;
  errno = 0;
  value = std::strtol(word, &end, 10);
  if (word[0] == '\0' || end == nullptr || *end != '\0' || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
    VMESH_ERROR(VMESH_INPUT_ERROR, 3035, "vmesh_get_int_from_token", "%s", word);
  return static_cast<int>(value);
}

double vmesh_get_next_fpn(const char* text) { return vmesh_get_fpn_from_token(vmesh_get_next_token(text)); }

int vmesh_get_next_int(const char* text) { return vmesh_get_int_from_token(vmesh_get_next_token(text)); }

char* vmesh_get_string_from_token(char* word, char quote, int required, int escape) {
  if (word == nullptr || word[0] != quote) {
    if (required == 0) return nullptr;
    VMESH_ERROR(VMESH_INPUT_ERROR, 3037, "vmesh_get_string_from_token", "%s", word != nullptr ? word : "");
  }
  std::string text = word + 1;
  std::size_t last_length = std::strlen(word);
  bool closed = word[last_length - 1] == quote && !text.empty();
  while (!closed) {
    char* next = zelto_get_token(vmesh_input_buffer, 0);
    if (next == nullptr) VMESH_ERROR(VMESH_INPUT_ERROR, 3037, "vmesh_get_string_from_token", "%s", text.c_str());
    last_length = std::strlen(next);
    // The collected text must fit the buffer a word fits in.
    if (text.size() + 1 + last_length > static_cast<std::size_t>(VMESH_INPUT_BUFFER_SIZE))
      vmesh_raise_input_text("Quoted string too long for the input buffer");
    text += ' ';
    text += next;
    closed = next[last_length - 1] == quote;
  }
  text.pop_back();
  if (escape != 0)
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '\\' && (text[i + 1] == 'n' || text[i + 1] == 't')) {
        text[i + 1] = text[i + 1] == 'n' ? '\n' : '\t';
        text[i] = ' ';
        ++i;
      }
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_get_string_from_token", nullptr);
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

char* vmesh_get_next_string(const char* text, char quote, int required, int escape) {
  return vmesh_get_string_from_token(vmesh_get_next_token(text), quote, required, escape);
}

int vmesh_get_keyword_index(char* word, const char* const* table, int count) {
  for (char* p = word; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  for (int k = 0; k < count; ++k)
    if (std::strcmp(table[k], word) == 0) return k;
  return count;
}

void vmesh_check_keyword_duplicity(int index, int* flags, const char* word) {
  if (flags[index] != 0) VMESH_ERROR(VMESH_INPUT_ERROR, 3034, "vmesh_check_keyword_duplicity", "%s", word);
  flags[index] = 1;
}

void vmesh_build_model_from_file() {
  // Without an input name there is no block to read: the words stay with the engine.
  if (vmesh_settings.o.names[0][0] == '\0') return;
  vmesh_register_clean_up(vmesh_clean_up_input);
  if (vmesh_run.fresh != 0) {
    vmesh_run.fresh = 0;
    vmesh_allocate_registry(vmesh_settings.o.hash_size, vmesh_settings.o.max_ids);
  } else if (vmesh_run.lists_reversed != 0) {
    reverse_kind_lists();
  }
  vmesh_run.lists_reversed = 0;
  vmesh_input_state.swap_requested = vmesh_input_state.smear_requested = 0;
  zelto_open_file("", "r");
  bool ignoring = false;
  int views[ST_VIEW_LAST - ST_VIEW_FIRST + 1] = {};
  for (;;) {
    char* w = vmesh_get_first_token(nullptr);
    if (w == nullptr) break;
    const int k = vmesh_get_keyword_index(w, kStatements, kStatementCount);
    if (ignoring) {
      if (k == ST_ERONGI) ignoring = false;
      continue;
    }
    if (k <= ST_INTERFACE) {
      register_entity(k);
      continue;
    }
    if (k == ST_END || k == ST_EOF) break;
    if (k == ST_RETURN) {
      close_input();
      vmesh_run.continue_to_mesh = 0;
      end_processing();
      return;
    }
    if (k == ST_IGNORE) {
      ignoring = true;
      continue;
    }
    if (k >= ST_VIEW_FIRST && k <= ST_VIEW_LAST) {
      vmesh_check_keyword_duplicity(k - ST_VIEW_FIRST, views, w);
      skip_statement();
      continue;
    }
    if (k == ST_REMOVE) {
      remove_statement();
      continue;
    }
    if (k == ST_OUTPUT) {
      output_statement();
      continue;
    }
    VMESH_ERROR(VMESH_INPUT_ERROR, 3033, "vmesh_build_model_from_file", "%s", w);
  }
  end_block(ignoring);
}

double vmesh_read_fpn(int number) {
  vmesh_set_pending_end(number);
  return vmesh_get_next_fpn("");
}

int vmesh_read_int(int number) {
  vmesh_set_pending_end(number);
  return vmesh_get_next_int("");
}

double vmesh_read_fpn_text(const char* text) {
  vmesh_set_pending_text(text);
  const double value = vmesh_get_next_fpn("");
  vmesh_set_pending_text(nullptr);
  return value;
}

void vmesh_raise_direction_error(const char* name) {
  const std::string text = std::string("Keyword ") + name + " not expected (keyword DIR missing)";
  vmesh_raise_input_text(text.c_str());
}

void vmesh_read_direction_components() {
  vmesh_read_fpn_text("Component x missing");
  vmesh_read_fpn_text("Component y missing");
  vmesh_read_fpn_text("Component z missing");
}

char* vmesh_take_record_string(char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  std::free(text);
  return copy;
}

vmesh_curve_rec* vmesh_input_existing_curve(int id) {
  vmesh_curve_rec* c = vmesh_get_curve_by_id(id);
  if (c == nullptr) VMESH_INPUT_FAIL(3219, "%d", id);
  return c;
}

vmesh_surface_rec* vmesh_input_existing_surface(int id) {
  vmesh_surface_rec* s = vmesh_get_surface_by_id(id);
  if (s == nullptr) VMESH_INPUT_FAIL(3220, "%d", id);
  return s;
}

vmesh_vertex_rec* vmesh_input_existing_vertex(int id) {
  vmesh_vertex_rec* v = vmesh_get_vertex_by_id(id);
  if (v == nullptr) VMESH_INPUT_FAIL(3218, "%d", id);
  return v;
}

int vmesh_read_yes_no(int missing, const char* const* table, int count, int yes, int no) {
  vmesh_set_pending_end(missing);
  char* w = vmesh_get_next_token("");
  const int k = vmesh_get_keyword_index(w, table, count);
  if (k != yes && k != no) VMESH_INPUT_FAIL(3033, "%s", w);
  return k == yes ? 1 : 0;
}

int vmesh_read_clause_keyword(char* word, const char* const* table, int count, int* seen) {
  const int k = vmesh_get_keyword_index(word, table, count);
  if (k == count) VMESH_INPUT_FAIL(3033, "%s", word);
  if (seen != nullptr) vmesh_check_keyword_duplicity(k, seen, word);
  return k;
}

void vmesh_read_fitting_clause(int clause, const char* const* table, int count, int yes, int no) {
  if (clause == 0) {
    vmesh_set_pending_text("Fitting specification missing");
    char* w = vmesh_get_next_token("");
    const int k = vmesh_get_keyword_index(w, table, count);
    if (k != yes && k != no) VMESH_INPUT_FAIL(3033, "%s", w);
  } else if (clause == 1) {
    vmesh_set_pending_text("Missing number of iterations");
    if (vmesh_get_next_int("") < 0) vmesh_raise_input_text("Positive or zero number of iterations required");
  } else if (vmesh_read_fpn_text("Missing fitting limit") < 0.0) {
    vmesh_raise_input_text("Positive or zero fitting limit required");
  }
}
