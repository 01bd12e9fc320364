/*
 * Builds, copies, assigns, saves and loads the structural model, which adds eigenvalue settings, a
 * pushover analysis and nodal temperatures and humidities to the finite element model.
 * Construction, assignment and a completed load make the object the current model in FE_Model_Ptr,
 * where result items look it up. The default constructor fills the output register; copying and
 * loading register the pushover items again, so that they point at this model's object. Serialize
 * runs the base part first and then the structural blocks that the flags and the archive's version
 * call for. A failure there is reported, ends the run through the command input and aborts the
 * archive.
 */
#include "ZKStructures/ZKStructures.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKPushoverDataItems.h"
#include "ZKStructures/ZKEigenCharacteristics.h"
#include "ZKStructuresGapNodes.h"

#include <cstdarg>
#include <cstring>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// The class record by hand: the copy from a ZKObject checks the class first.
CObject* ZKStructures::CreateObject() { return new (std::nothrow) ZKStructures; }
CRuntimeClass* ZKStructures::_GetBaseClass() { return ZKFEModel::GetThisClass(); }
// The 7u is the schema number of the class and has to agree with the 7 that Serialize uses when
// storing; a new block in the archive needs both raised together.
CRuntimeClass ZKStructures::classZKStructures = {"ZKStructures", (int)sizeof(ZKStructures), 7u,
                                                 &ZKStructures::CreateObject, &ZKStructures::_GetBaseClass,
                                                 nullptr, nullptr};
CRuntimeClass* ZKStructures::GetThisClass() { return &ZKStructures::classZKStructures; }
CRuntimeClass* ZKStructures::GetRuntimeClass() const { return &ZKStructures::classZKStructures; }
static AFX_CLASSINIT _init_ZKStructures(&ZKStructures::classZKStructures);
// Returns null when memory is short, but a source of another class still throws out of the
// constructor.
ZKObject* ZKStructures::copy_constructor(const ZKObject& src) { return new (std::nothrow) ZKStructures(src); }
ZKCopyConstructorPtr ZKStructures::get_copy_constructor_ptr() const { return &ZKStructures::copy_constructor; }

ZKOpenMPExecOnce ZKStructures::bond_allocs_onces;
ZKOpenMPExecOnce ZKStructures::external_cable_allocs_onces;

