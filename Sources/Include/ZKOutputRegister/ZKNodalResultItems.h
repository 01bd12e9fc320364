// The nodal result items of the structural model: coordinates, displacements and dof
// numbers of the nodes, and the nodal force vectors (external, internal, reactions,
// residuals) in a compact form, where dependent dofs give no value and their values are
// folded into the dofs they depend on, and a partial form ("PARTIAL_" + name) with each
// node's own values. Every access computes afresh from the current model; nothing is
// cached between accesses, and an item object serves one thread at a time.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKOutputRegister;

// ---- nodal forces ----

// What the eight force items share: per dof of the node last accessed a flag (1 where
// the item has a value) and the values. DOF(i) items, force units for 1-3, force(length)
// for 4-6; as many items as the model's running maximum of nodal vector lengths.
#define ZK_NODAL_FORCE_ITEM_MEMBERS(CLASS)                                                       \
 public:                                                                                          \
  AB_UM<int, int> item_flags;                                                                     \
  RCV values;                                                                                     \
  int32_t data_length = 0; /* length of the current data vector, 0 with no data */              \
  CLASS(const CLASS& src) : ZKNodalDataAttr(src) { data_ptr = nullptr; }                          \
  CLASS& operator=(const CLASS& src) {                                                            \
    ZKNodalDataAttr::operator=(src);                                                              \
    data_ptr = nullptr;                                                                           \
    data_length = 0;                                                                              \
    return *this;                                                                                 \
  }                                                                                               \
  ~CLASS() override = default;                                                                    \
  void Serialize(CArchive& ar) override { ZKNodalDataAttr::Serialize(ar); }                       \
  CString description() const override;                                                          \
  int type_of_items() const override { return 5; }                                                \
  CString item_label(int item) const override;                                                    \
  CString item_units(int item) const override;                                                    \
  void* item_ptr(int item) const override;                                                        \
  int number_of_items() const override;                                                           \
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override; \
  int data_ptr_is_plain_storage() const override { return 1; }

// "REACTIONS": internal minus external force at constrained dofs that are not dependent,
// plus the extra right-hand side and the folded contributions of their dependents.
class ZKData_COMPACT_REACTIONS : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COMPACT_REACTIONS, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_COMPACT_REACTIONS)
  // thread: the slot whose location look-up hint is used (0 the calling thread's).
  explicit ZKData_COMPACT_REACTIONS(int thread = 0);
};

// "PARTIAL_REACTIONS": internal minus external force at slave or master dofs of supports.
class ZKData_REACTIONS : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_REACTIONS, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_REACTIONS)
  ZKData_REACTIONS();
};

// "EXTERNAL_FORCES"
class ZKData_COMPACT_EXTERNAL_FORCES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COMPACT_EXTERNAL_FORCES, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_COMPACT_EXTERNAL_FORCES)
  ZKData_COMPACT_EXTERNAL_FORCES();
};

// "PARTIAL_EXTERNAL_FORCES"
class ZKData_EXTERNAL_FORCES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_EXTERNAL_FORCES, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_EXTERNAL_FORCES)
  ZKData_EXTERNAL_FORCES();
};

// "INTERNAL_FORCES"
class ZKData_COMPACT_INTERNAL_FORCES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COMPACT_INTERNAL_FORCES, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_COMPACT_INTERNAL_FORCES)
  ZKData_COMPACT_INTERNAL_FORCES();
};

// "PARTIAL_INTERNAL_FORCES": the model's own internal-force vector of the node (its
// values field stays unused).
class ZKData_INTERNAL_FORCES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_INTERNAL_FORCES, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_INTERNAL_FORCES)
  ZKData_INTERNAL_FORCES();
};

// "RESIDUAL_FORCES": external minus internal force at free dofs.
class ZKData_COMPACT_RESIDUAL_FORCES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COMPACT_RESIDUAL_FORCES, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_COMPACT_RESIDUAL_FORCES)
  ZKData_COMPACT_RESIDUAL_FORCES();
};

// "PARTIAL_RESIDUAL_FORCES"
class ZKData_RESIDUAL_FORCES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_RESIDUAL_FORCES, ZKNodalDataAttr)
  ZK_NODAL_FORCE_ITEM_MEMBERS(ZKData_RESIDUAL_FORCES)
  ZKData_RESIDUAL_FORCES();
};

