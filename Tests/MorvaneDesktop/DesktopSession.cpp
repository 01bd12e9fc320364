/*
 * Prepares project files for the desktop tests and drives the program through its windows. The two
 * writers load the bundled house into a document in the test's own process, alter it there and
 * save it to another path, so no window is involved. The fixture's methods depend on order:
 * make_folder sets the folder that start, save_as and TearDown use, and start ties the simulated
 * user to the new process before keys are sent.
 */
#include "DesktopSession.h"

#include <unistd.h>

#include <QImage>

#include "DesktopFolderTest.h"
#include "MvSettingsFile.h"
#include "Project/MvDorsellDoc.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace mv_desktop_test {

StateImagePixels state_image_pixels(const QImage& image) {
  // The tree, left of the pages.
  constexpr int kTreeRight = 200, kTreeTop = 50, kTreeBottom = 740;
  StateImagePixels n;
  for (int y = kTreeTop; y < kTreeBottom && y < image.height(); ++y)
    for (int x = 0; x < kTreeRight && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // The three tests exclude one another: a pixel of red 200, green 160, blue 40 counts as
      // yellow, since its green is too high for red and its red too high for green.
      n.green += qGreen(p) > 130 && qRed(p) < 90 && qBlue(p) < 90 ? 1 : 0;
      n.red += qRed(p) > 170 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
      n.yellow += qRed(p) > 180 && qGreen(p) > 140 && qBlue(p) < 60 ? 1 : 0;
    }
  return n;
}

namespace {

bool read_example(CDorsellDoc& doc) {
  doc.OnNewDocument();
  // The flag is shared by the whole process, so it is raised just for the load and lowered before
  // the result is looked at, also when opening failed.
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(kExample.c_str());
  ZKObject::data_restoring_in_progress = 0;
  return opened;
}

}  // namespace

bool write_example_building(const fs::path& to, const std::function<void(CDorsellDoc&)>& change) {
  CDorsellDoc doc;
  if (!read_example(doc)) return false;
  for (Mv_ObjectList* list : {&doc.mesh_nodes, &doc.mesh_elements, &doc.mesh_rigid_links, &doc.mesh_geometries,
                              &doc.analysis_results})
    list->RemoveAll();
  for (Mv_ObjectList& loads : doc.node_loads) loads.RemoveAll();
  doc.mesh_result = 0;
  // Runs after the clearing, so whatever the function adds to these lists is saved.
  if (change) change(doc);
  return doc.save_document(to.c_str(), 1);
}

bool write_example_with_analyses(const fs::path& to, std::initializer_list<int> flags, double step_length) {
  CDorsellDoc doc;
  if (!read_example(doc)) return false;
  for (int& flag : doc.analysis_types.flags) flag = 0;
  // The flags are used as indexes without a range check; a repeated one does no harm.
  for (int flag : flags) doc.analysis_types.flags[flag] = 1;
  if (step_length > 0.0) {
    // A fixed step that does not grow: many more steps to the same displacement.
    doc.analyses_settings.use_step_length = 1;
    doc.generator_section.step_length = step_length;
    doc.maximum_relative_step_length = 1.0;
  }
  return doc.save_document(to.c_str(), 0);
}

void DesktopTest::make_folder(const std::string& stem) {
  // The process id keeps test programs running at the same time apart; a leftover folder of the
  // same name is removed first.
  folder = fs::temp_directory_path() / (stem + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "config");
  fs::create_directories(folder / "tmp");
}

void DesktopTest::TearDown() {
  if (!folder.empty()) fs::remove_all(folder);
}

std::unique_ptr<Program> DesktopTest::start(const std::vector<std::string>& args) {
  if (preset_placement) mv_test::preset_window_placement(folder / "config");
  auto program = std::make_unique<Program>(
      server, ZK_BIN_DIR "/Morvane", args,
      std::vector<std::pair<std::string, std::string>>{{"XDG_CONFIG_HOME", (folder / "config").string()},
                                                       {"TMPDIR", (folder / "tmp").string()}},
      folder.string());
  // Every key and click waits until the program has taken the one before: on a loaded
  // machine the program is slow, and no key is lost to it.
  user.wait_for_idle(program->process());
  return program;
}

void DesktopTest::save_as(Window main, const std::string& name) {
  user.focus(main);
  user.key("f", {"Alt_L"});
  user.key("a");
  const Window dialog = user.find_window("Save file", 10s);
  ASSERT_NE(dialog, 0u) << "no Save file dialog";
  user.focus(dialog);
  user.key("a", {"Control_L"});
  user.type((folder / name).string());
  user.key("Return");
  // The title carries the name without its extension: "before.mrv" gives "before - Morvane".
  const std::string stem = fs::path(name).stem().string();
  ASSERT_TRUE(user.wait_for_title(main, stem + " - Morvane", 10s)) << user.title_of(main);
  ASSERT_TRUE(fs::exists(folder / name));
  // The dialog's window is gone; the keyboard goes back to the main window.
  user.focus(main);
}

bool DesktopTest::answer(const std::string& key, std::chrono::milliseconds limit) {
  const Window box = user.find_window("Morvane", limit);
  if (box == 0) return false;
  user.pause(300ms);
  user.focus(box);
  user.key(key);
  for (auto waited = 0ms; waited < 5s; waited += 100ms) {
    // Another box with the same title also counts as closed, and stays open for the next call.
    if (user.find_window("Morvane", 0ms) != box) return true;
    user.pause(100ms);
  }
  return false;
}

}  // namespace mv_desktop_test
