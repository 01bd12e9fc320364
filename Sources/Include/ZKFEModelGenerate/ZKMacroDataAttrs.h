// The macro-elements as data attributes at "MACRO_ELEMENTS": views that read, at the
// moment of output, the macro-element at the location's position in the generator of
// the thread's current model. Ids are user ids when the model maps ids, internal
// indexes otherwise.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKMacroElement;

// What the macro-element views share: the location, the lookup and the copied values.
class ZKMacroElementView : public ZKDataAttr {
 public:
  ZKMacroElementView();
  ZKMacroElementView(unsigned int identification, unsigned int post_processing_flag, int interpolateable,
                     unsigned int data_format);
  ZKMacroElementView(const ZKMacroElementView& src) : ZKDataAttr(src) { data_ptr = nullptr; }
  int type_of_items() const override { return 7; }
  CString item_units(int) const override { return CString("None"); }
  CString get_loc_label(int) const override { return CString("MElem"); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 protected:
  ZKMacroElement* element() const;
  // The id shown for an internal index and a user id.
  static int shown_id(int internal, int user);
  mutable int32_t value = 0;
  mutable CString text;
};

#define ZK_MACRO_ELEMENT_VIEW(name)                                    \
  class name : public ZKMacroElementView {                             \
    ZK_DECLARE_OBJECT(name, ZKDataAttr)                                \
                                                                       \
   public:                                                             \
    name() = default;                                                  \
    name(const name& src) : ZKMacroElementView(src) {}                 \
    name& operator=(const name& src) {                                 \
      ZKDataAttr::operator=(src);                                      \
      data_ptr = nullptr;                                              \
      return *this;                                                    \
    }                                                                  \
    CString label() const override;                                    \
    CString description() const override;                              \
    CString item_label(int item) const override;                       \
    int item_type(int item) const override;                            \
    void* item_ptr(int item) const override;                           \
    int number_of_items() const override;                              \
  };

ZK_MACRO_ELEMENT_VIEW(ZKData_MACRO_ELEMENT_GENERATED_ELEMENTS)
ZK_MACRO_ELEMENT_VIEW(ZKData_MACRO_ELEMENT_GENERATED_NODES)
ZK_MACRO_ELEMENT_VIEW(ZKData_MACRO_ELEMENT_INCIDENCES)
ZK_MACRO_ELEMENT_VIEW(ZKData_MACRO_ELEMENT_PROPERTIES)

// The macro-element's own output items under a name of its own.
class ZKMacroElementDataAttr : public ZKMacroElementView {
  ZK_DECLARE_OBJECT(ZKMacroElementDataAttr, ZKDataAttr)

 public:
  CString name = "MACRO_ELEMENT_DATA";

  ZKMacroElementDataAttr() = default;
  ZKMacroElementDataAttr(const CString& name_text, unsigned int identification, unsigned int post_processing_flag,
                         int interpolateable, unsigned int data_format)
      : ZKMacroElementView(identification, post_processing_flag, interpolateable, data_format), name(name_text) {}
  ZKMacroElementDataAttr(const ZKMacroElementDataAttr& src) : ZKMacroElementView(src), name(src.name) {}
  ZKMacroElementDataAttr& operator=(const ZKMacroElementDataAttr& src);
  void Serialize(CArchive& ar) override;
  CString label() const override { return name; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
};

// The coordinates of the macro node at a "MACRO_NODES" position, in the model's length unit.
class ZKData_MACRO_NODAL_COORDINATES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_MACRO_NODAL_COORDINATES, ZKNodalDataAttr)

 public:
  ZKData_MACRO_NODAL_COORDINATES();
  ZKData_MACRO_NODAL_COORDINATES(const ZKData_MACRO_NODAL_COORDINATES& src) : ZKNodalDataAttr(src) {
    data_ptr = nullptr;
  }
  ZKData_MACRO_NODAL_COORDINATES& operator=(const ZKData_MACRO_NODAL_COORDINATES& src) {
    ZKNodalDataAttr::operator=(src);
    data_ptr = nullptr;
    return *this;
  }
  CString description() const override { return CString("Macro nodal coordinates"); }
  CString get_loc_label(int) const override { return CString("MNode"); }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;
};

// The generator's selection definitions at "OUTPUT_DATA" positions: name, what they
// list, their group range, distance and macro nodes.
class ZKData_LIST_GEN : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LIST_GEN, ZKOutputDataAttr)

 public:
  ZKData_LIST_GEN();
  ZKData_LIST_GEN(const ZKData_LIST_GEN& src) : ZKOutputDataAttr(src) { data_ptr = nullptr; }
  ZKData_LIST_GEN& operator=(const ZKData_LIST_GEN& src) {
    ZKOutputDataAttr::operator=(src);
    data_ptr = nullptr;
    return *this;
  }
  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;

 private:
  mutable int32_t value = 0;
  mutable double real = 0.0;
};
