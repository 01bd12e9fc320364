// ZKSupport: the defaults of the virtual operations, the processing keywords and the label.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKSupport/ZKSupport.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

// Gives supports their base behaviour: reading and assembling throw, so a class that is used for
// them has to override them, while writing and checking do nothing. Processing keywords become
// flag bits that the support carries along. Nodal results are looked up by name, through an index
// that the caller keeps between calls.
int ZKSupport::read() { throw_zk(ZKException, 303, "0"); }

void ZKSupport::write() {}

int ZKSupport::assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>&, int) { throw_zk(ZKException, 303, "0"); }

void ZKSupport::check(ZKFEModel*, ZKLoadCase*) {}

void ZKSupport::read_processing_flag() {
  constexpr int n = static_cast<int>(std::size(ZK_SUPPORT_PROCESSING_KEYWORDS));
  for (;;) {
    switch (zkinp.read_keyword(n, ZK_SUPPORT_PROCESSING_KEYWORDS)) {
      case 0:
        flags &= ~USE_CURRENT_COORDS;
        break;
      case 1:
        flags |= USE_CURRENT_COORDS;
        break;
      case 2:
        // The two copy bits exclude each other, so setting one clears the other; case 4 clears
        // both.
        flags = (flags | COPY_DEFORMATION) & ~COPY_DEFORMATION_ONCE;
        break;
      case 3:
        flags = (flags | COPY_DEFORMATION_ONCE) & ~COPY_DEFORMATION;
        break;
      case 4:
        flags &= ~(COPY_DEFORMATION | COPY_DEFORMATION_ONCE);
        break;
      case 5:
        flags |= TOTAL_VALUE_DEFINED;
        break;
      case 6:
        flags &= ~TOTAL_VALUE_DEFINED;
        break;
      default:
        return;  // the word stays for the next reader
    }
  }
}

// load_lc_func_coeff() passes this on. When it is 1, the total function counts by its change over
// the step: 0.3 now and 0.2 one increment earlier give a factor of 0.1.
int ZKSupport::is_incremental() { return type == DISPLACEMENT ? 1 : 0; }

int ZKSupport::apply_lc_multip() { return 1; }

CString ZKSupport::label(ZKFEModel* model, ZKLoadCase* case_of_support) const {
  const CString* name = case_of_support != nullptr ? &case_of_support->name : nullptr;
  return zk_bc_record_label(model, 315, id, static_cast<int>(load_case), name);
}

// cached goes into the look-up and comes back as the index found, even when that index is out of
// range. A missing attribute, location or item gives 0.0, which a caller cannot tell from a true
// zero.
double zk_nodal_result_value(const char* name, int node, int component, int& cached) {
  ZKFEModel* model = zk_current_fe_model();
  const int p = model->output_register.find_data_attr(name, "NODES", cached, 0);
  cached = p;
  if (p < 1 || p > model->output_register.GetSize()) return 0.0;
  ZKDataAttr* attribute = model->output_register(p);
  if (attribute == nullptr) return 0.0;
  if (attribute->is_created_data_attr_database() == 0) attribute->create_data_attr_database();
  AB_UM<int, int> location;
  location.Add(node);
  unsigned int depth = 0;
  if (attribute->set_location(location, depth) != ZK_DATA_FOUND) return 0.0;
  const void* value = attribute->item_ptr(component);
  return value != nullptr ? *static_cast<const double*>(value) : 0.0;
}

double ZKSupport::get_displacement(int node, int component, int& cached) {
  return zk_nodal_result_value("DISPLACEMENTS", node, component, cached);
}
