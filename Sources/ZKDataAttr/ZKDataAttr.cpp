// ZKDataAttr: construction, copying, archive, class-wide state and the base bodies of
// its operations.
#include "ZKFEModel/ZKDataAttr.h"

#include <new>

#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKException.h"

// Class record and protocol by hand: the factory copy of a plain attribute is null.
CObject* ZKDataAttr::CreateObject() { return new (std::nothrow) ZKDataAttr; }
CRuntimeClass* ZKDataAttr::_GetBaseClass() { return ZKData::GetThisClass(); }
// The 2 is the class schema number that MFC keeps for archives. Serialize tells the stored layouts
// apart by version, so a change to the stored fields needs a higher number here and a further
// branch there.
CRuntimeClass ZKDataAttr::classZKDataAttr = {
    "ZKDataAttr", (int)sizeof(ZKDataAttr), 2u, &ZKDataAttr::CreateObject, &ZKDataAttr::_GetBaseClass, nullptr,
    nullptr};
CRuntimeClass* ZKDataAttr::GetThisClass() { return &ZKDataAttr::classZKDataAttr; }
CRuntimeClass* ZKDataAttr::GetRuntimeClass() const { return &ZKDataAttr::classZKDataAttr; }
// The constructor of this static object links the class record into MFC's class list at start-up,
// which lets an archive create the class by its name.
static AFX_CLASSINIT _init_ZKDataAttr(&ZKDataAttr::classZKDataAttr);
// The downcast is unchecked, so src must really be a ZKDataAttr. The assignment below uses
// dynamic_cast instead and throws std::bad_cast for another type.
ZKDataAttr::ZKDataAttr(const ZKObject& src) : ZKDataAttr(static_cast<const ZKDataAttr&>(src)) {}
ZKObject& ZKDataAttr::operator=(const ZKObject& src) { return *this = dynamic_cast<const ZKDataAttr&>(src); }
ZKObject* ZKDataAttr::copy_constructor(const ZKObject&) { return nullptr; }
ZKCopyConstructorPtr ZKDataAttr::get_copy_constructor_ptr() const { return &ZKDataAttr::copy_constructor; }

ZKDataAttrLocations ZKDataAttr::data_attr_locations;
int32_t ZKDataAttr::data_attr_locations_usage_count = 0;
ZKObject* ZKDataAttr::current_fe_model_ptr = nullptr;
ZKObject* ZKDataAttr::current_fe_model_generate_ptr = nullptr;
// With this setting ZKDataAttrRecord does not extend a record's domains when a location repeats
// the last keys, and a lookup relies on the table of current record ids if there is one. Records
// built this way hold just the location that opened them, so a later switch of strategy does not
// make their other locations searchable.
ZKDataAttrRecord::MergeContinuousDomainsStrategy ZKDataAttr::merge_continuous_domains_strategy =
    ZKDataAttrRecord::OPTIMIZE_IM_SPEED;

// Location types are 1-based positions in the registry. Type 0, a type beyond the end and an empty
// entry all give dimension 0, so an attribute without location gets an empty location_id.
int ZKDataAttr::get_loc_dim(int loc_type) {
  if (loc_type < 1 || loc_type > data_attr_locations.GetSize()) return 0;
  const ZKDataAttrLocation* location = data_attr_locations(loc_type);
  return location != nullptr ? location->dimension : 0;
}

// Must follow each change of loc_type, because location_id has one entry per component of the
// location. The entries restart at zero.
void ZKDataAttr::size_location_to_loc_type() {
  location_id.SetSize(get_loc_dim(loc_type), -1);
  location_id.Zero();
}

// The null name is looked up as "GLOBAL" by the constructor it delegates to.
ZKDataAttr::ZKDataAttr() : ZKDataAttr(static_cast<const char*>(nullptr), 0, 0, 0, 0, 0) {}

// Takes the registry position directly and does not check it: an unknown loc is kept in loc_type,
// and location_id is then empty.
ZKDataAttr::ZKDataAttr(unsigned int loc, unsigned int identification, unsigned int post_processing_flag,
                       int interpolateable, unsigned int data_format)
    : loc_type(static_cast<int32_t>(loc)),
      m_identification(identification),
      m_post_processing_flag(post_processing_flag),
      m_interpolateable(interpolateable),
      m_data_format(data_format) {
  size_location_to_loc_type();
}

