// The output data iterator: the walk over the locations of its domains that hold data of
// the selected attribute, and the data-free walk that names locations.
#include "ZKOutputRegister/ZKOutputDataIterator.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKElementSmartId.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// Steps through the index tuples that the interval heap produces and stops at those where the
// selected attribute holds data. A location type is set first; select_data_type then takes an
// attribute of that type, as a private copy or as the register's own object, and restarts the
// walk. get_next tests one tuple after another and uses skip_level to leave out branches that
// cannot match. owns_attribute tells whether the attribute may be destroyed here, and
// release_attribute acts on it. get_next_dummy runs on the same heap but checks the model or a
// component map instead of an attribute.
ZK_IMPLEMENT_OBJECT(ZKOutputDataIterator, ZKArrayIntervalHeap<int>, 1)

ZKOutputDataIterator::ZKOutputDataIterator(unsigned int loc_type) { set_location_type(static_cast<int>(loc_type)); }

ZKOutputDataIterator::ZKOutputDataIterator(const ZKOutputDataIterator& src)
    : ZKArrayIntervalHeap<int>(src),
      location_type(src.location_type),
      selected_data_id(src.selected_data_id),
      current_location(src.current_location),
      owns_attribute(src.owns_attribute) {
  data_attribute = src.data_attribute;  // the Op copy: a copy of the attribute
  // The initializer took the source's flag, which is 0 for a borrowed attribute. The copy made
  // above belongs to this iterator, so with 0 release_attribute would detach it and nobody would
  // free it.
  owns_attribute = 1;
}

ZKOutputDataIterator::~ZKOutputDataIterator() { release_attribute(); }

// A borrowed attribute is detached before the pointer is cleared, because clearing it while
// attached would destroy an object the register still holds. The iterator is left with no
// attribute and the flag at 1.
void ZKOutputDataIterator::release_attribute() {
  if (owns_attribute == 0) data_attribute.detach();  // the register's own object
  data_attribute = nullptr;
  owns_attribute = 1;
}

ZKOutputDataIterator& ZKOutputDataIterator::operator=(const ZKOutputDataIterator& src) {
  // Without this test release_attribute would drop the very attribute that is to be copied.
  if (&src == this) return *this;
  ZKArrayIntervalHeap<int>::operator=(src);
  release_attribute();
  location_type = src.location_type;
  selected_data_id = src.selected_data_id;
  current_location = src.current_location;
  data_attribute = src.data_attribute;
  owns_attribute = 1;
  return *this;
}

void ZKOutputDataIterator::Serialize(CArchive& ar) {
  ZKArrayIntervalHeap<int>::Serialize(ar);
  if (ar.IsStoring()) {
    ar << location_type << selected_data_id << owns_attribute;
  } else {
    // Must come before the flag is read: the release needs the flag that belongs to the attribute
    // still held.
    release_attribute();
    ar >> location_type >> selected_data_id >> owns_attribute;
    owns_attribute = 1;  // a loaded attribute is always the iterator's own
  }
  data_attribute.Serialize(ar);
  current_location.Serialize(ar);
}

void ZKOutputDataIterator::set_location_type(int t) {
  location_type = t;
  if (t != 0) {
    current_location.SetSize(ZKDataAttr::get_loc_dim(t), -1);
    current_location.Zero();
  }
}

int ZKOutputDataIterator::get_loc_dim() const { return ZKDataAttr::get_loc_dim(location_type); }

ZKOutputRegister& ZKOutputDataIterator::get_register() { return zk_current_output_register(); }

int ZKOutputDataIterator::select_data_type(const char* name) {
  ZKOutputRegister& reg = get_register();
  const int id = reg.FindNoteF(name);
  if (id < 1) return 0;
  return select_data_type(id, 1);
}

int ZKOutputDataIterator::select_data_type(int id, int copy) {
  ZKOutputRegister& reg = get_register();
  ZKDataAttr* attr = reg.data_attr(id);
  // Checked before anything is released, so a refused id leaves the earlier selection as it was.
  if (attr == nullptr || attr->get_loc_type() != location_type) return 0;
  release_attribute();
  selected_data_id = id;
  if (copy != 0) {
    ZKObject* p = attr->get_copy_constructor_ptr()(*attr);
    if (p == nullptr) throw_zk(ZKAllocExc, 401);
    data_attribute = static_cast<ZKDataAttr*>(p);
    owns_attribute = 1;
  } else {
    data_attribute.attach(attr);
    owns_attribute = 0;
  }
  ZKDataAttr* a = data_attribute;
  // An attribute without location indexes has no tuple to wait for, so its location is set at once
  // with an empty index.
  if (a->get_loc_dim() == 0) {
    AB_UM<int, int> none;
    unsigned int depth = 0;
    a->set_location(none, depth);
  }
  reset();
  a->set_unchanged_location_id(nullptr);
  return 1;
}

