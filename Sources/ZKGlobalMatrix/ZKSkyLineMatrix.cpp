// The skyline matrix: construction, copies, archive form, entry access and the
// value-wide operations (zero, addition, bandwidth, memory figures).
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"

#include <algorithm>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

ZK_IMPLEMENT_OBJECT(ZKSkyLineMatrix, ZKGlobalMatrix, 2)

ZKSkyLineMatrix::ZKSkyLineMatrix() { point_lower_profile(); }

ZKSkyLineMatrix::ZKSkyLineMatrix(const ZKSkyLineMatrix& src)
    : ZKGlobalMatrix(src),
      profile_size(src.profile_size),
      column_address_table(src.column_address_table),
      upper_profile(src.upper_profile),
      lower_profile(src.lower_profile),
      diagonal(src.diagonal) {
  // The pointer aims at a member of its own object, so it is set anew and never taken from src,
  // whose profile it would otherwise share.
  point_lower_profile();
}

ZKSkyLineMatrix& ZKSkyLineMatrix::operator=(const ZKSkyLineMatrix& src) {
  if (this == &src) return *this;
  // Comes before the assignments below, which overwrite the profile arrays.
  hand_over_factors();
  ZKGlobalMatrix::operator=(src);
  profile_size = src.profile_size;
  column_address_table = src.column_address_table;
  upper_profile = src.upper_profile;
  lower_profile = src.lower_profile;
  diagonal = src.diagonal;
  point_lower_profile();
  return *this;
}

// A symmetric matrix stores no lower profile, so reads of the lower triangle go to the upper one.
// Call this again whenever symmetry changes or the object is copied or loaded.
void ZKSkyLineMatrix::point_lower_profile() { lower_profile_ptr = symmetry != 0 ? &upper_profile : &lower_profile; }

void ZKSkyLineMatrix::Serialize(CArchive& ar) {
  // Only loading replaces the values; storing leaves the factors alone.
  if (!ar.IsStoring()) hand_over_factors();
  ZKGlobalMatrix::Serialize(ar);
  if (ar.IsStoring())
    ar << static_cast<unsigned long long>(profile_size);
  else
    ar >> profile_size;
  column_address_table.Serialize(ar);
  upper_profile.Serialize(ar);
  lower_profile.Serialize(ar);
  diagonal.Serialize(ar);
  // Comes last, since the choice rests on the symmetry in force after loading.
  point_lower_profile();
}

// Sizes the lower profile from profile_size, which must therefore be set first, as set_matrix
// does.
void ZKSkyLineMatrix::set_matrix_symmetry(Symmetry s) {
  symmetry = s;
  if (s != 0)
    lower_profile.RemoveAll();
  else
    lower_profile.SetSize(profile_size, -1);
  point_lower_profile();
}

// Negative sizes count as zero for the address table, diagonal and profiles. Only the address
// table is explicitly zeroed here; the values are left to zero().
void ZKSkyLineMatrix::set_matrix(int neq, int profile, Symmetry s, int unify) {
  hand_over_factors();
  number_of_dofs = neq;
  profile_size = static_cast<unsigned long long>(std::max(profile, 0));
  matrix_unify = unify;
  symmetry = s;
  column_address_table.SetSize(static_cast<unsigned long long>(std::max(neq, 0)), -1);
  column_address_table.Zero();  // the caller writes 32-bit views of the entries
  diagonal.SetSize(static_cast<unsigned long long>(std::max(neq, 0)), -1);
  upper_profile.SetSize(profile_size, -1);
  set_matrix_symmetry(s);
  if (unify != 0)
    unify_factors.SetSize(neq, -1);
  else
    unify_factors.RemoveAll();
}

// ---- entry access ----

double* ZKSkyLineMatrix::value_ptr(int i, int j, int&) {
  // The caller may write through the returned pointer, so pending factors are dropped first;
  // value() only reads and leaves them.
  drop_pending_factors();
  return entry_ptr(i, j);
}

double ZKSkyLineMatrix::value(int i, int j, int&) {
  const double* p = entry_ptr(i, j);
  // An entry outside the stored profile reads as zero, whereas operator() throws for it.
  return p ? *p : 0.0;
}