ZKDataAttr::ZKDataAttr(const char* location_name, unsigned int identification, unsigned int post_processing_flag,
                       int interpolateable, unsigned int data_format, int thread)
    : m_identification(identification),
      m_post_processing_flag(post_processing_flag),
      m_interpolateable(interpolateable),
      m_data_format(data_format) {
  // While no location is registered there is nothing to look up, so loc_type keeps its initial
  // value and location_id is not sized.
  if (data_attr_locations.GetSize() < 1) return;
  const int found =
      ZKDataAttrLocation::find_location(data_attr_locations, location_name ? location_name : "GLOBAL", thread);
  loc_type = found > 0 ? found : 0;  // an unregistered name leaves the attribute without location
  size_location_to_loc_type();
}

// The source's owned_block is not taken over, since each object deletes its own block in the
// destructor and a shared pointer would be deleted twice.
ZKDataAttr::ZKDataAttr(const ZKDataAttr& src)
    : ZKData(src),
      iterator_fix_flag(src.iterator_fix_flag),
      iterator_fix_mode(src.iterator_fix_mode),
      signed_in_stamps{src.signed_in_stamps[0], src.signed_in_stamps[1]},
      signed_in_domains(src.signed_in_domains),
      previous_data_ptr(src.previous_data_ptr),
      data_ptr(src.data_ptr),
      loc_type(src.loc_type),
      location_id(src.location_id),
      m_identification(src.m_identification),
      m_post_processing_flag(src.m_post_processing_flag),
      m_interpolateable(src.m_interpolateable),
      m_data_format(src.m_data_format),
      data_id(src.data_id),
      database_stamps{src.database_stamps[0], src.database_stamps[1]},
      records(src.records),
      global_values(src.global_values),
      current_record_ids(src.current_record_ids),
      unchanged_location_components(src.unchanged_location_components),
      output_data_allocation_count(src.output_data_allocation_count),
      database_in_creation(src.database_in_creation),
      data_kind(src.data_kind),
      data_kind_object(src.data_kind_object),
      signed_in_location(src.signed_in_location),
      item_int_scratch(src.item_int_scratch),
      item_real_scratch(src.item_real_scratch),
      item_text_scratch(src.item_text_scratch),
      shrunk_label_length(src.shrunk_label_length) {
  // The current record is one of the copy's own records, at the source's position.
  if (src.current_record != nullptr && src.records.GetSize() > 0) {
    // The offset carries over, not the address: a source standing on its third record gives i = 2,
    // hence the third record of the copy.
    const long i = src.current_record - src.records.GetData();
    if (i >= 0 && i < records.GetSize()) current_record = records.GetData() + i;
  }
}

ZKDataAttr::~ZKDataAttr() { delete[] owned_block; }

ZKDataAttr& ZKDataAttr::operator=(const ZKDataAttr& src) {
  // Needed for more than speed: without it a self-assignment would delete the object's own block
  // and clear current_record before reading it.
  if (&src == this) return *this;
  ZKData::operator=(src);
  iterator_fix_flag = src.iterator_fix_flag;
  iterator_fix_mode = src.iterator_fix_mode;
  signed_in_stamps[0] = src.signed_in_stamps[0];
  signed_in_stamps[1] = src.signed_in_stamps[1];
  signed_in_domains = src.signed_in_domains;
  previous_data_ptr = src.previous_data_ptr;
  data_ptr = src.data_ptr;
  // The old block goes with the old contents and is not replaced by one from src. The pointer is
  // cleared so that the destructor does not delete it again.
  delete[] owned_block;
  owned_block = nullptr;
  loc_type = src.loc_type;
  location_id = src.location_id;
  m_identification = src.m_identification;
  m_post_processing_flag = src.m_post_processing_flag;
  m_interpolateable = src.m_interpolateable;
  m_data_format = src.m_data_format;
  data_id = src.data_id;
  database_stamps[0] = src.database_stamps[0];
  database_stamps[1] = src.database_stamps[1];
  records = src.records;
  // Assigning records can move or shrink the array, so the old pointer is dropped first and set
  // again only when the source's position exists in this array.
  current_record = nullptr;
  if (src.current_record != nullptr && src.records.GetSize() > 0) {
    const long i = src.current_record - src.records.GetData();
    if (i >= 0 && i < records.GetSize()) current_record = records.GetData() + i;
  }
  global_values = src.global_values;
  current_record_ids = src.current_record_ids;
  unchanged_location_components = src.unchanged_location_components;
  output_data_allocation_count = src.output_data_allocation_count;
  database_in_creation = src.database_in_creation;
  data_kind = src.data_kind;
  data_kind_object = src.data_kind_object;
  signed_in_location = src.signed_in_location;
  item_int_scratch = src.item_int_scratch;
  item_real_scratch = src.item_real_scratch;
  item_text_scratch = src.item_text_scratch;
  shrunk_label_length = src.shrunk_label_length;
  return *this;
}

