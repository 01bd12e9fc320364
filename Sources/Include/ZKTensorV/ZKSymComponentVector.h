// The storage the tensor vectors and the engineering-strain vectors share: the independent
// components of a symmetric tensor in one RCVD, normal components first (11, 22, 33, as
// many as NDIAG), then the shears (12, then 23, then 13, as many as NOFFD). A component an
// instance lacks has position 0: formulas read it as zero, its accessor raises assertion
// error 303 "val" through ORIGIN (the header that reports it and the lines it names).
// The base has no class record of its own and adds nothing to RCVD's archive form.
#pragma once

#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

template <int NDIAG, int NOFFD, class ORIGIN>
class ZKSymComponentVector : public RCVD {
 public:
  static constexpr int number_of_components = NDIAG + NOFFD;
  // Storage positions, 0 where the instance lacks the component.
  static constexpr int pos_11 = 1;
  static constexpr int pos_22 = NDIAG >= 2 ? 2 : 0;
  static constexpr int pos_33 = NDIAG >= 3 ? 3 : 0;
  static constexpr int pos_12 = NOFFD >= 1 ? NDIAG + 1 : 0;
  static constexpr int pos_23 = NOFFD >= 3 ? NDIAG + 2 : 0;
  static constexpr int pos_13 = NOFFD >= 3 ? NDIAG + 3 : 0;

  static int dim() { return NDIAG; }
  static int num_shear() { return NOFFD; }

  using RCVD::operator=;

  // Flag 0 raises error 303 "val"; any other flag yields the shared zero (the reference
  // form hands out the shared value itself: callers must not write to it).
  double& report_assert(int flag) {
    if (flag == 0) ORIGIN::raise_missing_component(ORIGIN::kReferenceLine);
    shared_zero = 0.0;
    return shared_zero;
  }
  double report_assert(int flag) const {
    if (flag == 0) ORIGIN::raise_missing_component(ORIGIN::kValueLine);
    return 0.0;
  }

 protected:
  ZKSymComponentVector() : RCVD(number_of_components) {}
  ZKSymComponentVector(const ZKSymComponentVector& src) : RCVD(src) {}
  // src must be an RCVD-based vector (std::bad_cast otherwise); its length is taken.
  explicit ZKSymComponentVector(const ZKObject& src) : RCVD(dynamic_cast<const RCVD&>(src)) {}
  ~ZKSymComponentVector() override = default;

  ZKSymComponentVector& operator=(const ZKSymComponentVector& src) {
    RCVD::operator=(src);
    return *this;
  }
  // A one-column matrix: its length and values. More columns raise the column vector's
  // error 303 and leave the vector unchanged.
  void assign_column(const RM& m) {
    const RCV column(m);
    RCV::operator=(column);
  }

  // Component values, zero where the instance lacks them.
  double v11() const { return value_at<pos_11>(); }
  double v22() const { return value_at<pos_22>(); }
  double v33() const { return value_at<pos_33>(); }
  double v12() const { return value_at<pos_12>(); }
  double v23() const { return value_at<pos_23>(); }
  double v13() const { return value_at<pos_13>(); }
  template <int P>
  double value_at() const {
    if constexpr (P > 0)
      return (*this)(P);
    else
      return 0.0;
  }
  template <int P>
  double& component() {
    if constexpr (P > 0)
      return (*this)(P);
    else
      return report_assert(0);
  }
  template <int P>
  double component() const {
    if constexpr (P > 0)
      return (*this)(P);
    else
      return report_assert(0);
  }
  // Gives a target the instance's length before it is written completely.
  void prepare() {
    if (number_of_rows != number_of_components) RCV::resize(number_of_components);
  }

 private:
  static inline double shared_zero = 0.0;
};