double& ZKSkyLineMatrix::operator()(int i, int j, int& hint) {
  double* p = value_ptr(i, j, hint);
  // The call throws, so the dereference below is never reached with a null pointer.
  if (p == nullptr) beyond_band_error();
  return *p;
}

void ZKSkyLineMatrix::beyond_band_error() {
  static const char* const first = "\n*** ZKSkyLineMatrix::Error in operator()";
  static const char* const second = "    Attempt to access an element beyond the band width";
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out) *out << first << second;
  // The text is not repeated on the error stream when the first output already went to the message
  // stream.
  if (ZKZeltoStreams::zkerr_ptr && out != ZKZeltoStreams::zkmsg_ptr) *ZKZeltoStreams::zkerr_ptr << first << second;
  throw_zk(ZKException, 303, "0");
}

// Gives access to an int's width of the entry; set_matrix zeroed the table, so any remaining bytes
// start as zero.
int& ZKSkyLineMatrix::operator()(int i) { return *reinterpret_cast<int*>(&column_address_table(i)); }

// For locations -1 and 1 the index i counts profile entries, for 0 it counts equations. In a
// symmetric matrix -1 and 1 reach the same storage, so a write through one shows in the other.
double& ZKSkyLineMatrix::operator()(int i, Location location) {
  drop_pending_factors();
  switch (location) {
    case -1:
      return (*lower_profile_ptr)(i);
    case 0:
      return diagonal(i);
    case 1:
      return upper_profile(i);
    default:
      if (ZKZeltoStreams::zkerr_ptr)
        *ZKZeltoStreams::zkerr_ptr << "\n***Error: ZKSkyLineMatrix::operator() - wrong location parameter";
      throw_zk(ZKException, 303, "0");
  }
}

// ---- value-wide operations ----

void ZKSkyLineMatrix::zero() {
  // Read before hand_over_factors, so that the flag describes the state before that call. Either
  // this flag or the call's own result lets the clearing of the upper profile be skipped.
  const bool cleared = kept_factors && kept_factors->cleared;
  const bool clean = hand_over_factors() || cleared;
  diagonal.Zero();
  if (!clean) upper_profile.Zero();
  if (symmetry == 0) lower_profile.Zero();
  unify_factors.Zero();
}

void ZKSkyLineMatrix::add_matrix(ZKGlobalMatrix& other_base, double x, int) {
  // The other matrix has this profile and symmetry (the callers build both alike).
  ZKSkyLineMatrix& other = dynamic_cast<ZKSkyLineMatrix&>(other_base);
  // The sums below change the values, so pending factors must go first. The lengths passed to
  // daxpy are those of this matrix, and a cast to another matrix type throws.
  drop_pending_factors();
  daxpy(diagonal.GetSize(), x, other.diagonal.GetData(), 1, diagonal.GetData(), 1);
  daxpy(upper_profile.GetSize(), x, other.upper_profile.GetData(), 1, upper_profile.GetData(), 1);
  if (symmetry == 0) daxpy(lower_profile.GetSize(), x, other.lower_profile.GetData(), 1, lower_profile.GetData(), 1);
}

int ZKSkyLineMatrix::calculate_half_bandwidth() {
  unsigned long long band = 0;
  // Starts at 2 because the first column has no rows above its diagonal. Heights 1, 3 and 2 in
  // columns 2 to 4 give 3; fewer than two equations give 0.
  for (int j = 2; j <= number_of_dofs; ++j) band = std::max(band, column_height(j));
  return static_cast<int>(band);
}

void ZKSkyLineMatrix::check_required_space(unsigned long long& matrix_bytes, unsigned long long& solver_bytes) {
  // With 3 equations and a profile of 4 entries, a symmetric matrix gives 4 * 3 + 8 * (3 + 0 + 4)
  // = 68; an unsymmetric one adds 32 for its lower profile.
  matrix_bytes = 4 * column_address_table.GetSize() +
                 8 * (diagonal.GetSize() + lower_profile.GetSize() + upper_profile.GetSize());
  solver_bytes = matrix_bytes;
}
