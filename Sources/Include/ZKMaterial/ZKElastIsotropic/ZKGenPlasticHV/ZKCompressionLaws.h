// Compression laws of concrete: the stress sigma (negative) as a function of a plastic
// strain measure kappa and the crush band size L. CSL1 linear softening in w = L kappa,
// CSL2 bilinear softening through a break point, CSL3 elliptic hardening then linear
// softening, CSL4 a user function of the model, CSL5 elliptic hardening then a
// bell-shaped descent in the volumetric plastic strain. Parameters only; evaluations are
// const and write only the caller's crush band size.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKSmartId.h"

// Lets a concrete material evaluate different crushing laws through one interface. A caller gets
// the stress from operator() and its slope from derivative, each either from a strain measure with
// a band size or from a single argument. The base class answers zero in all four cases, and each
// law overrides all four using its own parameters. Assignment through the base casts the source to
// the target's type before copying. CSL3 extends the parameters of CSL1, while the other laws
// derive directly from the base.
class ZKFunction;

class ZKSigmaWcLaw {
 public:
  ZKSigmaWcLaw() = default;
  ZKSigmaWcLaw(const ZKSigmaWcLaw&) = default;
  virtual ~ZKSigmaWcLaw() = default;
  virtual void write() const;
  virtual void read();
  // Copies nothing, as the base has no data. The defaulted assignments of the laws call it for
  // their base part, without virtual dispatch, and then copy their own fields.
  virtual ZKSigmaWcLaw& operator=(const ZKSigmaWcLaw&) { return *this; }
  // The band size is a non-const reference, so the caller must pass a variable, not a constant or
  // a temporary. A law that overrides one form must override the other too, or its declaration
  // hides that form in calls through the law's own type.
  virtual double operator()(const double&, double&) const { return 0.0; }
  virtual double operator()(const double&) const { return 0.0; }
  virtual double derivative(const double&, double&) const { return 0.0; }
  virtual double derivative(const double&) const { return 0.0; }
  // The laws have no class registration from which a version could be looked up, so the caller has
  // to supply it.
  virtual void Serialize(CArchive& ar, int version);
};

class CSL1 : public ZKSigmaWcLaw {
 public:
  // fc and wd have no initialiser here, so a constructor has to set them. With Lmin at 0, bounded
  // leaves every non-negative band size unchanged.
  double fc, wd, Lmin = 0.0, r = 0.01;

  CSL1();
  CSL1(double fc, double wd) : fc(fc), wd(wd) {}
  CSL1(const CSL1&) = default;
  CSL1& operator=(const CSL1& src) = default;
  // Throws std::bad_cast when src is not a CSL1. A CSL3 is accepted, being derived from it, but
  // only the four fields of CSL1 are taken. The cast selects the typed assignment above, so the
  // function does not call itself.
  ZKSigmaWcLaw& operator=(const ZKSigmaWcLaw& src) override { return *this = dynamic_cast<const CSL1&>(src); }

  void write() const override;
  void read() override;
  double operator()(const double& kappa, double& L) const override;
  double operator()(const double& w) const override;
  double derivative(const double& kappa, double& L) const override;
  double derivative(const double& w) const override;
  void Serialize(CArchive& ar, int version) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);

 protected:
  // Raises a band size below Lmin to Lmin: with Lmin = 0.05, L = 0.02 gives 0.05 and L = 0.1 stays
  // 0.1. L comes by value, so the caller's variable is untouched.
  double bounded(double L) const { return L < Lmin ? Lmin : L; }
};

class CSL2 : public ZKSigmaWcLaw {
 public:
  // Declared anew rather than inherited: a CSL2 is not a CSL1, so it cannot use bounded and the
  // two cannot be assigned to each other.
  double fc, fbp = 0.0, wbp = 0.0, wd, Lmin = 0.0, r = 0.01;

