// ZKElementTypeDef: the model's record of one ELEMENT TYPE command, its id and name and
// the element type object created by registered class name.
//
//   ELEMENT TYPE [ID n] [NAME "text"] [TYPE "Class<xx..>[_2D]"] [LINEAR|NONLINEAR|
//     SEMINONLINEAR] [GAMMA_REF r] [GAMMA_COEFF r] [PREPARE_CALCULATION]
//     [DEFAULT_PROCESSING] [INITIAL_STRAIN_ONLY_INTO_SOLID] ... [IGNORE_ELEMENT_TYPE_EXCEPTION]
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

// Keywords of ELEMENT TYPE, in the reader's order.
inline constexpr const char* ZK_ELEMENT_TYPE_KEYWORDS[] = {"ID",
                                                           "NAME",
                                                           "TYPE",
                                                           "LINEAR",
                                                           "NONLINEAR",
                                                           "SEMINONLINEAR",
                                                           "GAMMA_REF",
                                                           "GAMMA_COEFF",
                                                           "PREPARE_CALCULATION",
                                                           "DEFAULT_PROCESSING",
                                                           "INITIAL_STRAIN_ONLY_INTO_SOLID",
                                                           "INITIAL_STRESS_ONLY_INTO_SOLID",
                                                           "INITIAL_STRAIN_ONLY_INTO_REINF",
                                                           "INITIAL_STRESS_ONLY_INTO_REINF",
                                                           "IGNORE_NEGATIVE_JACOBIAN",
                                                           "IGNORE_ELEMENT_TYPE_EXCEPTION"};

class ZKElementTypeDef : public ZKObject {
  ZK_DECLARE_OBJECT(ZKElementTypeDef, ZKObject)

 public:
  ZKElementTypeDef() = default;
  ZKElementTypeDef(const ZKElementTypeDef& src);
  ~ZKElementTypeDef() override = default;
  ZKElementTypeDef& operator=(const ZKElementTypeDef& src);

  void Serialize(CArchive& ar) override;

  // The ELEMENT TYPE command body from zkinp.
  void read();
  void write() const;
  // "element type id: %1, name: %2" (message 318 of "ZKFEModel").
  CString label(ZKFEModel* model) const;
  void delete_contents();

  ZKElementType* element_type() const { return element_type_ptr; }
  const CString& element_type_def_name() const { return name; }

  // The registered class name a TYPE text stands for: the text before "<", the count
  // of "X"/"x" up to ">" and the space suffix; mask receives the decoration bits.
  static CString expand_type_name(const CString& text, int space_type, unsigned& mask);

  SId<int, int, ZKElementTypeDef> id;
  CString name;
  Op<ZKElementType*> element_type_ptr;
};

// Its id, the name's length and an empty type holder.
constexpr unsigned long long zk_archive_least_bytes(const ZKElementTypeDef*) { return 10; }

inline SId<int, int, ZKElementTypeDef>& zk_own_smart_id(ZKElementTypeDef& def) { return def.id; }
