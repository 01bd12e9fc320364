// ZKFunction: the function base, its archive form, label and the common FUNCTION
// sub-reader.
#include "ZKFunction/ZKFunction.h"

#include "ZKFEModel/ZKObjectLabel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Supplies what the functions share: identity, name, two numerical settings and the reader of the
// common input words, which derived readers call and extend. The default value and table access
// describe a function that is zero everywhere and has no points, and derived classes override what
// they can do better. read() stores the identity in the object but hands the output settings back
// through its arguments, leaving the sampling itself to outputs().
ZK_IMPLEMENT_OBJECT(ZKFunction, ZKObject, 2)

ZKFunction::ZKFunction(const ZKFunction& src)
    : ZKObject(src),
      id(src.id),
      name(src.name),
      relative_step(src.relative_step),
      integration_points(src.integration_points) {}

ZKFunction& ZKFunction::operator=(const ZKFunction& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  id = src.id;
  name = src.name;
  relative_step = src.relative_step;
  integration_points = src.integration_points;
  return *this;
}

void ZKFunction::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    id.Serialize(ar);
    ar << name;
    ar << relative_step;
    // Written as int and read back through an int, so the archive form does not depend on the type
    // of the member.
    ar << static_cast<int>(integration_points);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  id.Serialize(ar);
  ar >> name;
  // A version 1 archive holds nothing of this class after the name. The two settings then get the
  // values that delete_contents() also restores.
  if (archive_version_id >= 2) {
    int points = 0;
    ar >> relative_step;
    ar >> points;
    integration_points = points;
  } else {
    relative_step = 0.001;
    integration_points = 100;
  }
}

namespace {

// The values are positions in ZK_FUNCTION_KEYWORDS, so enum and table must change together. The
// OUTPUT_ positions also travel on as output kinds, which outputs() compares with the
// ZK_FNC_OUTPUT_ codes.
enum function_keyword {
  FK_ID = 0, FK_NAME, FK_TYPE, FK_OUTPUT_X, FK_OUTPUT_Y, FK_OUTPUT_INTEGRATE_Y, FK_OUTPUT_DERIVATE_Y,
  FK_OUTPUT_NONE, FK_OUTPUT_MIN_X, FK_OUTPUT_MAX_X, FK_OUTPUT_INCR_X, FK_OUTPUT_SUFFIX
};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_real() {
  double value = 0.0;
  zkinp >> value;
  if (zkinp.fail()) syntax_error();
  return value;
}

CString read_quoted() {
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

}  // namespace

// Takes common keywords until a word that is none of them and returns how many it took. An output
// argument is written only when its keyword occurs, so the caller must set the defaults
// beforehand. For a repeated keyword the last value stays, whereas the OUTPUT_ kinds add up in the
// list.
int ZKFunction::read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
                     AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) {
  int count = 0;
  for (int k; (k = zkinp.read_keyword(ZK_NUM_FUNCTION_KEYWORDS, ZK_FUNCTION_KEYWORDS)) >= 0; ++count) {
    switch (k) {
      case FK_ID: {
        int ref = 0;
        zkinp >> ref;
        if (zkinp.fail()) syntax_error();
        id.set_ref_id(ref, -1);
        break;
      }
      case FK_NAME: name = read_quoted(); break;
      // TYPE is consumed but not counted, as the return skips the ++count of the loop. Words after
      // it are left to the derived reader.
      case FK_TYPE: return count;
      case FK_OUTPUT_MIN_X: output_min_x = read_real(); break;
      case FK_OUTPUT_MAX_X: output_max_x = read_real(); break;
      case FK_OUTPUT_INCR_X: {
        const double step = read_real();
        // A step that does not move x forward would sample for ever.
        if (!(step > 0.0)) syntax_error();
        output_incr_x = step;
        // Giving a step is what selects uniform sampling; without it outputs() goes through the
        // tabulated points.
        output_uniform = 1;
        break;
      }
      case FK_OUTPUT_SUFFIX: {
        // Read even when the caller has no place for it, since the quoted text would otherwise
        // stay in the input and be taken for the next keyword.
        const CString suffix = read_quoted();
        if (output_suffix != nullptr) *output_suffix = suffix;
        break;
      }
      default:
        // The OUTPUT_ kinds: the code is the keyword's index.
        if (output_kinds != nullptr) output_kinds->Add(static_cast<unsigned>(k));
        break;
    }
  }
  return count;
}

void ZKFunction::write() const {
  zkout << "ID" << " " << "\n *data_id_ptr: " << static_cast<int>(id);
  if (!name.IsEmpty()) zkout << "NAME" << " " << name.GetString();
}

double ZKFunction::operator()(const double&) const { return 0.0; }

void ZKFunction::set_point(unsigned, const double&, const double&) {}

void ZKFunction::get_data_access(ZKIdsMapUM<double, double>*& xs, AB_UM<double, double>*& ys, int& n) {
  xs = nullptr;
  ys = nullptr;
  n = 0;
}

// Null pointers and n = 0 tell outputs() that there is no table, so without uniform sampling it
// leaves the item empty.
void ZKFunction::get_data_access(double*& xs, double*& ys, int& n) {
  xs = nullptr;
  ys = nullptr;
  n = 0;
}

void ZKFunction::get_data_range(double& x_first, double& x_last, double& y_first, double& y_last, int& n) const {
  x_first = x_last = y_first = y_last = 0.0;
  n = 0;
}

void ZKFunction::fourier_coeffs(int) {}

void ZKFunction::delete_contents() {
  id.data_not_available();
  name.Empty();
  relative_step = 0.001;
  integration_points = 100;
}

CString ZKFunction::label(ZKFEModel* model) const {
  return zk_id_and_name_label<ZKFunction>(model, 313, static_cast<int>(id), name);
}