namespace {

// Names 1 to 4 belong to the errors and 5 to 8 to the same errors divided by their tolerances, in
// the order in which zk_step::set_convergence passes its eight values.
constexpr const char* kStepConvergenceNames[8] = {"Disp.Err",  "Resid.Err",  "Res.Abs.E",  "Energy E.",
                                                  "RDisp.Err", "RResid.Err", "RRes.Abs.E", "REnergy E."};

void make_current(ZKFEModel* model) { FE_Model_Ptr.set(model); }

// Copying from an object of another class is an internal error, not a bad cast.
const ZKStructures& as_structures(const ZKObject& src) {
  const auto* s = dynamic_cast<const ZKStructures*>(&src);
  if (s == nullptr) throw_zk(ZKException, 303, "ZKStructures");
  return *s;
}

// The 48-byte image of the subspace parameters (reserved bytes written as 0).
void put_i32(unsigned char* p, int32_t v) {
  // Written byte by byte, lowest first, so the image does not depend on the machine's byte order:
  // 258 gives 2, 1, 0, 0. The unsigned copy keeps the shifts well defined for negative values.
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
int32_t get_i32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
void put_f64(unsigned char* p, double v) {
  uint64_t u = 0;
  // The bits are copied rather than converted, so each double comes back exactly as it was stored.
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
double get_f64(const unsigned char* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  double v = 0.0;
  std::memcpy(&v, &u, 8);
  return v;
}

void serialize_sspace(CArchive& ar, ZKSubspaceParameters& s) {
  // Zeroed so that the gaps at bytes 4 to 7 and 44 to 47, which no field fills, are stored as 0
  // and not as leftover stack contents.
  unsigned char b[ZK_SUBSPACE_RECORD_BYTES] = {};
  if (ar.IsStoring()) {
    put_i32(b + 0, s.num_eigenvalues);
    put_f64(b + 8, s.max_eigenvalue_error);
    put_i32(b + 16, s.max_sspace_iterations);
    put_i32(b + 20, s.sturm_sequence_check);
    put_i32(b + 24, s.max_jacobi_iterations);
    put_i32(b + 28, s.num_projection_vectors);
    put_f64(b + 32, s.eigenvalue_shift);
    put_i32(b + 40, s.normalize_eigenvectors);
    ar.Write(b, ZK_SUBSPACE_RECORD_BYTES);
  } else {
    // The whole record is read before the first field is set, so a read that throws leaves the
    // settings as they were.
    ar.EnsureRead(b, ZK_SUBSPACE_RECORD_BYTES);
    s.num_eigenvalues = get_i32(b + 0);
    s.max_eigenvalue_error = get_f64(b + 8);
    s.max_sspace_iterations = get_i32(b + 16);
    s.sturm_sequence_check = get_i32(b + 20);
    s.max_jacobi_iterations = get_i32(b + 24);
    s.num_projection_vectors = get_i32(b + 28);
    s.eigenvalue_shift = get_f64(b + 32);
    s.normalize_eigenvectors = get_i32(b + 40);
  }
}

// A count and, when it is not 0, the named object of the heap.
template <class T>
void serialize_named(CArchive& ar, AOp_UM<Op_UM<ZKObject*>>& heap, const char* name) {
  int index = 0;
  if (ar.IsStoring()) {
    ZKObject* held = get_object_ptr(heap, name, index, -1, 0);
    T* object = dynamic_cast<T*>(held);
    // A missing object and one of another class both count as 0, which also keeps the null pointer
    // away from the Serialize call below.
    int32_t n = object != nullptr ? static_cast<int32_t>(object->GetSize()) : 0;
    ar << n;
    if (n != 0) object->Serialize(ar);
  } else {
    int32_t n = 0;
    ar >> n;
    // No object follows a count of 0, and the heap is left as it is. Any other count only says
    // that an object follows; its size comes from its own Serialize.
    if (n == 0) return;
    T* object = nullptr;
    allocate_object_ptr(heap, name, index, object, -1);
    object->Serialize(ar);
  }
}

// The count of eigenvalues and, when it is not 0, the column vector "EigenVals".
void serialize_eigenvalues(CArchive& ar, AOp_UM<Op_UM<ZKObject*>>& heap) {
  int index = 0;
  if (ar.IsStoring()) {
    auto* values = dynamic_cast<RCVO*>(get_object_ptr(heap, "EigenVals", index, -1, 0));
    const int32_t m = values != nullptr ? static_cast<int32_t>(values->GetSize()) : 0;
    ar << m;
    // The qualified call stores the vector in the form of its matrix base and passes by any
    // override; loading must make the same qualified call to read it back.
    if (m != 0) values->RM::Serialize(ar);
  } else {
    int32_t m = 0;
    ar >> m;
    if (m == 0) return;
    RCVO* values = nullptr;
    allocate_object_ptr(heap, "EigenVals", index, values, -1);
    values->RM::Serialize(ar);
  }
}

// The shift that the node renumbering makes in a nodal field.
void follow_node_numbering(AB_UM<double, double>& values, int r) {
  // With five values, r = 3 puts a 0 at place 3 and moves the old values 3 to 5 to places 4 to 6;
  // r = -3 takes value 3 out. A field with fewer values than the place, such as an empty one, is
  // left alone.
  if (r > 0 && values.GetSize() >= r) values.InsertAtF(r, 0.0);
  if (r < 0 && values.GetSize() >= -r) values.RemoveAtF(-r);
}

}  // namespace

ZKStructures::ZKStructures() : ZKFEModel(0, 0, 0, 0) {
  make_current(this);
  const int m = 0;
  const int at = output_register.find_data_attr("STEP_CONVERGENCE", "GLOBAL", -1, m);
  if (at > 0) {
    // The names are set only if the register holds the item and it is of the expected class;
    // otherwise the constructor goes on without them.
    if (auto* convergence = dynamic_cast<ZKData_STEP_CONVERGENCE*>(static_cast<ZKDataAttr*>(output_register(at)))) {
      convergence->criterion_names.SetSize(8, -1);
      for (int i = 1; i <= 8; ++i) convergence->criterion_names(i) = kStepConvergenceNames[i - 1];
    }
  }
  // Both are static and shared by all models, so each default construction arms them again for
  // everyone; copying a model does not.
  for (ZKOpenMPExecOnce* once : {&bond_allocs_onces, &external_cable_allocs_onces}) once->reset();
  zk_register_structural_nodal_items(output_register);
  zk_register_total_element_load_attributes(output_register);
  // Registered only when the search finds none, so that the register does not get a second item of
  // this name.
  if (output_register.find_data_attr(ZKData_EIGENVALUES_CHARACTERISTICS::item_name, "GLOBAL", -1, m) < 1) {
    int id = -1;
    output_register.register_data(new ZKData_EIGENVALUES_CHARACTERISTICS, id, nullptr, nullptr, 1);
  }
}

ZKStructures::ZKStructures(const ZKStructures& src) : ZKFEModel(src) {
  copy_structural(src);
  make_current(this);
}

// The class is checked while the base argument is formed, so an object of another class throws
// before any part of this model is built.
ZKStructures::ZKStructures(const ZKObject& src) : ZKFEModel(as_structures(src)) {
  copy_structural(as_structures(src));
  make_current(this);
}

ZKStructures::~ZKStructures() {
  nodal_humidities.RemoveAll();
  nodal_temperatures.RemoveAll();
  pushover_analysis = static_cast<ZKObject*>(nullptr);
}

void ZKStructures::copy_structural(const ZKStructures& src) {
  // Covers only the members that this class adds; the callers must have copied the base part
  // first, since the registration below works on this model's register.
  sspace = src.sspace;
  pushover_analysis = src.pushover_analysis;
  // The copied result items must read this model's own copy of the object.
  if (auto* po = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis)))
    zk_register_pushover_data_items(*this, *po, 0);
  displacement_norm_reference = src.displacement_norm_reference;
  nodal_temperatures = src.nodal_temperatures;
  nodal_humidities = src.nodal_humidities;
  base_temperature = src.base_temperature;
  base_humidity = src.base_humidity;
}

