// The echo of the model: task, element types, groups, elements and load cases on the
// current output stream, in the order of the input.
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Writing with flag 0 runs the five section writers in a fixed order, and each asks for the
// current stream again when it writes. A section prints its heading even when its container is
// empty, then leaves the entries to the objects' own write methods.
std::ostream& echo_stream() { return *ZKZeltoStreams::zkout_ptr(); }

}  // namespace

void ZKFEModel::write(int flag) {
  // Set for any flag, also when nothing is written.
  FE_Model_Ptr.set(this);
  if (flag == 0) write_zelto_format();
}

void ZKFEModel::write_zelto_format() {
  write_task();
  write_element_types();
  write_element_groups();
  write_elements();
  write_load_cases();
}

void ZKFEModel::write_task() {
  echo_stream() << "\n\n" << "\nTASK\n" << "\nName: " << task_name.GetString() << "\nTitle: " << task_title.GetString();
}

void ZKFEModel::write_element_types() {
  echo_stream() << "\n\n" << "\nELEMENT TYPES\n";
  for (int i = 1; i <= element_types.GetSize(); ++i) element_types(i).write();
}

void ZKFEModel::write_element_groups() {
  echo_stream() << "\n\n" << "\nELEMENT GROUPS\n";
  for (int i = 1; i <= element_groups.GetSize(); ++i) element_groups(i).write(this);
}

void ZKFEModel::write_elements() {
  echo_stream() << "\n\n" << "\nELEMENT INCIDENCIES\n";
  // Elements follow one another group by group, with no line between the groups.
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    AO<ZKElement>& elements = element_groups(g).elements;
    for (int e = 1; e <= elements.GetSize(); ++e) elements(e).write();
  }
}

void ZKFEModel::write_load_cases() {
  echo_stream() << "\n\n" << "\nLOAD CASES";
  for (int i = 1; i <= load_cases.GetSize(); ++i) {
    // The printed id is the load case's position in the container, counted from 1.
    echo_stream() << "\n\nLoad case: " << load_cases(i).name.GetString() << ",  Id: " << i;
    load_cases(i).write();
  }
}
