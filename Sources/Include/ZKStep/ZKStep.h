// Load steps: which load cases act in one step of the analysis and with which
// multipliers. ZKStep is the abstract step (id, name, reached load increment),
// ZKLoadStep adds the load cases with their multipliers, ZKStaticLoadStep adds nothing.
// The STEP command reads them:
//
//   STEP ID a [TO b] [BY c]  STATIC|TRANSIENT|TYPE word  [ID n] [NAME "..."]
//        [LOAD] [CASE] [ID] lc * multiplier ...  [EXECUTE]
//
// A step is also a data item, so output requests can show it item by item.
// Invariant checked by ZKLoadStep::check: both lists have the same length and every
// load-case id names a load case of the model.
#pragma once

#include <cstdint>
#include <ostream>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKData.h"

class ZKFEModel;
class ZKLoadCase;

// Words of the step readers, in their tables' order.
inline constexpr const char* ZK_STEP_KEYWORDS[] = {"ID", "NAME"};
inline constexpr const char* ZK_LOAD_STEP_KEYWORDS[] = {"LOAD", "CASE"};

class ZKStep : public ZKData {
  ZK_DECLARE_OBJECT(ZKStep, ZKData)

 public:
  SId<int, int, ZKStep> id;  // own smart id
  CString name;
  double lambda_incr = 0.0;  // load-multiplier increment reached in the step

  ZKStep() = default;
  ZKStep(const ZKStep& src);
  ~ZKStep() override = default;
  ZKStep& operator=(const ZKStep& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- the data-item view ----
  CString description() const override;
  int type_of_items() const override { return ZK_ITEMS_MIXED; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 3; }

  // ---- own slots, in this order ----
  // ID and NAME until another word, which stays in the input.
  virtual void read();
  // Steps are never written back as input text: assertion 303.
  virtual void write(std::ostream& os) const;
  virtual void check(ZKFEModel*) {}
  virtual void update_step_load_time(double, ZKStep*) {}
  virtual int get_load_case_id(int) const { return 0; }
  virtual void delete_contents();
  virtual int get_ref_lc_id_and_coef(int, int&, double&) const { return 0; }
  virtual void reduce_step_load(double, int, int) {}
  virtual void get_step_lc_dim(int& n, int& m) const {
    n = 0;
    m = 0;
  }

  // "load step id: %1, name: %2" (message 308 of "ZKFEModel"); empty without the text.
  CString label(ZKFEModel* model) const;
};

class ZKLoadStep : public ZKStep {
  ZK_DECLARE_OBJECT(ZKLoadStep, ZKStep)

 public:
  AO<SId<int, int, ZKLoadCase>> load_case_ids;  // 1-based, input order
  AB_UM<double, double> multipliers;             // one per load case

  ZKLoadStep() = default;
  ZKLoadStep(const ZKLoadStep& src);
  ~ZKLoadStep() override = default;
  ZKLoadStep& operator=(const ZKLoadStep& src);

  void Serialize(CArchive& ar) override;

  CString description() const override { return CString("General step loads"); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  // The base's words, then [LOAD] [CASE] and the pairs "[ID] lc * multiplier".
  void read() override;
  void check(ZKFEModel* model) override;
  int get_load_case_id(int i) const override;
  int get_ref_lc_id_and_coef(int i, int& lc, double& coef) const override;
  // Multipliers times coeff; n >= 0 cuts both lists to min(multipliers, n) entries.
  void reduce_step_load(double coeff, int n, int m) override;
  void get_step_lc_dim(int& n, int& m) const override {
    n = load_case_ids.GetSize();
    m = 0;
  }

 private:
  int paired_items() const;
};

class ZKStaticLoadStep : public ZKLoadStep {
  ZK_DECLARE_OBJECT(ZKStaticLoadStep, ZKLoadStep)

 public:
  ZKStaticLoadStep() = default;
  ZKStaticLoadStep(const ZKStaticLoadStep& src) = default;
  ~ZKStaticLoadStep() override = default;
  ZKStaticLoadStep& operator=(const ZKStaticLoadStep& src) = default;

  void Serialize(CArchive& ar) override;
  void read() override { ZKLoadStep::read(); }
};

inline SId<int, int, ZKStep>& zk_own_smart_id(ZKStep& s) { return s.id; }