ZKStructures& ZKStructures::operator=(const ZKStructures& src) {
  if (&src == this) return *this;
  ZKFEModel::operator=(src);
  // Made current before the structural part is copied, so that the pushover registration already
  // runs with this model as the current one.
  make_current(this);
  copy_structural(src);
  return *this;
}

ZKObject& ZKStructures::operator=(const ZKObject& src) { return operator=(as_structures(src)); }

namespace {

// Message 309 names the error file as "___.err": the run's own file stands in its place.
class GivenUpArchiveReport : public ZKException {
 public:
  explicit GivenUpArchiveReport(const ZKException& made) : ZKException(made) {
    if (!ZKZeltoStreams::zkerr_filename.IsEmpty()) full_exception_msg.Replace("___.err", ZKZeltoStreams::zkerr_filename);
  }
};

// The run ends through the command loop; the archive is given up. The reason the archive
// was refused is reported first: without it the message says only that one was.
void give_up_archive(CArchive& ar, CException* reason) {
  if (auto* own = dynamic_cast<ZKException*>(reason))
    own->ReportError();
  else if (reason != nullptr)
    ZKException::ReportError(reason, nullptr);
  // MFC exceptions are caught by pointer and freed by whoever handles them, so this comes after
  // the report. reason is null when the failure was not a CException.
  if (reason != nullptr) reason->Delete();
  // Made only to get the text of message 309; it is copied into the report and deleted, and never
  // thrown.
  ZKException* made =
      zk_make_exception<ZKException>(__LINE__, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 309, "ZKStructures");
  GivenUpArchiveReport report(*made);
  made->Delete();
  report.ReportError();
  // Put back into the input, so that the command loop reads it as its next command; without an
  // input stream there is nowhere to put it.
  if (ZKZeltoStreams::zkinp_ptr() != nullptr) zkinp.putback(CString(" SYSTEM_TERMINATE ; "));
  ar.Abort();
}

}  // namespace

