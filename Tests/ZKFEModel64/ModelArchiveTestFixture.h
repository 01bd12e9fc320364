// A model built from an input text (nodes, an element type, groups with elements, a
// geometry, a material, units, task texts and settings), a folder of its own for the
// archive files of a test, and the field-by-field comparison of two models.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZK2DGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKMaterial.h"

class ModelArchiveTest : public ProcessInputTest {
 protected:
  std::string folder;

  void SetUp() override {
    ProcessInputTest::SetUp();
    char pattern[] = "/tmp/zk_model_archive_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    prepare(*model);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ProcessInputTest::TearDown();
  }

  // The next word left in the input set by set_input ("" at its end).
  std::string next_word() {
    CString w;
    *stream >> w;
    return stream->fail() ? std::string() : std::string(w.GetString());
  }

  std::string path(const std::string& name) const { return folder + "/" + name; }
  static bool exists(const std::string& p) { return std::filesystem::exists(p); }

  // The model stores only with a generator; any object stands in for the generator
  // library's, which is not there in the tests.
  void prepare(ZKFEModel& m) {
    m.work_directory = folder.c_str();
    if (static_cast<ZKObject*>(m.generator) == nullptr) m.generator = new ZKObject;
  }

  // A fresh model of the core class, current and ready to store or restore.
  std::unique_ptr<ZKFEModel> fresh_model() {
    auto m = std::make_unique<ZKFEModel>();
    prepare(*m);
    FE_Model_Ptr.set(m.get());
    return m;
  }

  void build_model() {
    const Outcome r =
        run("TASK DIMENSION 2 TITLE \"Wall A\" NAME \"wall\"\n"
            "UNITS FORCE \"kN\" LENGTH \"m\"\n"
            "JOINT COORDINATES 1 0 0 2 1.5 0 3 1.5 2.25 4 0 2.25 7 -3 4\n"
            "GEOMETRY ID 3 NAME \"plate\" TYPE \"2D\" THICKNESS 0.3\n"
            "ELEMENT TYPE ID 2 NAME \"strip\" LINEAR\n"
            "ELEMENT GROUP 5 NAME \"pier\" INCIDENCES NNODES 2 10 1 2 11 2 3\n"
            "  GROUP 6 NAME \"spandrel\" INCIDENCES NNODES 3 20 3 4 7\n");
    ASSERT_EQ(r.number, -1) << r.text;
    // A material of the base class: the model core has no concrete material class.
    SId<int, int, ZKMaterial> id;
    id.set_ref_id(9, -1);
    const int p = std::abs(static_cast<int>(id));
    if (p > model->materials.GetSize()) model->materials.SetSize(p, -1);
    ZKMaterial* material = new ZKMaterial;
    material->id = id;
    material->name = "brick";
    model->materials(p) = material;
    model->newmark_beta = 0.3;
    model->iterations = 37;
    model->negligible_size_abs = 0.125;
    model->step_load_add_execs_allowance = 4;
    model->model_tag = 77;
    model->negligible_element_contribution_coeff = 0.0625;
    model->time_integration_scheme = 3;
    model->store_file_name = "every.7z";
    model->zip_options = "-mx=1";
    model->gravity_accel = 9.5;
    model->gravity_vector(1) = 1.0;
    // Extra right-hand sides (node 2 dof 1 and node 5 dof 2) travel with the nodes.
    for (ZKExtraRhsBC x : {ZKExtraRhsBC(5, 2, -0.75), ZKExtraRhsBC(2, 1, 2.5)}) model->extra_rhs_bcs.allocate_id(x);
    for (int i = 0; i < 16; ++i) model->analysis_guid[i] = static_cast<unsigned char>(i + 1);
    for (ZKMasterSlavePair<int, double> c : {ZKMasterSlavePair<int, double>{4, 0.5}, {1, -1.25}})
      model->lc_contributions.Add(c);
  }

