// The post-processor's 3D drawing object: construction with its quadric and its archive
// form (schema 2).
#include "ZKPostProcess/ZKVMESHPostProcess.h"

#include <GL/glu.h>

// Holds the drawing settings, a GLU quadric created and deleted with the object, and the objects
// in owned_objects, which the destructor deletes.
IMPLEMENT_SERIAL(ZKVMESHPostProcess, ZKObject, 2)

int32_t ZKVMESHPostProcess::class_option = 0;

ZKVMESHPostProcess::ZKVMESHPostProcess() : ZKVMESHPostProcess(nullptr, nullptr) {}

ZKVMESHPostProcess::ZKVMESHPostProcess(ZKPostProcess* post_process_, vmesh_model_rec* vmesh_model_)
    : post_process(post_process_), vmesh_model(vmesh_model_) {
  // The option is static: each construction resets it to 7 for all instances, and a load replaces
  // it for all.
  class_option = 7;
  quadric = gluNewQuadric();
}

ZKVMESHPostProcess::~ZKVMESHPostProcess() {
  if (quadric != nullptr) gluDeleteQuadric(quadric);
  quadric = nullptr;
  for (int i = 1; i <= owned_objects.GetSize(); ++i) delete owned_objects(i);
  owned_objects.RemoveAll();
}

void ZKVMESHPostProcess::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << class_option << slices << stacks << segments_per_span << curve_option << curve_option_2 << size;
    return;
  }
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  ar >> class_option >> slices >> stacks >> segments_per_span;
  // Schema 1 lacks both curve options, so they become 0 and size is read next.
  curve_option = curve_option_2 = 0;
  if (version >= 2) ar >> curve_option >> curve_option_2;
  ar >> size;
}
