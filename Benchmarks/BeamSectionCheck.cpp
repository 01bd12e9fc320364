// The section check of a masonry beam material: the cached check (diagrams on a grid of
// 3 degrees, made once per group and direction) against the direct one (six diagram
// point searches per section and call), over directions spread around the full circle;
// the cached check again after the group's store was emptied (as a step restore leaves
// it: its diagrams come back from the searched ones of the process). Prints the time per
// check of each, the ratio, and the time to archive and read back the group's store (it
// goes into every step snapshot). Last, one check repeated with the same forces, as the
// force reduction and the iterations meet them again, and one repeated with the same
// axial forces and moments but other shears, as the force reduction cuts the shears.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/CArchive.h"
#include "ClassLib/CFile.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

struct SavedStreams {
  std::ostream *out = nullptr, *err = nullptr, *msg = nullptr;
  ZKIStream* input = nullptr;
};
SavedStreams saved;

// One pier 1.0 x 0.3, length 3, in one element group.
std::unique_ptr<ZKFEModel> build_model() {
  zk_register_calling_module("ZKBenchBeamSectionCheck");
  saved.out = ZKZeltoStreams::zkout1_ptr;
  saved.err = ZKZeltoStreams::zkerr_ptr;
  saved.msg = ZKZeltoStreams::zkmsg_ptr;
  static std::ostringstream sink;
  ZKZeltoStreams::zkout1_ptr = &sink;
  ZKZeltoStreams::zkerr_ptr = &sink;
  ZKZeltoStreams::zkmsg_ptr = &sink;
  ZKZeltoStreams::use_zkinp_id = 1;
  if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
  saved.input = ZKZeltoStreams::zkinp_ptr_heap(1);
  static std::stringbuf buffer;
  buffer.str(
      "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 0 0 3\n"
      "GEOMETRY ID 1 TYPE \"Beam\" WIDTH 1.0 HEIGHT 0.3 DIR_Z 1\n"
      "ELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 2\n");
  static ZKIStream stream(&buffer, "bench.inp");
  stream.set_word_length(256);
  ZKZeltoStreams::zkinp_ptr_heap(1) = &stream;
  ZKFEModel::top_level_process_zelto_format = ZKFEModel::GetThisClass();
  auto model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  model->process(INPUT_FORMAT_ZELTO);
  FE_Model_Ptr.set(model.get());
  return model;
}

}  // namespace

int main() {
  std::unique_ptr<ZKFEModel> model = build_model();
  ZKBeamGeometry* geometry = dynamic_cast<ZKBeamGeometry*>(model->get_geometry_ptr(1));
  geometry->complete_section_properties(nullptr);
  ZKElement* element = &model->element_groups(1).elements(1);
  ZKBeamMasonryMaterial material;
  material.F_K = -4000.0;
  material.GAMMA_M = 2.0;
  material.F_VK0 = 150.0;
  material.F_XK_INPLANE = material.F_XK_OUTPLANE = 100.0;
  constexpr int kChecks = 2000;
  std::printf("Section check of a masonry pier, %d calls over directions around the circle\n", kChecks);
  std::printf("%10s %16s\n", "variant", "time/check [us]");
  const char* const names[5] = {"cached", "restored", "direct", "repeated", "shears"};
  double times[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  for (int variant = 0; variant < 5; ++variant) {
    material.ALPHA_STEP = variant != 2 ? 0.05235987755982988 : 0.0;
    if (variant == 1) {
      ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
      store->angles.clear();
      store->diagrams.clear();
    }
    RCVO d1, d2, f;
    d1.resize(12), d2.resize(12), f.resize(12);
    d1.zero(), d2.zero();
    RCV midpoint;
    ZKBeam_3DElemNLParams params;
    ZKBeam_3DElementData ultimate;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kChecks; ++i) {
      // The same forces every time in the fourth variant: the element's check of them is
      // given back; the same but for the shears in the last one: its resistance is.
      const bool same = variant >= 3;
      const double t = same ? 1.0 : i * 0.6180339887498949;
      const double a = 2.0 * M_PI * (t - std::floor(t)) + (same ? 0.7 : 0.0);
      f.zero();
      f(1) = 400.0, f(7) = -380.0;
      f(5) = -20.0 * std::cos(a), f(6) = -20.0 * std::sin(a);
      f(11) = 15.0 * std::cos(a), f(12) = 15.0 * std::sin(a);
      f(2) = 5.0, f(8) = -5.0;
      if (variant == 4) f(2) = 5.0 + 0.001 * i, f(8) = -f(2);
      material.check_beam_M_N_T(element, 3.0, geometry, &f, d1, d2, &params, &ultimate, midpoint);
    }
    const auto t1 = std::chrono::steady_clock::now();
    times[variant] = std::chrono::duration<double, std::micro>(t1 - t0).count() / kChecks;
    std::printf("%10s %16.2f\n", names[variant], times[variant]);
    std::fflush(stdout);
  }
  std::printf("direct / cached: %.1f\n", times[2] / times[0]);
  std::printf("cached / repeated: %.1f\n", times[0] / times[3]);
  std::printf("cached / shears: %.1f\n", times[0] / times[4]);

  // The group's store into an archive and back, as the step snapshots do it.
  ZKBeamMNDiagramStore* store = ZKBeamBaseMaterial::diagram_store(model.get(), element);
  constexpr int kRounds = 2000;
  std::vector<unsigned char> bytes;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    CMemFile out;
    {
      CArchive ar(&out, CArchive::store);
      store->Serialize(ar);
      ar.Close();
    }
    bytes.resize(static_cast<size_t>(out.GetLength()));
    out.SeekToBegin();
    out.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()), 0);
    CArchive ar(&in, CArchive::load);
    ZKBeamMNDiagramStore back;
    back.Serialize(ar);
  }
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("store of %d diagrams (%zu bytes) archived and read back: %.2f us\n", store->size(), bytes.size(),
              std::chrono::duration<double, std::micro>(t1 - t0).count() / kRounds);
  model.reset();
  FE_Model_Ptr.set(nullptr);
  ZKZeltoStreams::zkinp_ptr_heap(1) = saved.input;
  ZKZeltoStreams::zkout1_ptr = saved.out;
  ZKZeltoStreams::zkerr_ptr = saved.err;
  ZKZeltoStreams::zkmsg_ptr = saved.msg;
  return 0;
}