void ZKStructures::Serialize(CArchive& ar) {
  try {
    ZKFEModel::Serialize(ar);
    // Under another class name only the base part belongs to the archive: nothing structural is
    // read or written, and the current model stays as it was.
    if (!archive_class_name.IsEmpty() && archive_class_name != "ZKStructures") return;
    const bool storing = ar.IsStoring();
    // Storing uses the newest layout, while loading follows the version in the archive, so the v
    // tests below are all true when storing.
    const int v = storing ? 7 : ZKObject::get_archive_version_id(ZKStructures::GetThisClass());
    if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
    const bool nodal = (serialize_flags & 0x200u) != 0;
    if (nodal) {
      if (storing)
        ar << displacement_norm_reference;
      else
        displacement_norm_reference = 0.0;
      // Version 1 archives do not hold this value and keep the 0.0 set just above.
      if (!storing && v >= 2) ar >> displacement_norm_reference;
      if (v >= 3)
        serialize_sspace(ar, sspace);
      else
        sspace = ZKSubspaceParameters();
      // The blocks stand in the order of the archive, not of their versions: the pushover object
      // came with version 5 but lies before the version 4 eigenvectors. Moving a block would
      // misread existing archives. A version 4 archive gives the norm, the subspace settings and
      // the eigenvectors, and gets a null pushover object.
      if (v >= 5) {
        pushover_analysis.Serialize(ar);
        // The result items of the register must read the loaded object.
        if (!storing)
          if (auto* po = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis)))
            zk_register_pushover_data_items(*this, *po, 0);
      } else
        pushover_analysis = static_cast<ZKObject*>(nullptr);
      if (v >= 4) {
        serialize_named<AOp_UM<Op_UM<ZKObject*>>>(ar, step_heap, "EigenVecs");
        serialize_eigenvalues(ar, step_heap);
      }
    }
    // Has to wait until the base part has loaded the element groups whose nodes it exchanges.
    if (!storing && (serialize_flags & 0x400u) != 0) zk_exchange_old_gap_nodes(*this);
    if (nodal && v >= 6) {
      nodal_temperatures.Serialize(ar);
      if (storing) ar << base_temperature; else ar >> base_temperature;
    } else if (!storing) {
      // Cleared when the archive lacks them, so that a model loaded over an older one does not
      // keep its temperatures; the humidities below follow the same rule.
      nodal_temperatures.RemoveAll();
      base_temperature = 0.0;
    }
    if (nodal && v >= 7) {
      nodal_humidities.Serialize(ar);
      if (storing) ar << base_humidity; else ar >> base_humidity;
    } else if (!storing) {
      nodal_humidities.RemoveAll();
      base_humidity = 0.0;
    }
    make_current(this);
  } catch (CException* e) {
    // Nothing is thrown on, so the caller sees a normal return; the end of the run comes from the
    // command put back into the input.
    give_up_archive(ar, e);
  } catch (const std::exception& e) {
    // Reported here because give_up_archive takes only a CException; the null tells it that no
    // reason is left to report or free.
    ZKException::ReportError(e, nullptr);
    give_up_archive(ar, nullptr);
  } catch (...) {
    give_up_archive(ar, nullptr);
  }
}

void ZKStructures::nodes_smart_id_extra_data_setup_ptr(int r) {
  // A shift of 0 names no node, so it is refused before either field changes; both fields then
  // take the same shift and stay in step with the nodes.
  if (r == 0) throw_zk(ZKException, 303, "0");
  follow_node_numbering(nodal_temperatures, r);
  follow_node_numbering(nodal_humidities, r);
}