// Returns the attribute holder in every case; found alone tells whether it stands on a location
// with data. With a parent, a location that has data must also map to a record of the parent, and
// the status from that mapping replaces the child's.
Op<ZKDataAttr*>& ZKOutputDataIterator::get_next(int& found, ZKDataAttr* parent) {
  found = 0;
  ZKDataAttr* attr = data_attribute;
  if (selected_data_id == 0 || attr == nullptr) return data_attribute;
  unsigned int m = 0, level = 99999;
  // The fix information serves the database build: a record covers the siblings of the
  // first location with data. Walks that hand out the data visit every location.
  if (attr->iterator_fix_flag != 0 && attr->database_in_creation != 0) {
    m = static_cast<unsigned int>(attr->iterator_fix_flag);
    level = static_cast<unsigned int>(attr->iterator_fix_mode);
  }
  for (;;) {
    if (ZKArrayIntervalHeap<int>::get_next(current_location) == 0) return data_attribute;
    unsigned int q = 0;
    unsigned int s = 0;
    if (parent == nullptr) {
      s = attr->set_location(current_location, q);
    } else {
      s = attr->soft_set_location(current_location, q);
      if (s == ZK_DATA_FOUND) {
        unsigned int followed = 0;
        if (parent->map_location_id_from_child(attr, followed) == 0)
          s = ZK_NO_LOCATION;
        else if (parent->current_record == nullptr)
          s = ZK_NO_DATA;
        else
          s = followed;
      }
    }
    if (s == ZK_DATA_FOUND) {
      found = 1;
      // The result is not needed: the location found still counts, and an exhausted heap shows at
      // the next call.
      if (level == 3 || m == 2) skip_level(level);
      return data_attribute;
    }
    unsigned int k = 0;
    // q is the depth reported for the tuple. Without fix information and with q = 2, a missing
    // location steps on at level 2 and one without data at level 3. With fix level 2 and q = 3, a
    // missing location steps at 2, and one without data at 2 for flag 3 but at 4 for other flags.
    if (s == ZK_NO_LOCATION)
      k = (m != 0 && level < q) ? level : q;
    else if (s == ZK_NO_DATA)
      k = m != 3 ? q + 1 : std::min(q, level);
    else
      continue;
    if (skip_level(k) == 0) return data_attribute;
  }
}

namespace {

// "NODES" -> "NODE", "GEOMETRIES" -> "GEOMETRY".
CString singular(const CString& name) {
  CString s = name;
  const int n = s.GetLength();
  // Tested before the plain S, which would turn GEOMETRIES into GEOMETRIE.
  if (n >= 3 && s.Right(3) == "IES") return s.Left(n - 3) + "Y";
  if (n >= 1 && s.Right(1) == "S") return s.Left(n - 1);
  return s;
}

}  // namespace

// The text is appended to name, which is not cleared first. It carries reference numbers where the
// location has them, while the smart id gets the internal indexes. The id is created for the
// caller, who has to dispose of it; *out stays null when the walk ends.
int ZKOutputDataIterator::get_next_dummy(ZKFEModel* model, unsigned int loc_type, CString* name,
                                         ZKSmartIdBase<int, int>** out, unsigned int mode, unsigned int level) {
  if (out != nullptr) *out = nullptr;
  if (model == nullptr || loc_type < 1 || static_cast<int>(loc_type) > ZKDataAttr::data_attr_locations.GetSize())
    return 0;
  ZKDataAttrLocation* location = ZKDataAttr::data_attr_locations(static_cast<int>(loc_type));
  if (location == nullptr) return 0;
  const bool element_kind = location->name == "ELEMENTS" || location->name == "ELEMENT_IPS" ||
                            location->name == "ELEMENT_NODES";
  AB_UM<int, int> at;
  for (;;) {
    if (ZKArrayIntervalHeap<int>::get_next(at) == 0) return 0;
    if (element_kind) {
      const int g = at.GetSize() >= 1 ? at(1) : 0;
      const int e = at.GetSize() >= 2 ? at(2) : 0;
      if (g < 1 || g > model->element_groups.GetSize()) {
        if (skip_level(1) == 0) return 0;
        continue;
      }
      if (e < 1 || e > model->element_groups(g).elements.GetSize()) {
        if (skip_level(2) == 0) return 0;
        continue;
      }
      // Where there is a third index, just its value 1 passes, so an element is not returned again
      // for each further value.
      if (at.GetSize() >= 3 && at(3) != 1) {
        if (skip_level(3) == 0) return 0;
        continue;
      }
      if (name != nullptr) {
        *name += "_AT_GROUP_" + zkint_to_zkstring(location->get_ref_id(at, 1), 0) + "_ELEMENT_" +
                 zkint_to_zkstring(location->get_ref_id(at, 2), 0);
      }
      if (out != nullptr) {
        auto* id = new SId<int, int, ZKElement>;
        id->attach_id(e, g);
        *out = id;
      }
    } else {
      const int i = at.GetSize() >= 1 ? at(1) : 0;
      SIdM<int, int>* map = location->component_maps.GetSize() >= 1
                                ? static_cast<SIdM<int, int>*>(location->component_maps(1))
                                : nullptr;
      // Without a component map just index 1 is accepted, and the name then shows the index
      // itself.
      const int count = map != nullptr ? map->GetSize() : 1;
      if (i < 1 || i > count) {
        if (skip_level(1) == 0) return 0;
        continue;
      }
      if (name != nullptr) {
        *name += "_AT_" + singular(location->name) + "_" +
                 zkint_to_zkstring(map != nullptr ? location->get_ref_id(at, 1) : i, 0);
      }
      if (out != nullptr) {
        ZKSmartIdBase<int, int>* id = location->create_default_smart_id(1);
        if (id != nullptr) id->attach_id(i);
        *out = id;
      }
    }
    if (level == 3 || mode == 2) skip_level(level);
    return 1;
  }
}
