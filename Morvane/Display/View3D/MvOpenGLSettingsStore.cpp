// The building view's user settings between runs: the colours and sizes of the drawn
// objects, the background and the information table's rows, as one binary value
// "scene" under "openGLSettings" of the program's key (little-endian, no version).
#include <cstring>

#include "App/RegistryKey.h"
#include "View3D/MvOpenGLScene.h"

namespace {

constexpr const char* kSubsection = "openGLSettings";
constexpr const char* kEntry = "scene";

// Walks the fields in their stored order; the visitor writes or reads each.
template <class Visit>
void walk_settings(Mv_OpenGL_Scene& scene, Visit&& visit) {
  Mv_OpenGL_DrawObjects& d = scene.draw_objects;
  for (Mv_Color3* c : {&d.wall_color, &d.window_color, &d.ceiling_color, &d.node_color, &d.element_color,
                       &d.rigid_link_color, &d.selected_mesh_color, &d.undeformed_color}) {
    if (!visit(c->r) || !visit(c->g) || !visit(c->b)) return;
  }
  for (double* r : {&d.element_radius, &d.selected_element_radius, &d.node_radius, &d.selected_node_radius})
    if (!visit(*r)) return;
  if (!visit(d.rigid_link_width)) return;
  for (int k = 0; k < 3; ++k)
    if (!visit(scene.background_color[k])) return;
  for (int& row : scene.info_rows)
    if (!visit(row)) return;
}

}  // namespace

std::vector<uint8_t> Mv_OpenGL_Scene::settings_bytes() {
  std::vector<uint8_t> bytes;
  walk_settings(*this, [&](auto& value) {
    uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);  // the platform is little-endian
    bytes.insert(bytes.end(), raw, raw + sizeof value);
    return true;
  });
  return bytes;
}

void Mv_OpenGL_Scene::restore_settings(const std::vector<uint8_t>& bytes) {
  std::size_t at = 0;
  // A value that ends early leaves the fields after its end as they are.
  walk_settings(*this, [&](auto& value) {
    if (at + sizeof value > bytes.size()) return false;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return true;
  });
}

void Mv_OpenGL_Scene::load_stored_settings() {
  Mv_RegistryKey key;
  std::vector<unsigned char> bytes;
  if (key.open_path(std::string(mv_program_key_path) + kSubsection, MV_KEY_READ, MV_HKEY_CURRENT_USER, 0) ==
          MV_ERROR_SUCCESS &&
      key.read_binary(kEntry, bytes) == MV_ERROR_SUCCESS)
    restore_settings(bytes);
  damage_filter = draw_objects.damage_filter = 0;
}

void Mv_OpenGL_Scene::store_settings() {
  Mv_RegistryKey key;
  if (key.open_path(std::string(mv_program_key_path) + kSubsection, MV_KEY_WRITE, MV_HKEY_CURRENT_USER, 1) ==
      MV_ERROR_SUCCESS)
    key.write_binary(kEntry, settings_bytes());
}