  CSL2();
  // All arguments are doubles, so a wrong order compiles unnoticed: wd is last here but second in
  // CSL1 and CSL3. Lmin and r keep their initial values.
  CSL2(double fc, double fbp, double wbp, double wd) : fc(fc), fbp(fbp), wbp(wbp), wd(wd) {}
  CSL2(const CSL2&) = default;
  CSL2& operator=(const CSL2& src) = default;
  ZKSigmaWcLaw& operator=(const ZKSigmaWcLaw& src) override { return *this = dynamic_cast<const CSL2&>(src); }

  void write() const override;
  void read() override;
  double operator()(const double& kappa, double& L) const override;
  double operator()(const double& w) const override;
  double derivative(const double& kappa, double& L) const override;
  double derivative(const double& w) const override;
  void Serialize(CArchive& ar, int version) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);

 private:
  bool has_break_point() const;
};

class CSL3 : public CSL1 {
 public:
  double fc0, eps_cp;

  CSL3();
  CSL3(double fc, double wd, double fc0, double eps_cp) : CSL1(fc, wd), fc0(fc0), eps_cp(eps_cp) {}
  CSL3(const CSL3&) = default;
  CSL3& operator=(const CSL3& src) = default;
  // Stricter than the inherited version: a plain CSL1 source has no fc0 or eps_cp to give and
  // raises std::bad_cast.
  ZKSigmaWcLaw& operator=(const ZKSigmaWcLaw& src) override { return *this = dynamic_cast<const CSL3&>(src); }

  void write() const override;
  double operator()(const double& kappa, double& L) const override;
  double operator()(const double& w) const override;
  double derivative(const double& kappa, double& L) const override;
  double derivative(const double& w) const override;
  void Serialize(CArchive& ar, int version) override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  // The call is virtual, so a class that overrides set_parameter changes this function as well.
  virtual int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }
};

class CSL4 : public ZKSigmaWcLaw {
 public:
  SId<int, int, ZKFunction> function;
  // No constructor argument supplies this id; it has to be set separately from function.
  SId<int, int, ZKFunction> reduction_function;
  double Lc, kappa_loc = 0.0, fc, Lmin = 0.0, r = 0.01;

  CSL4();
  CSL4(int function_id, double Lc, double kappa_loc, double fc);
  CSL4(const CSL4& src);
  CSL4& operator=(const CSL4& src);
  ZKSigmaWcLaw& operator=(const ZKSigmaWcLaw& src) override { return *this = dynamic_cast<const CSL4&>(src); }

  void write() const override;
  double operator()(const double& kappa, double& L) const override;
  double operator()(const double& w) const override;
  double derivative(const double& kappa, double& L) const override;
  double derivative(const double& w) const override;
  void Serialize(CArchive& ar, int version) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);

 private:
  // Returning a reference lets the header do with the forward declaration; code that calls the
  // function's members needs the full class.
  const ZKFunction& user_function() const;
  // Takes both values by copy, so unlike operator() it cannot alter the caller's band size.
  double argument(double kappa, double L) const;
};

class CSL5 : public ZKSigmaWcLaw {
 public:
  // This law has no Lmin or r. Its kappa_loc starts at 1e-4, where that of CSL4 starts at 0.
  double fc, fc0, eps_vp = 1e-4, t = 2.0, Lc, kappa_loc = 1e-4;

  CSL5();
  // Here fc0 is the second argument, whereas CSL3 takes it third, after wd.
  CSL5(double fc, double fc0, double eps_vp, double t, double Lc, double kappa_loc)
      : fc(fc), fc0(fc0), eps_vp(eps_vp), t(t), Lc(Lc), kappa_loc(kappa_loc) {}
  CSL5(const CSL5&) = default;
  CSL5& operator=(const CSL5& src) = default;
  ZKSigmaWcLaw& operator=(const ZKSigmaWcLaw& src) override { return *this = dynamic_cast<const CSL5&>(src); }

  void write() const override;
  double operator()(const double& kappa, double& L) const override;
  double operator()(const double& w) const override;
  double derivative(const double& kappa, double& L) const override;
  double derivative(const double& w) const override;
  void Serialize(CArchive& ar, int version) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
  virtual int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }

 private:
  // Separate from the function of the same name in CSL4: the classes share only the base, so a
  // change to one does not reach the other.
  double argument(double kappa, double L) const;
};