void ZKDataAttr::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring()) {
    // The ten 32-bit fields in one write, the bytes their insertions one by one give: a
    // step snapshot stores every item of the register.
    const uint32_t fields[] = {static_cast<uint32_t>(loc_type),
                               static_cast<uint32_t>(data_id),
                               m_identification,
                               m_post_processing_flag,
                               static_cast<uint32_t>(m_interpolateable),
                               m_data_format,
                               static_cast<uint32_t>(iterator_fix_flag),
                               static_cast<uint32_t>(iterator_fix_mode),
                               static_cast<uint32_t>(signed_in_stamps[0]),
                               static_cast<uint32_t>(signed_in_stamps[1])};
    // The order of the array is the file format: loading extracts the same ten values one after
    // the other, 40 bytes in total.
    ar.Write(fields, sizeof fields);
    signed_in_domains.Serialize(ar);
  } else {
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
    uint32_t loc = 0;
    int32_t format = 0;
    ar >> loc >> data_id >> m_identification >> m_post_processing_flag >> m_interpolateable >> format;
    loc_type = static_cast<int32_t>(loc);
    m_data_format = static_cast<uint32_t>(format);
    // Version 1 data ends after m_data_format. Reading the iterator fields from it would consume
    // bytes of the next object, so they get fixed values instead.
    if (archive_version_id >= 2) {
      uint32_t flag = 0, mode = 0;
      ar >> flag >> mode >> signed_in_stamps[0] >> signed_in_stamps[1];
      iterator_fix_flag = static_cast<int32_t>(flag);
      iterator_fix_mode = static_cast<int32_t>(mode);
      signed_in_domains.Serialize(ar);
    } else {
      iterator_fix_flag = 0;
      iterator_fix_mode = 99999;
      signed_in_stamps[0] = signed_in_stamps[1] = -1;
      signed_in_domains.RemoveAll();
    }
    // The database is derived data: rebuilt on first use.
    unchanged_location_components = 0;
    output_data_allocation_count = 0;
    database_in_creation = 0;
    data_kind = 0;
    data_kind_object = nullptr;
    current_record = nullptr;
    database_stamps[0] = database_stamps[1] = -1;
  }
  // location_id is not archived but sized again from loc_type, in both directions. The archive
  // holds the position and not the name, so the locations must be registered in the same order
  // before loading.
  location_id.SetSize(get_loc_dim(loc_type), -1);
  location_id.Zero();
}

CString ZKDataAttr::get_loc_label(int) const { return CString("Unknown"); }

CString ZKDataAttr::label() const { return CString("Unknown"); }

// Passes the request on to the data object behind data_ptr. ZKDataAttrRecord::add_data_attr_record
// uses this for an attribute without parent, so data_ptr must then point to a ZKData; null or
// another type throws.
void ZKDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  const ZKData* data = dynamic_cast<const ZKData*>(data_ptr);
  if (data == nullptr) throw_zk(ZKException, 303, "0");
  data->assemble_items_keys(keys, extra);
}

// The base body reports that there is no data through ZK_NO_LOCATION and the null result, while
// depth is still set to 1.
ZKObject* ZKDataAttr::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  status = ZK_NO_LOCATION;
  depth = 1;
  return nullptr;
}

// There is no transformation at this level, so a call that ends up here throws 901 with the
// method's name.
void ZKDataAttr::transform_data(RM&, void*, void*) { throw_zk(ZKFEModelExc, 901, "ZKDataAttr::transform_data"); }

// Moves an existing attribute to another location. An unknown name gives type 0, and the component
// ids set before are lost in either case.
void ZKDataAttr::setup_location(const char* name) {
  const int found = ZKDataAttrLocation::find_location(data_attr_locations, name ? name : "GLOBAL", 0);
  loc_type = found > 0 ? found : 0;
  size_location_to_loc_type();
}

// The limit is applied again on reading because the label can be shorter now than when the length
// was set: a stored 20 with the label "Unknown" gives 7.
int ZKDataAttr::get_shrunk_label_length() const {
  const int n = label().GetLength();
  return shrunk_label_length < n ? shrunk_label_length : n;
}

// Stores at most the present label length. There is no lower limit, so a negative n is kept as it
// is.
void ZKDataAttr::set_shrunk_label_length(int n) {
  const int length = label().GetLength();
  shrunk_label_length = n < length ? n : length;
}
