// Construction and destruction of the post-processor state, and its text primitive.
#include "ZKPostProcess/ZKPostProcess.h"

#include <GL/gl.h>

#include <cstring>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

IMPLEMENT_SERIAL(ZKPostProcess, ZKObject, ZKPostProcess::SCHEMA)

namespace {

// The class or one of its bases is registered under name (the generator is not linked
// here, so its class record is not at hand).
bool is_kind_of(const ZKObject* object, const char* name) {
  for (CRuntimeClass* c = object != nullptr ? object->GetRuntimeClass() : nullptr; c != nullptr;
       c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr)
    if (c->m_lpszClassName != nullptr && std::strcmp(c->m_lpszClassName, name) == 0) return true;
  return false;
}

// The mesher's state block of a generator. The sanitizers' check of the call's dynamic
// type would take the generator's type information, which is not linked here either.
__attribute__((no_sanitize("vptr"))) void* generator_state_block(ZKObject* generator) {
  void* address = nullptr;
  static_cast<ZKFEModelGenerate*>(generator)->execute_generator_service(2, 1, &address);
  return address;
}

void set_vector(RCV& v, double x, double y, double z) {
  v.resize(3);
  v(1) = x, v(2) = y, v(3) = z;
}

}  // namespace

ZKPostProcess::ZKPostProcess() : ZKPostProcess(nullptr) {}

ZKPostProcess::ZKPostProcess(COpenGLView* owner_view) : view(owner_view) { construct_defaults(); }

void ZKPostProcess::construct_defaults() {
  ZKFEModel* model = FE_Model_Ptr.get();
  is_3d = model != nullptr && model->get_dimension() > 2 ? 1 : 0;
  const bool structural = is_kind_of(model, "ZKStructures");
  draw_deformed = structural ? 1 : 0;
  draw_undeformed = structural ? 0 : 1;
  redraw_flags = model == nullptr || model->nodes.GetSize() == 0 ? 8 : 0;
  lighting_on = depth_test = is_3d;
  if (is_3d == 0) {
    view_direction[0] = 0.0, view_direction[1] = 0.0, view_direction[2] = -1.0;
    view_up[0] = 1.0, view_up[1] = 0.0, view_up[2] = 0.0;
  }

  static const double red[5] = {51, 51, 12, 238, 237}, green[5] = {51, 186, 197, 250, 15},
                      blue[5] = {254, 193, 7, 9, 3};
  scale_red.SetSize(scale_count, -1);
  scale_green.SetSize(scale_count, -1);
  scale_blue.SetSize(scale_count, -1);
  scale_values.SetSize(scale_count, -1);
  scale_fixed.SetSize(scale_count, -1);
  for (int i = 1; i <= scale_count; ++i) {
    scale_red(i) = red[i - 1] / 256.0;
    scale_green(i) = green[i - 1] / 256.0;
    scale_blue(i) = blue[i - 1] / 256.0;
    scale_values(i) = 0.0;
    scale_fixed(i) = 0;
  }
  scale_values(1) = -1e20;
  scale_values(scale_count) = 1e20;

  saved_projection.resize(4, 4);
  saved_modelview.resize(4, 4);
  work_vector.resize(3);
  clip_planes.resize(4, clip_plane_count);
  clip_plane_points.SetSize(clip_plane_count, -1);
  for (int k = 1; k <= clip_plane_count; ++k) {
    clip_plane_points(k).SetSize(3, -1);
    for (int p = 1; p <= 3; ++p) {
      clip_plane_points(k)(p).SetSize(3, -1);
      clip_plane_points(k)(p).SetFill(0.0);
    }
  }
  clip_plane_points_2 = clip_plane_points;
  rotation_matrix.resize(4, 4);
  for (int i = 1; i <= 4; ++i) rotation_matrix(i, i) = 1.0;
  rotation_matrix_2 = rotation_matrix;
  set_vector(axis_x, 1, 0, 0);
  set_vector(axis_y, 0, 1, 0);
  set_vector(axis_z, 0, 0, 1);

  // The drawing object is made even without a generator (no state block then), so the
  // render and the archive always have it.
  vmesh_model_rec* state_block = nullptr;
  ZKObject* generator = model != nullptr ? model->get_generator_ptr(1) : nullptr;
  if (is_kind_of(generator, "ZKFEModelGenerate"))
    state_block = static_cast<vmesh_model_rec*>(generator_state_block(generator));
  vmesh_post_process = new ZKVMESHPostProcess(this, state_block);
}

ZKPostProcess::~ZKPostProcess() {
  const int first_base = font_list_base;
  if (font_list_base != 0) {
    glDeleteLists(static_cast<GLuint>(font_list_base), 256);
    font_list_base = 0;
  }
  if (font_list_base_2 != 0 && font_list_base_2 != first_base) glDeleteLists(static_cast<GLuint>(font_list_base_2), 256);
  font_list_base_2 = 0;
  if (display_list != 0) glDeleteLists(static_cast<GLuint>(display_list), 1);
  if (display_list_2 != 0) glDeleteLists(static_cast<GLuint>(display_list_2), 1);
  delete vmesh_post_process;
  vmesh_post_process = nullptr;
}

void ZKPostProcess::print_text_3d(int list_base, const char* text, double x, double y, double z) {
  if (list_base == 0 || text == nullptr) return;
  glRasterPos3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  glPushAttrib(GL_LIST_BIT);
  glListBase(static_cast<GLuint>(list_base));
  glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}
