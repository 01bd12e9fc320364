// The multi-linear function: its table of points, value, derivative, integral, the
// sub-reader with GENERATE and RETRIEVE, and the archive form; the multi-nonlinear
// function's smooth interpolation.
#include "ZKFunction/ZKMultiLinearFunction.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ZKFunction/ZKAnalyticFunction.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/zkimsl.h"

// Holds a function as a table of points and answers value, slope and integral from the segment
// that x falls into; a derived class puts a smooth curve through the same points. The table is
// filled by read(), set_point() or an archive, and indices into it start at 1. read() only notes
// requests for Fourier, sieve, copy and print work, then carries them out in a fixed order once
// the input words are used up. Lookups go through x_values.get_id(), whose result segment_of()
// turns into a segment.
ZK_IMPLEMENT_OBJECT(ZKMultiLinearFunction, ZKFunction, 4)
ZK_IMPLEMENT_OBJECT(ZKMultiNonlinearFunction, ZKMultiLinearFunction, 4)

namespace {

// An absolute distance in x: abscissae no further apart than this are treated as one point or as a
// vertical step.
constexpr double kNear = 1e-10;

// The values are positions in ZK_MULTI_LINEAR_FUNCTION_KEYWORDS, so a word inserted in the table
// must be inserted here at the same place.
enum multi_linear_keyword {
  MK_XVALUES = 0, MK_YVALUES, MK_FFT, MK_X_DOWN, MK_X_UP, MK_N_MAX, MK_DX_APPROX, MK_MAX_ERROR, MK_PRINT_Y,
  MK_PRINT_FFT_Y, MK_PRINT_FILTERED_FFT_Y, MK_PRINT_COEFFS, MK_PRINT_FILTERED_COEFFS, MK_PRINT_SIEVED_POINTS,
  MK_GENERATE, MK_REMOVE_ALL, MK_ZKANALYTICFUNCTION, MK_ALLOC_POINTS, MK_SIEVE_Y, MK_SIEVE_FFT_Y,
  MK_SIEVE_FILTERED_FFT_Y, MK_COPY_FFT_Y, MK_COPY_FILTERED_FFT_Y, MK_COPY_SIEVED, MK_REMOVE_ALL_GENERATED,
  MK_REMOVE_ALL_FILTERS, MK_ADD_OMEGA_FILTER, MK_RETRIEVE
};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_real() {
  double value = 0.0;
  zkinp >> value;
  if (zkinp.fail()) syntax_error();
  return value;
}

// The values of the function-output item of that name at "OUTPUT_DATA".
const AB_UM<double, double>& retrieved_values() {
  CString name;
  if (zkinp.read_quotation(name) < 0) syntax_error();
  // Without a current model there is no output to take values from, so RETRIEVE is refused before
  // the register is asked for.
  if (FE_Model_Ptr.get() == nullptr) syntax_error();
  ZKOutputRegister& reg = zk_current_output_register();
  CString label = name;
  label.MakeUpper();
  const int id = reg.find_data_attr(label, "OUTPUT_DATA", -1, 0);
  // The id is tested first because a failed search gives no valid index into the register. The
  // cast then yields null for an item of another type.
  auto* item = id >= 1 ? dynamic_cast<ZKData_FNC_I_N*>(reg.data_attr(id)) : nullptr;
  // Only function-output items hold a list of reals to take over.
  if (item == nullptr) syntax_error();
  // This refers to the list inside the register and is no copy; the caller copies the numbers over
  // at once.
  return item->values;
}

}  // namespace

ZKMultiLinearFunction::ZKMultiLinearFunction(const ZKMultiLinearFunction& src)
    : ZKFunction(src),
      extrapolation(src.extrapolation),
      x_values(src.x_values),
      y_values(src.y_values),
      fft_y(src.fft_y),
      filtered_fft_y(src.filtered_fft_y),
      sieved_x(src.sieved_x),
      sieved_y(src.sieved_y),
      fft_error(src.fft_error),
      filtered_fft_error(src.filtered_fft_error),
      filter_omega_low(src.filter_omega_low),
      filter_omega_high(src.filter_omega_high),
      a0(src.a0),
      sine_coeffs(src.sine_coeffs),
      cosine_coeffs(src.cosine_coeffs),
      x_down(src.x_down),
      x_up(src.x_up),
      dx_approx(src.dx_approx) {}