// ---- coordinates, displacements, dof numbers ----

// "CURRENT_NODAL_COORDINATES": the node's own coordinate vector.
class ZKData_CURRENT_NODAL_COORDINATES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CURRENT_NODAL_COORDINATES, ZKNodalDataAttr)

 public:
  int32_t data_length = 0;
  ZKData_CURRENT_NODAL_COORDINATES();
  ZKData_CURRENT_NODAL_COORDINATES(const ZKData_CURRENT_NODAL_COORDINATES& src) : ZKNodalDataAttr(src) {
    data_ptr = nullptr;
  }
  ZKData_CURRENT_NODAL_COORDINATES& operator=(const ZKData_CURRENT_NODAL_COORDINATES& src);
  void Serialize(CArchive& ar) override { ZKNodalDataAttr::Serialize(ar); }

  CString description() const override { return CString("Current nodal coordinates"); }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return data_ptr != nullptr ? data_length : 0; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// "REFERENCE_NODAL_COORDINATES": the node's entry in the model's reference copy.
class ZKData_REFERENCE_NODAL_COORDINATES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_REFERENCE_NODAL_COORDINATES, ZKNodalDataAttr)

 public:
  int32_t data_length = 0;
  ZKData_REFERENCE_NODAL_COORDINATES();
  ZKData_REFERENCE_NODAL_COORDINATES(const ZKData_REFERENCE_NODAL_COORDINATES& src) : ZKNodalDataAttr(src) {
    data_ptr = nullptr;
  }
  ZKData_REFERENCE_NODAL_COORDINATES& operator=(const ZKData_REFERENCE_NODAL_COORDINATES& src);
  void Serialize(CArchive& ar) override { ZKNodalDataAttr::Serialize(ar); }

  CString description() const override { return CString("Reference nodal coordinates"); }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// "DISPLACEMENTS": current minus reference coordinates, plus the last solution's
// "GlobalDispls" while the coordinates have not been moved by it.
class ZKData_NODAL_COORDINATES_CHANGE : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_NODAL_COORDINATES_CHANGE, ZKNodalDataAttr)

 public:
  RCV values;
  ZKData_NODAL_COORDINATES_CHANGE();
  ZKData_NODAL_COORDINATES_CHANGE(const ZKData_NODAL_COORDINATES_CHANGE& src)
      : ZKNodalDataAttr(src), values(src.values) {
    data_ptr = nullptr;
  }
  ZKData_NODAL_COORDINATES_CHANGE& operator=(const ZKData_NODAL_COORDINATES_CHANGE& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return CString("Nodal coordinates change"); }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// "NODAL_DEGREES_OF_FREEDOM" (vector flag 0: the dof numbers the node stores) and
// "NODAL_VEC_DEGREES_OF_FREEDOM" (flag 1: positions in the global vectors).
class ZKData_NODAL_DEGREES_OF_FREEDOM : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_NODAL_DEGREES_OF_FREEDOM, ZKNodalDataAttr)

 public:
  int32_t vector_flag = 0;
  explicit ZKData_NODAL_DEGREES_OF_FREEDOM(int vector_flag = 0);
  ZKData_NODAL_DEGREES_OF_FREEDOM(const ZKData_NODAL_DEGREES_OF_FREEDOM& src)
      : ZKNodalDataAttr(src), vector_flag(src.vector_flag) {
    data_ptr = nullptr;
  }
  ZKData_NODAL_DEGREES_OF_FREEDOM& operator=(const ZKData_NODAL_DEGREES_OF_FREEDOM& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 3; }
  CString item_label(int item) const override;
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  int32_t current_node = 0;  // internal index of the node last accessed, 0 none
};

// Registers the structural model's nodal items at "NODES", each only when its label is
// not registered there yet: "DISPLACEMENTS", the eight force items, then the two dof
// items.
void zk_register_structural_nodal_items(ZKOutputRegister& output_register);
// The reference and the current coordinates and the border coordinate at "NODES" (the
// JOINT reader's items).
void zk_register_nodal_coordinate_items(ZKOutputRegister& output_register);
