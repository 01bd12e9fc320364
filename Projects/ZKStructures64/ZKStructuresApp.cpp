// Application object of the ZKStructures module: registers the module "ZKStructures" with
// its string table and loads the element and material modules, in a fixed order, when
// the library starts; it gives the model core the frames of its layered-shell and beam
// master elements and the element means of the climate attributes.
#include "MFC/ZKModuleStateData.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKIsoIdealisation/ZKMasterElementFrames.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKStructures/ZKStructuresStrings.h"
#include "ZKUtils/ZKStream.h"

ZK_DEFINE_REGISTER_MODULE_STATE(ZKStructures, "Static analysis", ZKStructures_string_table,
                                ZKStructures_string_count)

namespace {

struct PlugIn {
  const char* name;
  int required;
};
constexpr PlugIn kPlugIns[] = {{"ZKElements_2D_Basic", 1},    {"ZKElements_3D_Basic", 0},
                               {"ZKElements_2D_Extended", 0}, {"ZKElements_3D_Extended", 0},
                               {"ZKMaterials_Basic", 1},      {"ZKMaterials_Extended_A", 0}};

// A missing required module stops the sequence; the library itself stays loaded.
void load_plug_ins() {
  try {
    for (const PlugIn& p : kPlugIns) ZKModuleStateData::load_zelto_dll(p.name, "", p.required, 0);
  } catch (CException* e) {
    e->Delete();
    zk_issue_message("ZKStructures", 800, "Warning: Loading of one or more required DLLs failed\n");
  } catch (...) {
    zk_issue_message("ZKStructures", 800, "Warning: Loading of one or more required DLLs failed\n");
  }
}

}  // namespace

class CZKStructuresApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    const BOOL started = CWinApp::InitInstance();
    ZKStructures_register_module_state();
    zk_fill_master_slave_hooks();
    zk_fill_climate_hooks();
    load_plug_ins();
    return started;
  }
  int ExitInstance() override {
    zk_clear_master_slave_hooks();
    zk_clear_climate_hooks();
    return CWinApp::ExitInstance();
  }
};

static CZKStructuresApp theZKStructuresApp;