ZKMultiLinearFunction& ZKMultiLinearFunction::operator=(const ZKMultiLinearFunction& src) {
  if (&src == this) return *this;
  ZKFunction::operator=(src);
  extrapolation = src.extrapolation;
  x_values = src.x_values;
  y_values = src.y_values;
  fft_y = src.fft_y;
  filtered_fft_y = src.filtered_fft_y;
  sieved_x = src.sieved_x;
  sieved_y = src.sieved_y;
  fft_error = src.fft_error;
  filtered_fft_error = src.filtered_fft_error;
  filter_omega_low = src.filter_omega_low;
  filter_omega_high = src.filter_omega_high;
  a0 = src.a0;
  sine_coeffs = src.sine_coeffs;
  cosine_coeffs = src.cosine_coeffs;
  x_down = src.x_down;
  x_up = src.x_up;
  dx_approx = src.dx_approx;
  return *this;
}

void ZKMultiLinearFunction::Serialize(CArchive& ar) {
  ZKFunction::Serialize(ar);
  // Storing and loading both walk through this array, so its order is part of the archive form and
  // must not change without a new version.
  AB_UM<double, double>* derived[] = {&fft_y,           &filtered_fft_y,     &sieved_x,         &sieved_y,
                                      &fft_error,       &filtered_fft_error, &filter_omega_low, &filter_omega_high,
                                      &sine_coeffs,     &cosine_coeffs};
  if (ar.IsStoring()) {
    ar << static_cast<int>(extrapolation);
    x_values.Serialize(ar);
    y_values.Serialize(ar);
    for (auto* a : derived) a->Serialize(ar);
    ar << a0 << x_down << x_up << dx_approx;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  int e = 0;
  ar >> e;
  // The number is read for every version to keep the archive position, but before version 4 it is
  // dropped and 0 is used.
  extrapolation = s >= 4 ? e : 0;
  // Version 1 holds the abscissae as a plain list, so they are loaded into one and appended to the
  // map.
  if (s == 1) {
    AB_UM<double, double> xs;
    xs.Serialize(ar);
    x_values.RemoveAll();
    x_values.Append(xs);
  } else {
    x_values.Serialize(ar);
  }
  y_values.Serialize(ar);
  // Older archives end after the y values; the derived lists and the four numbers then keep what
  // the object already holds.
  if (s >= 3) {
    for (auto* a : derived) a->Serialize(ar);
    ar >> a0 >> x_down >> x_up >> dx_approx;
  }
}

// Taking the shorter list keeps lookups inside both arrays while x and y differ in length.
int ZKMultiLinearFunction::points() const { return std::min(x_values.GetSize(), y_values.GetSize()); }

// Maps a lookup result to the left point of a segment, with the sign ignored. With 5 points, -3
// gives segment 2, between points 2 and 3, while -6 is held at 4, the last segment. At least two
// points are needed, which the callers make sure of beforehand.
int ZKMultiLinearFunction::segment_of(int r) const {
  const int n = points();
  const int p = r < 0 ? -r : r;
  return p <= 1 ? 1 : std::min(n - 1, p - 1);
}

// Linear interpolation; hint and use_lock are passed straight on to the lookup. An empty table
// gives 0.
double ZKMultiLinearFunction::value(const double& x, int hint, int use_lock) const {
  const int n = points();
  if (n == 0) return 0.0;
  const auto& xs = x_values;
  const auto& ys = y_values;
  // Without extrapolation the end values are held outside the table. Otherwise the first or last
  // segment is prolonged, since segment_of() stays within the existing ones.
  if (extrapolation == 0) {
    if (x <= xs(1) + kNear) return ys(1);
    if (x >= xs(n) - kNear) return ys(n);
  }
  if (n == 1) return ys(1);
  // get_id() is not callable on a const map, hence the cast. A positive result is the index of a
  // matching point, whose y is returned without interpolation.
  const int r = const_cast<ZKIdsMapUM<double, double>&>(x_values).get_id(x, hint, 1, n, 1, nullptr, nullptr, use_lock);
  if (r > 0) return ys(r);
  const int i = segment_of(r);
  const double d = xs(i + 1) - xs(i);
  // With points (1, 10) and (2, 20), x = 1.25 gives 10 + 10 * 0.25 / 1 = 12.5. For a vertical step
  // the division is avoided and the mean of both y values is taken.
  if (std::fabs(d) > kNear) return ys(i) + (ys(i + 1) - ys(i)) * (x - xs(i)) / d;
  return (ys(i) + ys(i + 1)) / 2;
}

double ZKMultiLinearFunction::operator()(const double& x) const { return value(x, -1, 1); }

double ZKMultiNonlinearFunction::operator()(const double& x) const {
  const int n = points();
  // Two points or fewer cannot carry a curve, so the linear value is used.
  if (n <= 2) return value(x, -1, 1);
  const auto& xs = x_values;
  const auto& ys = y_values;
  if (extrapolation == 0) {
    if (x <= xs(1) + kNear) return ys(1);
    if (x >= xs(n) - kNear) return ys(n);
  }
  const int r = const_cast<ZKIdsMapUM<double, double>&>(x_values).get_id(x, -1, 1, n, 1, nullptr, nullptr, 1);
  if (r > 0) return ys(r);
  const int i = segment_of(r);
  double px[4], py[4];
  int m = 0;
  // Collects the segment's two ends and one neighbour on either side, leaving out those beyond the
  // table. Since n is at least 3 here, the first and last segments get three points and the inner
  // ones four.
  for (int k = i - 1; k <= i + 2; ++k) {
    if (k < 1 || k > n) continue;
    px[m] = xs(k);
    py[m] = ys(k);
    ++m;
  }
  // Two parabolas, one through the first three points and one through the last three, are
  // averaged. In segment 2 these are points 1 to 3 and 2 to 4.
  if (m == 4) return (interpolate_lagrange(x, 3, px, py) + interpolate_lagrange(x, 3, px + 1, py + 1)) / 2;
  AB_UM<double, double> ax(m, px), ay(m, py);
  return interpolate_piecewise_cubic(x, m, &ax, &ay);
}

double ZKMultiLinearFunction::df_dx(const double& x) const {
  const int n = points();
  // Outside the table the slope is 0; the kNear margin still counts both end points as inside.
  if (n <= 1 || !(x_values(1) - kNear < x && x < x_values(n) + kNear)) return 0.0;
  const int r = const_cast<ZKIdsMapUM<double, double>&>(x_values).get_id(x, -1, 1, n, 1, nullptr, nullptr, 1);
  // At a tabulated point the segment to its right decides the slope. The last point has none, so
  // it takes the one to its left.
  const int i = r > 0 ? std::min(r, n - 1) : segment_of(r);
  const double d = x_values(i + 1) - x_values(i);
  // A step (equal abscissae) has no finite slope; its flat neighbourhood is taken.
  if (std::fabs(d) <= kNear) return 0.0;
  return (y_values(i + 1) - y_values(i)) / d;
}

// Adds the parts beyond the table, with the end values held constant, to the part inside it. The
// limits are taken as a <= b; they are neither swapped nor given a sign.
double ZKMultiLinearFunction::integ_f(const double& a, const double& b, int rule) const {
  const int n = points();
  if (n < 1) return 0.0;
  const auto& xs = x_values;
  const auto& ys = y_values;
  double sum = 0.0;
  // min() stops this part at b when the whole interval lies left of the table.
  if (a < xs(1)) sum += (std::min(xs(1), b) - a) * ys(1);
  if (b > xs(n)) sum += (b - std::max(xs(n), a)) * ys(n);
  // Trapezoids over the segments, with the first and last cut at a and b. For points (0, 1) and
  // (2, 3) the integral from 0 to 1 is (1 + 2) / 2 * 1 = 1.5.
  if (rule != 0) {
    for (int i = 1; i <= n - 1; ++i) {
      if (xs(i + 1) <= a) continue;
      if (xs(i) >= b) break;
      const double left = a > xs(i) ? a : xs(i);
      const double f_left = a > xs(i) ? (*this)(a) : ys(i);
      const double right = b < xs(i + 1) ? b : xs(i + 1);
      const double f_right = b < xs(i + 1) ? (*this)(b) : ys(i + 1);
      sum += (f_left + f_right) / 2 * (right - left);
    }
    return sum;
  }
  // Here each y holds over a cell reaching halfway to its neighbours. With the points (0, 1) and
  // (2, 3), 0 to 1 lies wholly in the first cell and gives 1, where the trapezoids give 1.5.
  for (int i = 1; i <= n; ++i) {
    const double start = i == 1 ? xs(1) : (xs(i - 1) + xs(i)) / 2;
    const double end = i == n ? xs(n) : (xs(i) + xs(i + 1)) / 2;
    if (end < a) continue;
    if (start > b) break;
    const double length = std::min(end, b) - std::max(start, a);
    if (length > 0) sum += ys(i) * length;
  }
  return sum;
}

// Indices start at 1 and 0 is ignored. An index past the end lengthens the lists with zeros, so
// setting point 3 in an empty table leaves points 1 and 2 at (0, 0).
void ZKMultiLinearFunction::set_point(unsigned i, const double& x, const double& y) {
  if (i == 0) return;
  const int k = static_cast<int>(i);
  if (x_values.GetSize() < k) x_values.SetSizeAndZero(k, -1);
  if (y_values.GetSize() < k) y_values.SetSizeAndZero(k, -1);
  x_values(k) = x;
  y_values(k) = y;
}

void ZKMultiLinearFunction::get_data_access(ZKIdsMapUM<double, double>*& xs, AB_UM<double, double>*& ys, int& n) {
  xs = &x_values;
  ys = &y_values;
  n = points();
}

// The pointers lead into the object's own lists, so a caller must fetch them again after points
// have been added or removed.
void ZKMultiLinearFunction::get_data_access(double*& xs, double*& ys, int& n) {
  xs = x_values.GetData();
  ys = y_values.GetData();
  n = points();
}

void ZKMultiLinearFunction::get_data_range(double& x_first, double& x_last, double& y_first, double& y_last,
                                           int& n) const {
  n = points();
  if (n == 0) {
    x_first = x_last = y_first = y_last = 0.0;
    return;
  }
  x_first = x_values(1);
  x_last = x_values(n);
  y_first = y_values(1);
  y_last = y_values(n);
}

void ZKMultiLinearFunction::delete_contents() {
  extrapolation = 0;
  // The cast gives the braced list one element type, as x_values is of a class derived from the
  // plain list.
  for (AB_UM<double, double>* a :
       {static_cast<AB_UM<double, double>*>(&x_values), &y_values, &fft_y, &filtered_fft_y, &sieved_x, &sieved_y,
        &fft_error, &filtered_fft_error, &filter_omega_low, &filter_omega_high, &sine_coeffs, &cosine_coeffs})
    a->RemoveAll();
  a0 = 0.0;
  dx_approx = 0.0;
  x_down = -1e20;
  x_up = 1e20;
  ZKFunction::delete_contents();
}

void ZKMultiLinearFunction::write() const {
  zkout << "\n" << "XVALUES";
  for (int i = 1; i <= x_values.GetSize(); ++i) zkout << " " << x_values(i);
  zkout << "\n" << "YVALUES";
  for (int i = 1; i <= y_values.GetSize(); ++i) zkout << " " << y_values(i);
}

int ZKMultiLinearFunction::read(double& output_min_x, double& output_max_x, double& output_incr_x,
                                int& output_uniform, AB_UM<unsigned, unsigned>* output_kinds,
                                CString* output_suffix) {
  // Common words may stand before the first table word; those that come later are picked up by the
  // second call inside the loop.
  int count = ZKFunction::read(output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds,
                               output_suffix);
  bool fft = false;
  int n_max = 0;
  double max_error = 0.001;
  // Sieve and copy hold one choice each, so the last such keyword wins. -1 means that none was
  // given.
  int sieve_source = -1;
  int copy_mode = -1;
  // One bit for each kind of print, so that several can be asked for and passed on together.
  unsigned print_flags = 0;
  // XVALUES and YVALUES: a retrieved list, then numbers until a word that is not one.
  auto read_values = [&](AB_UM<double, double>& target, bool ordered) {
    if (zkinp.read_keyword(ZK_NUM_MULTI_LINEAR_FUNCTION_KEYWORDS, ZK_MULTI_LINEAR_FUNCTION_KEYWORDS) ==
        MK_RETRIEVE) {
      const AB_UM<double, double>& values = retrieved_values();
      for (int i = 1; i <= values.GetSize(); ++i) target.Add(values(i));
    }
    for (;;) {
      double v = 0.0;
      zkinp >> v;
      // The failed extraction is how the list ends, not an error. The state must be cleared, or
      // the next keyword could not be read.
      if (zkinp.fail()) {
        zkinp.clear(0);
        return;
      }
      // Equal neighbours are allowed, as they describe a vertical step; a smaller value is refused
      // because the lookup works on ordered abscissae.
      if (ordered && target.GetSize() > 0 && v < target(target.GetSize())) syntax_error();
      target.Add(v);
    }
  };
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_MULTI_LINEAR_FUNCTION_KEYWORDS, ZK_MULTI_LINEAR_FUNCTION_KEYWORDS);
    if (k < 0) {
      const int base = ZKFunction::read(output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds,
                                        output_suffix);
      // The base reader took words, so the table's own keywords get another turn; with 0 neither
      // knows the word and reading ends.
      if (base > 0) {
        count += base + 1;
        continue;
      }
      break;
    }
    ++count;
    switch (k) {
      case MK_XVALUES: read_values(x_values, true); break;
      case MK_YVALUES: read_values(y_values, false); break;
      case MK_FFT: fft = true; break;
      case MK_X_DOWN: x_down = read_real(); break;
      case MK_X_UP: x_up = read_real(); break;
      case MK_N_MAX: {
        zkinp >> n_max;
        if (zkinp.fail()) syntax_error();
        break;
      }
      case MK_DX_APPROX: dx_approx = read_real(); break;
      case MK_MAX_ERROR: max_error = read_real(); break;
      case MK_PRINT_Y: print_flags |= 1u; break;
      case MK_PRINT_FFT_Y: print_flags |= 2u; break;
      case MK_PRINT_FILTERED_FFT_Y: print_flags |= 4u; break;
      case MK_PRINT_COEFFS: print_flags |= 8u; break;
      case MK_PRINT_FILTERED_COEFFS: print_flags |= 0x10u; break;
      case MK_PRINT_SIEVED_POINTS: print_flags |= 0x20u; break;
      case MK_GENERATE: {
        CString class_name;
        if (zkinp.read_quotation(class_name) < 0) syntax_error();
        // An unknown class name is reported before an attempt is made to create the object.
        if (ZKObject::get_CRuntimeClass_ptr(class_name, 1) == nullptr)
          throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
        // Only an analytic function has the bounded domain and the step to sample.
        std::unique_ptr<ZKObject> object(
            ZKObject::create_object_of_kind(class_name, ZKAnalyticFunction::GetThisClass(), 1));
        auto* source = dynamic_cast<ZKAnalyticFunction*>(object.get());
        if (source == nullptr) throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
        // The words that follow belong to the temporary function, so an ID or NAME there does not
        // reach this object. The output settings do, because the same arguments are handed on.
        source->read(output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds, output_suffix);
        // dx and the domain come from the input, so they are tested before the loop, which
        // otherwise might not end. A domain with x_max below x_min passes and adds no points.
        if (!(source->dx > 0.0) || !is_bounded_sampling(source->x_min, source->x_max, source->dx)) syntax_error();
        for (double x = source->x_min; x <= source->x_max; x += source->dx) {
          // The samples are appended to the points already there; REMOVE_ALL before GENERATE gives
          // a fresh table.
          x_values.Add(x);
          y_values.Add((*source)(x));
        }
        break;
      }
      case MK_REMOVE_ALL:
        x_values.RemoveAll();
        y_values.RemoveAll();
        break;
      case MK_ZKANALYTICFUNCTION:
      case MK_RETRIEVE: {
        // The following word belongs to none of the keywords.
        CString word;
        zkinp >> word;
        break;
      }
      case MK_ALLOC_POINTS: {
        int more = 0;
        zkinp >> more;
        if (zkinp.fail() || more < 1) syntax_error();
        const int n = points();
        x_values.SoftSetSize(n);
        y_values.SoftSetSize(n);
        x_values.SetSize(n + more, -1);
        y_values.SetSize(n + more, -1);
        // The size goes back to n, so the room just made does not count as points.
        x_values.SoftSetSize(n);
        y_values.SoftSetSize(n);
        break;
      }
      case MK_SIEVE_Y: sieve_source = 0; break;
      case MK_SIEVE_FFT_Y: sieve_source = 1; break;
      case MK_SIEVE_FILTERED_FFT_Y: sieve_source = 2; break;
      case MK_COPY_FFT_Y: copy_mode = 0; break;
      case MK_COPY_FILTERED_FFT_Y: copy_mode = 1; break;
      case MK_COPY_SIEVED: copy_mode = 2; break;
      // Clears the results of Fourier and sieve work but leaves the points and the omega filters
      // in place.
      case MK_REMOVE_ALL_GENERATED:
        for (AB_UM<double, double>* a : {&fft_y, &filtered_fft_y, &sieved_x, &sieved_y, &fft_error,
                                         &filtered_fft_error, &sine_coeffs, &cosine_coeffs})
          a->RemoveAll();
        a0 = 0.0;
        break;
      case MK_REMOVE_ALL_FILTERS:
        filter_omega_low.RemoveAll();
        filter_omega_high.RemoveAll();
        break;
      case MK_ADD_OMEGA_FILTER: {
        const double low = read_real();
        const double high = read_real();
        // Low and high bounds are paired by position, so both lists must grow together.
        filter_omega_low.Add(low);
        filter_omega_high.Add(high);
        break;
      }
      default: break;
    }
  }
  // Tested after the last word, since XVALUES and YVALUES may come in either order and in several
  // parts. The steps below pair the lists by index.
  if (x_values.GetSize() != y_values.GetSize()) syntax_error();
  // From here the order is fixed, wherever the words stood in the input: Fourier first, then the
  // sieve, which may use its result, then the copy, which may use either.
  if (fft) fourier_coeffs(n_max);
  if (sieve_source >= 0) {
    const AB_UM<double, double>& source = sieve_source == 0 ? y_values : sieve_source == 1 ? fft_y : filtered_fft_y;
    sieve_fnc(x_values, source, max_error);
  }
  switch (copy_mode) {
    case 0: y_values = fft_y; break;
    case 1: y_values = filtered_fft_y; break;
    case 2:
      // Cleared and refilled by Append(), as sieved_x is a plain list while x_values is a lookup
      // map.
      x_values.RemoveAll();
      x_values.Append(sieved_x);
      y_values = sieved_y;
      break;
    default: break;
  }
  // Runs last, so after a COPY_ word the y values seen here are the copied ones.
  prints(print_flags);
  return count;
}