  static std::vector<unsigned char> file_bytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  static void write_bytes(const std::string& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // What a restore raised: a ZKException's number (-1 none, 0 a class-library archive or
  // file exception) and text.
  struct Failure {
    int number = -1;
    std::string text;
  };
  static Failure failure_of(const std::function<void()>& f) {
    Failure r;
    try {
      f();
    } catch (ZKException* e) {
      r.number = e->get_exception_id();
      r.text = e->get_full_exception_msg().GetString();
      e->Delete();
    } catch (CException* e) {
      char text[512] = {};
      e->GetErrorMessage(text, sizeof text);
      r.number = 0;
      r.text = text;
      e->Delete();
    }
    return r;
  }
};

// Every field the archive carries that the test model sets, one line per field; the
// smart ids are read while the model is the current one, as they answer from its maps.
inline std::vector<std::string> model_fields(ZKFEModel& m) {
  FE_Model_Ptr.set(&m);
  std::vector<std::string> out;
  auto add = [&out](const std::string& name, const auto& value) {
    std::ostringstream s;
    s.precision(17);
    s << name << "=" << value;
    out.push_back(s.str());
  };
  auto text = [](const CString& c) { return std::string(c.GetString()); };
  add("task_name", text(m.task_name));
  add("task_title", text(m.task_title));
  add("dimension", m.dimension);
  add("space_type", m.space_type);
  add("model_tag", m.model_tag);
  add("iterations", m.iterations);
  add("time_integration_scheme", m.time_integration_scheme);
  add("step_load_add_execs_allowance", m.step_load_add_execs_allowance);
  add("newmark_beta", m.newmark_beta);
  add("negligible_size_abs", m.negligible_size_abs);
  add("negligible_element_contribution_coeff", m.negligible_element_contribution_coeff);
  add("store_file_name", text(m.store_file_name));
  add("zip_options", text(m.zip_options));
  add("gravity_accel", m.gravity_accel);
  for (int i = 1; i <= m.gravity_vector.GetSize(); ++i) add("gravity " + std::to_string(i), m.gravity_vector(i));
  for (int i = 0; i < 16; ++i) add("guid " + std::to_string(i), static_cast<int>(m.analysis_guid[i]));
  for (int t = 0; t < ZK_NUM_UNIT_TYPES; ++t)
    add("unit " + std::to_string(t), text(m.units[t].name) + " " + std::to_string(m.units[t].id));
  for (int i = 1; i <= m.nodes.GetSize(); ++i) {
    ZKNode& n = m.nodes(i);
    std::string c;
    for (int k = 1; k <= n.coords.GetSize(); ++k) c += " " + std::to_string(n.coords(k));
    add("node " + std::to_string(i),
        std::to_string(n.node_id.get_ref_id()) + " at" + std::to_string(static_cast<int>(n.node_id)) + c);
  }
  for (int i = 1; i <= m.extra_rhs_bcs.GetSize(); ++i) {
    const ZKExtraRhsBC& x = m.extra_rhs_bcs(i);
    add("extra rhs " + std::to_string(i), std::to_string(x.node) + " " + std::to_string(x.dof) + " " +
                                              std::to_string(x.value));
  }
  for (int i = 1; i <= m.lc_contributions.GetSize(); ++i)
    add("load case contribution " + std::to_string(i),
        std::to_string(m.lc_contributions(i).master_val) + " " + std::to_string(m.lc_contributions(i).slave_val));
  for (int i = 1; i <= m.element_types.GetSize(); ++i)
    add("element type " + std::to_string(i),
        std::to_string(m.element_types(i).id.get_ref_id()) + " " + text(m.element_types(i).name));
  for (int g = 1; g <= m.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = m.element_groups(g);
    add("group " + std::to_string(g), std::to_string(group.group_id.get_ref_id()) + " " + text(group.name));
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      std::string nodes;
      for (int k = 1; k <= group.elements(e).incidences.GetSize(); ++k)
        nodes += " " + std::to_string(group.elements(e).incidences(k).get_ref_id());
      add("group " + std::to_string(g) + " element " + std::to_string(e),
          std::to_string(group.elements(e).element_id.get_ref_id()) + nodes);
    }
  }
  for (int i = 1; i <= m.geometries.GetSize(); ++i) {
    ZKGeometry* x = m.geometries(i);
    if (x == nullptr) continue;
    const auto* plane = dynamic_cast<const ZK2DGeometry*>(x);
    add("geometry " + std::to_string(i), std::string(x->GetRuntimeClass()->m_lpszClassName) + " " +
                                             std::to_string(x->id.get_ref_id()) + " " + text(x->name) + " " +
                                             std::to_string(plane != nullptr ? plane->thickness : -1.0));
  }
  for (int i = 1; i <= m.materials.GetSize(); ++i) {
    ZKMaterial* x = m.materials(i);
    if (x == nullptr) continue;
    add("material " + std::to_string(i), std::string(x->GetRuntimeClass()->m_lpszClassName) + " " +
                                             std::to_string(x->id.get_ref_id()) + " " + text(x->name));
  }
  return out;
}
