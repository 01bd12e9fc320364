// Output tables: the text of an output request on the current output stream (title,
// heading, units line and one record per location, or one summary row), plain or CSV,
// in the normal or the wide layout, and the rows that monitor requests feed into a
// monitor. The layout is a file format: widths, number forms and separators are fixed.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputBuildMemo.h"
#include "ZKOutputRegister/ZKOutputDataIterator.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr double kTiny = 2.2250738585072014e-303;

CString fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  return text;
}

// The layout of "%*s" and "%*.*s": the characters of the text kept, and the blanks
// before (right-justified) or after it.
struct Padding {
  size_t before = 0;
  size_t kept = 0;
  size_t after = 0;
};

Padding padding_of(const char* text, int width, int precision) {
  size_t n = std::strlen(text);
  if (precision >= 0 && n > static_cast<size_t>(precision)) n = static_cast<size_t>(precision);
  const bool left = width < 0;
  const size_t w = static_cast<size_t>(left ? -static_cast<long long>(width) : width);
  const size_t blanks = std::max(n, w) - n;
  return left ? Padding{0, n, blanks} : Padding{blanks, n, 0};
}

// "%*s" and "%*.*s" written directly: every printf of the process takes glibc's slow
// positional path (a library registers a printf type), and the cells are many.
CString pad(const char* text, int width, int precision = -1) {
  const Padding p = padding_of(text, width, precision);
  const size_t total = p.before + p.kept + p.after;
  // A cell is put together on the stack: the text is made only once, as the cell.
  char room[128];
  std::string wide;
  char* cell = room;
  if (total > sizeof(room)) {
    wide.resize(total);
    cell = wide.data();
  }
  char* at = std::fill_n(cell, p.before, ' ');
  at = std::copy_n(text, p.kept, at);
  std::fill_n(at, p.after, ' ');
  return CString(cell, static_cast<int>(total));
}

// 10^n as pow gives it (exact up to 10^22).
double power_of_ten(int n) {
  static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n >= 0 && n <= 22 ? exact[n] : std::pow(10.0, n);
}

// "%*i" and "%*u" written directly.
template <class INT>
CString pad_int(INT v, int width) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof(text), v);
  *written.ptr = '\0';
  return pad(text, width);
}

// Reals in the stream's default form (six significant digits).
CString default_real(double v) {
  // The text of the value before is kept: every table of a print shows the same time.
  struct Kept {
    uint64_t bits = 0;
    bool used = false;
    CString text;
  };
  thread_local Kept kept;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  if (kept.used && kept.bits == bits) return kept.text;
  // One stream per thread: making a stream costs more than the number it writes.
  thread_local std::ostringstream s;
  s.str(std::string());
  s.clear();
  s << v;
  kept.used = false;
  kept.text = CString(s.str().c_str());
  kept.bits = bits;
  kept.used = true;
  return kept.text;
}

CString trim_right(CString text) {
  text.TrimRight();
  return text;
}

CString trim_left(CString text) {
  text.TrimLeft();
  return text;
}

CString first(const CString& text, int n) { return text.GetLength() > n ? text.Left(n) : text; }

// The cell of a real without a value: made once per width, as many locations lack one.
const CString& missing_real_cell(int width) {
  static const CString narrow = pad("---", 10);
  static const CString wide = pad("---", 15);
  return width == 15 ? wide : narrow;
}

constexpr size_t kRealTextRoom = 72;

// 10^n for n up to 19, exact.
constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// "%.Pg" of v with its point kept, for a normal v below 2^53 in magnitude, from exact
// integer arithmetic: v = m 2^-s, and its P digits are m 10^k 2^-s rounded to the nearest
// integer (ties to the even one, as printf and to_chars round), k = P - 1 - E for the
// decimal exponent E of v. False for the other values (and precisions beyond 17), which
// take to_chars' path.
bool exact_general(double v, int precision, char* text, char*& end) {
  if (precision < 1 || precision > 17 || !std::isnormal(v)) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1075;
  if (e >= 0) return false;
  const int s = -e;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  // E from the binary exponent (log10 2 ~ 1233 / 4096), put right by the digits' count.
  int exponent = ((52 - s) * 1233) >> 12;
  uint64_t q = 0;
  unsigned __int128 rest = 0;
  for (int tries = 0;; ++tries) {
    const int k = precision - 1 - exponent;
    if (k < 0 || k > 19 || s > 127 || tries == 3) return false;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPowersOfTen[k];
    const unsigned __int128 high = scaled >> s;
    if (high >= kPowersOfTen[precision]) {
      ++exponent;
      continue;
    }
    q = static_cast<uint64_t>(high);
    if (q < kPowersOfTen[precision - 1]) {
      --exponent;
      continue;
    }
    rest = scaled & ((static_cast<unsigned __int128>(1) << s) - 1);
    break;
  }
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  int n = precision;
  if (q == kPowersOfTen[precision]) q /= 10, ++exponent;  // rounded up to the next power
  while (q % 10 == 0) q /= 10, --n;
  char d[20];
  for (int i = n - 1; i >= 0; --i) d[i] = static_cast<char>('0' + q % 10), q /= 10;
  char* at = text;
  if ((bits >> 63) != 0) *at++ = '-';
  if (exponent < -4 || exponent >= precision) {
    *at++ = d[0];
    *at++ = '.';
    at = std::copy(d + 1, d + n, at);
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    int x = std::abs(exponent);
    if (x >= 100) *at++ = static_cast<char>('0' + x / 100), x %= 100;
    *at++ = static_cast<char>('0' + x / 10);
    *at++ = static_cast<char>('0' + x % 10);
  } else if (exponent >= 0) {
    int i = 0;
    for (; i <= exponent; ++i) *at++ = i < n ? d[i] : '0';
    *at++ = '.';
    at = std::copy(d + std::min(i, n), d + n, at);
  } else {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, -exponent - 1, '0');
    at = std::copy(d, d + n, at);
  }
  end = at;
  return true;
}

// The text of a real cell before its padding to the width, into text.
void real_text(double v, int width, char (&text)[kRealTextRoom]) {
  if (std::isnan(v)) {
    std::memcpy(text, "NaN", 4);
    return;
  }
  const double a = std::fabs(v);
  int precision = 0;
  if (a <= kTiny)
    precision = width - 3;
  else if (a >= 1.0 && a <= power_of_ten(width - 2) - 1.0)
    precision = width - 2;
  else if (a >= 1e-4 && a < 1.0)
    precision = width - 2 - static_cast<int>(std::ceil(-std::log10(a)));
  else
    precision = (a > 1e100 - 1.0 || a <= 1e-99) ? width - 7 : width - 6;
  // "%#W.Pg" with the zeros before the exponent (or the end) dropped is "%.Pg" with its
  // point kept: written from the exact digits of most values, else by to_chars (half as
  // fast), since a library of the process registers a printf type, which sends every
  // printf of a value down glibc's slow positional path.
  // (A negative precision counts as none, as it does in printf.)
  const int digits = precision < 0 ? 6 : std::max(precision, 1);
  char* end = nullptr;
  if (exact_general(v, digits, text, end)) {
    *end = '\0';
    return;
  }
  end = std::to_chars(text, text + 64, v, std::chars_format::general, digits).ptr;
  if (std::isfinite(v) && std::find(text, end, '.') == end) {
    char* exponent = std::find(text, end, 'e');
    std::memmove(exponent + 1, exponent, static_cast<size_t>(end - exponent));
    *exponent = '.';
    ++end;
  }
  *end = '\0';
}

// The cells of the reals, made last, by the value's bits and the width, kept as characters:
// a record writes them straight from here, a monitor table repeats its time and step
// columns in every series it prints, and a step's values recur. A wide record shows the
// cell without its leading blanks, which is the text itself.
class RealCellMemo {
 public:
  // The cell pad(real_text(v, width), width) makes, and where its text starts in it;
  // valid until the next look.
  struct Cell {
    const char* chars;
    size_t length;
    size_t before;
  };
  [[gnu::always_inline]] Cell cell(double v, int width) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Slot& s = slots_[slot_of(bits, width)];
    if (s.used && s.bits == bits && s.width == width) return {s.cell, s.length, s.before};
    return made(s, v, bits, width);
  }
  template <class TEXT>
  void append(TEXT& out, double v, int width) {
    const Cell c = cell(v, width);
    out.append(c.chars, c.length);
  }
  void append_trimmed(std::string& out, double v, int width) {
    const Cell c = cell(v, width);
    out.append(c.chars + c.before, c.length - c.before);
  }

 private:
  struct Slot {
    uint64_t bits = 0;
    int32_t width = 0;
    uint8_t length = 0;
    uint8_t before = 0;
    bool used = false;
    char cell[49] = {};
  };
  // A cell not kept: made into the slot.
  [[gnu::noinline]] Cell made(Slot& s, double v, uint64_t bits, int width) {
    char text[kRealTextRoom];
    real_text(v, width, text);
    const Padding p = padding_of(text, width, -1);
    const size_t total = p.before + p.kept + p.after;
    // A cell too long for a slot (no width a record uses) is made in the spare room.
    const bool kept = total <= sizeof(s.cell);
    if (!kept) spare_.resize(total);
    char* room = kept ? s.cell : spare_.data();
    char* at = std::fill_n(room, p.before, ' ');
    at = std::copy_n(text, p.kept, at);
    std::fill_n(at, p.after, ' ');
    s.used = false;
    if (kept) {
      s.bits = bits;
      s.width = width;
      s.length = static_cast<uint8_t>(total);
      s.before = static_cast<uint8_t>(p.before);
      s.used = true;
    }
    return {room, total, p.before};
  }
  static constexpr int kSlotBits = 10;
  static size_t slot_of(uint64_t bits, int width) {
    const uint64_t h = (bits ^ (bits >> 31) ^ static_cast<uint64_t>(width)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> (64 - kSlotBits));
  }
  Slot slots_[size_t{1} << kSlotBits];
  std::string spare_;
};

// Found once per record: each look at a thread's own object costs a call here.
[[gnu::noinline]] RealCellMemo& thread_real_cells() {
  thread_local RealCellMemo memo;
  return memo;
}

int resolved_type(ZKDataAttr* attr, int item) {
  const int all = attr->global_type_of_items();
  return all == ZK_ITEMS_MIXED ? attr->global_item_type(item) : all;
}

struct Layout {
  int k = 0;       // location components
  int n = 0;       // items of the data item
  bool csv = false;
  bool wide = false;
  bool monitor = false;
  bool prints = true;  // a RECORD monitor request prints nothing
  int int_width() const { return (n > 10 && !wide && ZKOutputRequest::extend_int_output_width == 0) ? 5 : 10; }
  int real_width() const { return ZKOutputRequest::extend_real_output_width != 0 ? 15 : 10; }
  int loc_width() const { return ZKOutputRequest::extend_int_output_width != 0 ? 10 : 5; }
};

// The walk's domains: the last item of the request takes them over, as a copy of the
// nested arrays costs more than a monitor's walk over its one location. (The walk is
// reset when its item is selected, so the moved domains start as the copied ones.)
void take_domains(ZKOutputDataIterator& walk, ZKArrayIntervalHeap<int>& boxes, bool last) {
  typedef AO_UM<ZKIntervalHeap<int>, ZKIntervalHeap<int>&> Boxes;
  if (!last) {
    static_cast<ZKArrayIntervalHeap<int>&>(walk) = boxes;
    return;
  }
  static_cast<Boxes&>(walk) = std::move(static_cast<Boxes&>(boxes));
  walk.current_interval_id = boxes.current_interval_id;
}

// The walk over a table's locations and its domains, kept by the thread for its next
// table: a step writes thousands of one-location tables, and each made and freed the
// arrays of both. A table written while another one is open (none is, as the code
// stands) takes a walk of its own for each item, as before.
class TableWalk {
 public:
  TableWalk() : kept_(take_kept()) {
    if (kept_ == nullptr) own_boxes_.emplace();
  }
  TableWalk(const TableWalk&) = delete;
  TableWalk& operator=(const TableWalk&) = delete;
  ~TableWalk() {
    if (kept_ == nullptr) return;
    let_go(kept_->walk);
    kept_->open = false;
  }
  ZKArrayIntervalHeap<int>& boxes() { return kept_ != nullptr ? kept_->boxes : *own_boxes_; }
  // The walk for the next item, over the domains, as a new iterator of the location type
  // would start it.
  ZKOutputDataIterator& walk(unsigned int loc_type, bool last) {
    if (kept_ == nullptr) {
      own_walk_.reset();
      own_walk_.emplace(loc_type);
      take_domains(*own_walk_, *own_boxes_, last);
      return *own_walk_;
    }
    ZKOutputDataIterator& w = kept_->walk;
    let_go(w);
    if (loc_type == 0) w.current_location.RemoveAll();
    w.set_location_type(static_cast<int>(loc_type));
    static_cast<ZKArrayIntervalHeap<int>&>(w) = kept_->boxes;
    return w;
  }

 private:
  struct Kept {
    ZKOutputDataIterator walk;
    ZKArrayIntervalHeap<int> boxes;
    bool open = false;
  };
  [[gnu::noinline]] static Kept& thread_kept() {
    thread_local Kept kept;
    return kept;
  }
  static Kept* take_kept() {
    Kept& kept = thread_kept();
    if (kept.open) return nullptr;
    kept.open = true;
    return &kept;
  }
  // The attribute let go as the iterator's end lets it go: the register's own object
  // only detached.
  static void let_go(ZKOutputDataIterator& w) {
    if (w.owns_attribute == 0) w.data_attribute.detach();
    w.data_attribute = nullptr;
    w.owns_attribute = 1;
    w.selected_data_id = 0;
  }

  Kept* kept_;
  std::optional<ZKArrayIntervalHeap<int>> own_boxes_;
  std::optional<ZKOutputDataIterator> own_walk_;
};

// The text of one record, handed to the stream in one piece when the record is done
// (also when it stops early): the stream's own insertions cost more than the short cells
// they carry, and a step writes a record per location. The records of a thread fill one
// kept buffer, which keeps the room the longest record took; a record begun while another
// one is open (none is, as the code stands) takes a text of its own.
class RecordText {
 public:
  // A text that will stay empty (a recorded monitor row prints nothing) needs no buffer
  // of the thread's: a step writes thousands of such rows.
  explicit RecordText(std::ostream& out, bool writes = true)
      : out_(out), text_(writes ? take_buffer() : own_) {
    text_.clear();
  }
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;
  ~RecordText() {
    // The buffer is given back also when the stream throws.
    struct GiveBack {
      bool taken;
      ~GiveBack() {
        if (taken) kept().open = false;
      }
    } give_back{taken_};
    if (!text_.empty()) out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  }
  RecordText& operator<<(const char* text) {
    text_.append(text);
    return *this;
  }
  RecordText& operator<<(const std::string& text) {
    text_.append(text);
    return *this;
  }
  // A cell by its length: the cells are made by pad and hold no NUL.
  RecordText& operator<<(const CString& cell) {
    text_.append(cell.GetString(), static_cast<size_t>(cell.GetLength()));
    return *this;
  }
  RecordText& operator<<(char) = delete;  // a stream writes it as a character, not a number
  // The cell pad(text, width, precision) makes, written into the record without it.
  RecordText& padded(const char* text, int width, int precision = -1) {
    const Padding p = padding_of(text, width, precision);
    text_.append(p.before, ' ');
    text_.append(text, p.kept);
    text_.append(p.after, ' ');
    return *this;
  }
  template <class INT>
  RecordText& padded_int(INT v, int width) {
    char digits[32];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits) - 1, v);
    *written.ptr = '\0';
    return padded(digits, width);
  }
  // The cell pad(real_text(v, width), width) makes.
  RecordText& real(double v, int width) {
    if (memo_ == nullptr) memo_ = &thread_real_cells();
    memo_->append(text_, v, width);
    return *this;
  }
  // The same cell without its leading blanks.
  RecordText& trimmed_real(double v, int width) {
    if (memo_ == nullptr) memo_ = &thread_real_cells();
    memo_->append_trimmed(text_, v, width);
    return *this;
  }
  RecordText& operator<<(int value) {
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
    text_.append(digits, written.ptr);
    return *this;
  }

 private:
  struct Kept {
    std::string text;
    bool open = false;
  };
  static Kept& kept() {
    thread_local Kept buffer;
    return buffer;
  }
  std::string& take_buffer() {
    Kept& k = kept();
    if (k.open) return own_;
    k.open = true;
    taken_ = true;
    return k.text;
  }

  std::ostream& out_;
  std::string own_;     // declared before text_, which may refer to it
  bool taken_ = false;  // set while text_ is bound
  std::string& text_;
  RealCellMemo* memo_ = nullptr;
};

// The text written over the kept one in its own room where it has enough: a monitor's
// tables change the name at every table. (A text out of the kept one's room is copied.)
void keep_text(CString& kept, const char* text) {
  const size_t n = std::strlen(text);
  const char* own = kept.GetString();
  if (n == 0 || (text >= own && text <= own + kept.GetLength())) {
    kept = text;
    return;
  }
  char* room = kept.GetBuffer(static_cast<int>(n));
  std::memcpy(room, text, n);
  kept.ReleaseBufferSetLength(static_cast<int>(n));
}

ZKFEModel* current_model() { return FE_Model_Ptr.get(); }

int step_user_id(ZKFEModel* model) {
  const int s = model->current_step_id;
  if (s < 1 || s > model->steps_smart_ids_map.GetSize()) return s;
  return model->steps_smart_ids_map.get_ref_id(s, 1);
}

ZKOutputMonitor* monitor_of(ZKFEModel* model, unsigned int flags, int& set) {
  if ((flags & ZK_OUT_MONITOR_1) != 0) {
    set = 1;
    return &model->monitor_1;
  }
  set = 2;
  return &model->monitor_2;
}

// The output walks the register's own attribute rather than a copy of it (a copy
// duplicates the whole record database on every step): the position the walk moves
// is put back when the request is done, so code that positioned the attribute before
// finds it where it left it.
class KeptPosition {
 public:
  explicit KeptPosition(ZKDataAttr* attr)
      : attr_(attr),
        ids_(attr->location_id.GetSize()),
        record_(attr->current_record != nullptr ? attr->current_record - attr->records.GetData() : -1),
        data_ptr_(attr->data_ptr),
        previous_data_ptr_(attr->previous_data_ptr),
        data_kind_object_(attr->data_kind_object),
        data_kind_(attr->data_kind),
        unchanged_(attr->unchanged_location_components),
        int_scratch_(attr->item_int_scratch),
        real_scratch_(attr->item_real_scratch),
        text_scratch_(attr->item_text_scratch) {
    if (ids_ <= kHeld)
      for (int i = 1; i <= ids_; ++i) held_[i - 1] = attr->location_id(i);
    else
      more_ = attr->location_id;
  }
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;
  ~KeptPosition() {
    if (ids_ <= kHeld) {
      attr_->location_id.SetSize(ids_, -1);
      for (int i = 1; i <= ids_; ++i) attr_->location_id(i) = held_[i - 1];
    } else {
      attr_->location_id = more_;
    }
    attr_->current_record =
        record_ >= 0 && record_ < attr_->records.GetSize() ? attr_->records.GetData() + record_ : nullptr;
    attr_->data_ptr = data_ptr_;
    attr_->previous_data_ptr = previous_data_ptr_;
    attr_->data_kind_object = data_kind_object_;
    attr_->data_kind = data_kind_;
    attr_->unchanged_location_components = unchanged_;
    attr_->item_int_scratch = int_scratch_;
    attr_->item_real_scratch = real_scratch_;
    attr_->item_text_scratch = text_scratch_;
  }

 private:
  // The location's ids: a location has few components, held here without an array.
  static constexpr int kHeld = 4;
  ZKDataAttr* attr_;
  int ids_;
  int held_[kHeld] = {};
  AB_UM<int, int> more_;
  long record_;
  ZKObject* data_ptr_;
  ZKObject* previous_data_ptr_;
  ZKObject* data_kind_object_;
  uint32_t data_kind_;
  uint32_t unchanged_;
  int32_t int_scratch_;
  double real_scratch_;
  CString text_scratch_;
};

// Characters written at the end of a buffer that grows by doubling: the cells of a block
// are short and many, and a string's append costs more than most of them.
class Chars {
 public:
  // Room for n more characters at the end, counted in.
  char* grow(size_t n) {
    if (size_ + n > capacity_) reserve(std::max(size_ + n, 2 * capacity_ + 4096));
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  // Room for n characters at the end, not counted in: a record is written through the
  // pointer and counted in by took().
  char* room(size_t n) {
    if (size_ + n > capacity_) reserve(std::max(size_ + n, 2 * capacity_ + 4096));
    return data_.get() + size_;
  }
  // The characters up to end (written into the room) counted in.
  void took(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void append(const char* text, size_t n) { std::memcpy(grow(n), text, n); }
  void clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  void reserve(size_t capacity) {
    std::unique_ptr<char[]> wider(new char[capacity]);
    if (size_ > 0) std::memcpy(wider.get(), data_.get(), size_);
    data_ = std::move(wider);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// "%*i" of v written at `at`, the digits in place: the blanks of the widest cell are laid
// first, the digits over their end (widths beyond that room, which no cell has, are cut
// to it); the room holds kIntCellRoom characters. The end of the cell.
constexpr int kIntCellRoom = 32;
[[gnu::always_inline]] inline char* int_cell(char* at, int64_t v, int width) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  // The digits from the bit length (log10 2 ~ 1233 / 4096), corrected by one comparison;
  // u | 1 has as many digits as u and at least one bit.
  const uint64_t odd = u | 1;
  const int guess = ((64 - __builtin_clzll(odd)) * 1233) >> 12;
  const int digits = guess + 1 - (odd < kPowersOfTen[guess] ? 1 : 0);
  const int length = digits + (v < 0 ? 1 : 0);
  const int total = std::max(length, std::min(width, kIntCellRoom));
  std::memset(at, ' ', kIntCellRoom);
  char* const end = at + total;
  char* digit = end;
  while (u >= 100) {
    const size_t pair = static_cast<size_t>(u % 100) * 2;
    u /= 100;
    digit -= 2;
    std::memcpy(digit, kPairs + pair, 2);
  }
  if (u >= 10) {
    digit -= 2;
    std::memcpy(digit, kPairs + static_cast<size_t>(u) * 2, 2);
  } else {
    *--digit = static_cast<char>('0' + u);
  }
  if (v < 0) *--digit = '-';
  return end;
}

// The plain records of a table (no monitor, no summary, not wide): each record is
// formatted into a plain buffer while the item stands at its location, and the buffer
// goes to the stream a block at a time: one write for many records. What was formatted
// is also written when the walk stops on an error (the record it stopped in without its
// line end), as each record was written before the next location. The layout of the
// columns is the table's and is settled once, before the first record.
class PlainRecords {
 public:
  PlainRecords(std::ostream& out, ZKDataAttr* item, int from, int to, int step, bool csv)
      : out_(out), csv_(csv), reals_(thread_real_cells()) {
    const int loc_type = item->get_loc_type();
    if (loc_type >= 1 && loc_type <= ZKDataAttr::data_attr_locations.GetSize())
      location_ = static_cast<ZKDataAttrLocation*>(ZKDataAttr::data_attr_locations(loc_type));
    k_ = item->get_loc_dim();
    loc_width_ = ZKOutputRequest::extend_int_output_width != 0 ? 10 : 5;
    const int n = item->global_number_of_items();
    narrow_ = n > 10 && ZKOutputRequest::extend_int_output_width == 0;
    real_width_ = ZKOutputRequest::extend_real_output_width != 0 ? 15 : 10;
    const int all = item->global_type_of_items();
    for (int i = from; (step > 0 ? i <= to : i >= to) && i <= n; i += step) {
      Column c{i, all == ZK_ITEMS_MIXED ? item->global_item_type(i) : all, 0};
      if (c.type == 1 || c.type == 2) c.text_width = item->global_item_label(i).GetLength();
      columns_.push_back(c);
    }
    record_room_ = static_cast<size_t>(k_) * (kIntCellRoom + 3) + columns_.size() * (kCellRoom + 3) + 1;
  }
  PlainRecords(const PlainRecords&) = delete;
  PlainRecords& operator=(const PlainRecords&) = delete;
  ~PlainRecords() {
    try {
      write();
    } catch (...) {  // the walk's own error goes on
    }
  }

  // The record of the location the walk's attribute at stands at.
  void add(ZKDataAttr* at) {
    {
      char* end = text_.room(record_room_);
      // The cells written so far count also when an access throws.
      struct Counted {
        Chars& text;
        char*& end;
        ~Counted() { text.took(end); }
      } counted{text_, end};
      for (int j = 1; j <= k_; ++j)
        end = separate(int_cell(end, location_ != nullptr ? location_->get_ref_id(at->location_id, j) : 0, loc_width_));
      for (const Column& c : columns_) {
        const void* value = at->global_item_ptr(c.item);
        if (c.type == 3 || c.type == 4) {
          if (value == nullptr)
            end = literal(end, narrow_ ? "  ---" : "       ---");
          else
            end = int_cell(end,
                           c.type == 3 ? int64_t{*static_cast<const int32_t*>(value)}
                                       : int64_t{*static_cast<const uint32_t*>(value)},
                           narrow_ ? 5 : 10);
        } else if (c.type == 5) {
          if (value == nullptr) {
            end = literal(end, missing_real_cell(real_width_).GetString());
          } else {
            const RealCellMemo::Cell cell = reals_.cell(*static_cast<const double*>(value), real_width_);
            end = std::copy_n(cell.chars, cell.length, end);
          }
        } else if (c.type == 1 || c.type == 2) {
          end = text_cell(end, value, c);
        }
        end = separate(end);
      }
      *end++ = '\n';
    }
    if (text_.size() >= kBlockBytes) write();
  }

  // Writes the records formatted so far.
  void write() {
    if (text_.size() == 0) return;
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr size_t kBlockBytes = size_t{1} << 18;  // characters written at a time
  // The room of a number's cell: a real's text with its padding, a dashed or an integer one.
  static constexpr size_t kCellRoom = kRealTextRoom;
  struct Column {
    int item;
    int type;
    int text_width;  // a text cell's: its label's length
  };

  static char* literal(char* at, const char* chars) { return std::copy_n(chars, std::strlen(chars), at); }
  // What follows every cell.
  char* separate(char* at) const {
    if (!csv_) {
      *at = ' ';
      return at + 1;
    }
    std::memcpy(at, " ; ", 3);
    return at + 3;
  }
  // A text, padded to its label's width (and cut to it when the record has locations),
  // has no bound: it is counted in and takes its own room, and the record's room follows.
  char* text_cell(char* end, const void* value, const Column& c) {
    const char* text = "---";
    if (value != nullptr)
      text = c.type == 1 ? static_cast<const char*>(value) : static_cast<const CString*>(value)->GetString();
    const Padding p = padding_of(text, c.text_width, k_ == 0 ? -1 : c.text_width);
    text_.took(end);
    std::memset(text_.grow(p.before), ' ', p.before);
    text_.append(text, p.kept);
    return text_.room(record_room_);
  }

  std::ostream& out_;
  bool csv_;
  RealCellMemo& reals_;
  ZKDataAttrLocation* location_ = nullptr;
  int k_ = 0;
  int loc_width_ = 5;
  bool narrow_ = false;
  int real_width_ = 10;
  std::vector<Column> columns_;
  size_t record_room_ = 0;
  Chars text_;
};

}  // namespace

CString ZKOutputRequest::real_cell(double v, int width) {
  const RealCellMemo::Cell c = thread_real_cells().cell(v, width);
  return CString(c.chars, static_cast<int>(c.length));
}

CString ZKOutputRequest::formatted_real_cell(double v, int width) {
  char text[kRealTextRoom];
  real_text(v, width, text);
  return pad(text, width);
}

CString ZKOutputRequest::sum_cell(double v, int width) {
  if (std::isnan(v)) return pad("NaN", width);
  const double a = std::fabs(v);
  if (width >= 15) {
    if (a >= 1e-10 && a <= 99999999999.0)
      return fmt("%15.*f", 12 - std::max(0, static_cast<int>(std::floor(std::log10(a)))), v);
    return fmt("%15.7e", v);
  }
  if (a >= 1e-5 && a <= 999999.0) return fmt("%10.*f", 7 - std::max(0, static_cast<int>(std::floor(std::log10(a)))), v);
  return fmt("%10.2e", v);
}

void ZKOutputRequest::write_output_data(const char* name, int model_id) {
  ZKTimeShareScope timed(ZKTimeShares::OUTPUT);
  const bool monitor = (flags & (ZK_OUT_MONITOR_1 | ZK_OUT_MONITOR_2)) != 0;
  if (monitor && (name == nullptr || name[0] == '\0')) throw_zk(ZKFEModelExc, 333);
  const int saved_switch = ZKZeltoStreams::use_out2;
  if ((flags & ZK_OUT_SECOND_OUTPUT) != 0) ZKZeltoStreams::use_out2 = 1;
  struct Restore {
    int saved;
    ~Restore() { ZKZeltoStreams::use_out2 = saved; }
  } restore{saved_switch};

  prepare_output();
  ZKOutputRegister& reg = get_register();
  const int count = listed == 1 ? requested_names.GetSize() : reg.GetSize();
  if (count == 0) return;
  // The requests stay as they are while the table is written; an index pays only where
  // several items may look up their requests.
  std::optional<ZKMonitorRequestIndex> monitor_requests;
  if (count > 1) monitor_requests.emplace();
  TableWalk table;
  ZKArrayIntervalHeap<int>& boxes = table.boxes();
  walk_domains(boxes);
  for (int p = 1; p <= count; ++p) {
    int id = -1;
    CString data_name;
    if (listed == 1) {
      id = p <= requested_data_ids.GetSize() ? requested_data_ids(p) : -1;
      if (id < 1) {
        data_name = requested_names(p);
        id = reg.find_data_attr(data_name, static_cast<unsigned int>(location_type), -1);
        if (id >= 1) {
          note_edit();
          if (requested_data_ids.GetSize() < p) requested_data_ids.SetSize(p, -1);
          requested_data_ids(p) = id;
        }
      } else if (id <= reg.GetSize()) {
        data_name = reg(id).data_note();
      } else {
        id = -1;
      }
    } else {
      if (reg.get_loc_type(p) != static_cast<unsigned int>(location_type)) continue;
      id = p;
      data_name = reg(p).data_note();
    }
    if (id < 1) {
      zkout << "\nSorry, data for the specified request " << data_name.GetString()
            << " not available. The request is ignored\n";
      continue;
    }
    ZKDataAttr* item = reg.data_attr(id);
    if (item == nullptr) continue;
    ZKOutputBuildMemo* memo = ZKOutputBuildMemo::current();
    if (memo != nullptr && memo->failed(item)) continue;
    if (item->create_data_attr_database() == 0) {
      if (memo != nullptr) memo->note_failed(item);
      continue;
    }
    if (listed == 0 && item->global_number_of_items() <= 0) continue;
    const KeptPosition kept(item);
    ZKOutputDataIterator& walk = table.walk(static_cast<unsigned int>(location_type), p == count);
    if (walk.select_data_type(id, 0) == 0) {
      zkout << "\nSorry, data for the specified request " << data_name.GetString()
            << " not available at the specified location. The request is ignored\n";
      continue;
    }
    AO_UM<CString, CString&> labels;
    int label_width = 0, units_width = 0;
    write_output_data_header(data_name, item, p, name, labels, label_width, units_width, model_id);
    int from = 1, to = 1, step = 1;
    get_items_from_to_by(listed == 1 ? p : 0, item->global_number_of_items(), from, to, step);
    if (step == 0) step = 1;
    const int columns = std::max(0, (to - from) / step + 1);
    if (item->get_loc_dim() == 0) {
      AB_UM<int, int> none;
      unsigned int depth = 0;
      item->set_location(none, depth);
      write_output_data_record(from, to, step, item, item, labels, label_width, units_width, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
      continue;
    }
    const bool limits = (flags & (ZK_OUT_MINIMUM | ZK_OUT_MAXIMUM)) != 0;
    const bool sums = (flags & (ZK_OUT_SUMMATION | ZK_OUT_AVERAGE)) != 0;
    // The extremes and sums of a summary row: a step writes thousands of plain tables.
    struct Summary {
      AB_UM<int, int> limit_ints, limit_items, counts;
      AB_UM<double, double> limit_reals, sum_values;
      AO_UM<CString, CString&> limit_texts;
      AO_UM<AB_UM<int, int>, AB_UM<int, int>&> limit_locs;
    };
    std::optional<Summary> summary;
    if (limits || sums) summary.emplace();
    if (limits)
      initialize_limit_output_data(columns, summary->limit_ints, summary->limit_reals, summary->limit_texts,
                                   summary->limit_locs, summary->limit_items);
    if (sums) {
      summary->sum_values.SetSizeAndZero(columns, -1);
      summary->counts.SetSizeAndZero(columns, -1);
    }
    // Plain records (one line per location) are gathered and written in blocks.
    std::optional<PlainRecords> plain;
    if (!limits && !sums && !monitor && labels.GetSize() == 0 && label_width == 0 && units_width == 0)
      plain.emplace(zkout, item, from, to, step, (flags & ZK_OUT_CSV) != 0);
    int found = 0;
    for (;;) {
      Op<ZKDataAttr*>& slot = walk.get_next(found, nullptr);
      if (found == 0) break;
      ZKDataAttr* at = slot;
      if (limits)
        find_limit_output_data_record(from, to, step, at, item, summary->limit_ints, summary->limit_reals,
                                      summary->limit_texts, summary->limit_locs, summary->limit_items);
      else if (sums)
        find_sum_output_data_record(from, to, step, at, item, summary->sum_values, summary->counts);
      else if (plain.has_value())
        plain->add(at);
      else
        write_output_data_record(from, to, step, at, item, labels, label_width, units_width, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    if (plain.has_value()) plain->write();
    if ((flags & ZK_OUT_AVERAGE) != 0)
      for (int c = 1; c <= columns; ++c)
        if (summary->counts(c) != 0) summary->sum_values(c) /= summary->counts(c);
    ZKDataAttr* at = walk.data_attribute;
    if (limits && summary->limit_locs.GetSize() > 0)
      write_output_data_record(from, to, step, at, item, labels, label_width, units_width, &summary->limit_ints,
                               &summary->limit_reals, &summary->limit_texts, &summary->limit_locs,
                               &summary->limit_items);
    else if (sums)
      write_output_sum_data_record(from, to, step, at, item, labels, label_width, units_width, summary->sum_values);
  }
}

void ZKOutputRequest::write_output_data_header(const char* data_name, ZKDataAttr* attr, int position,
                                               const char* request_name, AO_UM<CString, CString&>& labels,
                                               int& label_width, int& units_width, int model_id) {
  ZKFEModel* model = current_model();
  // The heading goes to the stream in one piece, as a record does.
  RecordText out(zkout, (flags & (ZK_OUT_MONITOR_1 | ZK_OUT_MONITOR_2)) == 0 || record_flag == 0);
  const char* const r = request_name != nullptr ? request_name : "";
  const int k = attr->get_loc_dim();
  const int n = attr->global_number_of_items();
  const int s = model != nullptr ? model->current_step_id : 0;
  const int u = model != nullptr ? step_user_id(model) : 0;
  const int i = model != nullptr ? model->current_iteration : 0;
  double t = model != nullptr ? model->current_time : 0.0;
  if ((flags & ZK_OUT_PLOT) != 0) {
    t = -t;
    if (t >= -1e-10) t = -1e-10;
  }
  labels.RemoveAll();
  label_width = units_width = 0;
  if ((flags & (ZK_OUT_MONITOR_1 | ZK_OUT_MONITOR_2)) != 0) {
    if (model == nullptr) return;
    int set = 0;
    ZKOutputMonitor* monitor = monitor_of(model, flags, set);
    if (last_monitor_set_id == set && s == last_step_id && i == last_iteration_id && std::fabs(t - last_t) <= 1e-10 &&
        std::strcmp(r, last_set_name.GetString()) == 0 && monitor->get_number_of_data(0) > 0)
      return;
    if (record_flag == 0) out << "\n" << r << "  Step: " << pad_int(u, 5).GetString() << "  Iteration: "
                              << pad_int(i, 5).GetString() << "  Time: " << fmt("%10g ", t).GetString();
    last_step_id = s;
    last_iteration_id = i;
    if (std::strcmp(last_set_name.GetString(), r) != 0) keep_text(last_set_name, r);
    last_monitor_set_id = set;
    last_t = t;
    monitor->store_data_header_info(last_set_name, set, t, model_id, &monitor_name_place);
    return;
  }
  const CString R = r;
  const bool csv = (flags & ZK_OUT_CSV) != 0;
  const char* S = "";
  if ((flags & ZK_OUT_MAXIMUM) != 0)
    S = csv ? " - MAXIMUM ; " : " - MAXIMUM";
  else if ((flags & ZK_OUT_MINIMUM) != 0)
    S = csv ? " - MINIMUM ; " : " - MINIMUM";
  else if ((flags & ZK_OUT_SUMMATION) != 0)
    S = csv ? " - SUMMATION ; " : " - SUMMATION";
  else if ((flags & ZK_OUT_AVERAGE) != 0)
    S = csv ? " - AVERAGE ; " : " - AVERAGE";
  const CString D = data_name != nullptr ? data_name : "";
  const CString description = attr->global_description();
  if (csv)
    out << "\n\n\nOutput data for request ; " << D.GetString() << " ;" << S;
  else
    out << "\n\n\nOutput data for request: " << D.GetString() << S;
  const std::string dashes(95, '-');
  const int lw = extend_int_output_width != 0 ? 10 : 5;
  if (k == 0 && n <= 1) {
    if (csv)
      out << "  Step ; " << s << " ;" << "  Iteration ; " << i << " ;" << "  Time ; " << default_real(t).GetString()
          << " ;" << " " << description.GetString() << " ;";
    else
      out << "  Step: " << s << "  Iteration: " << i << "  Time: " << default_real(t).GetString() << " "
          << description.GetString() << " : ";
  } else {
    if (csv)
      out << "\n" << description.GetString() << " ;" << "\n" << R.GetString() << " ;  Step ; " << u
          << " ;  Iteration ; " << i << " ; at Time ; " << default_real(t).GetString() << " ;" << "\n" << dashes
          << " ; " << "\n";
    else
      out << "\nDescription: " << description.GetString() << "\n" << R.GetString() << "  Step: " << u
          << "  Iteration: " << i << " at Time: " << default_real(t).GetString() << "\n" << dashes << "\n";
    for (int j = 1; j <= k; ++j) {
      out.padded(first(attr->get_loc_label(j), lw).GetString(), lw) << " ";
      if (csv) out << "; ";
    }
  }
  int from = 1, to = 1, step = 1;
  get_items_from_to_by(listed == 1 ? position : 0, n, from, to, step);
  if (step == 0) step = 1;
  // The wide test.
  long width = static_cast<long>(k) * (extend_int_output_width != 0 ? 11 : 6);
  for (int item = from; step > 0 ? item <= to : item >= to; item += step) {
    const int type = resolved_type(attr, item);
    if (type == 1 || type == 2)
      width += attr->global_item_label(item).GetLength();
    else if (type == 3 || type == 4)
      width += (n > 10 && extend_int_output_width == 0) ? 5 : 10;
    else if (type == 5)
      width += extend_real_output_width != 0 ? 15 : 10;
    else if (type == 7)
      width += 10;
  }
  const bool wide = width > max_output_record_length;
  Layout layout;
  layout.n = n;
  layout.wide = wide;
  const char* after = csv ? " ; " : " ";
  auto emit_cells = [&](bool units) {
    for (int item = from; step > 0 ? item <= to : item >= to; item += step) {
      const int type = resolved_type(attr, item);
      const CString raw_label = attr->global_item_label(item);
      const CString text = units ? attr->global_item_units(item) : trim_right(raw_label);
      // The text cut to its first characters where the cell is padded, without a copy;
      // a cell of a narrow heading is written straight into it.
      int w = 0, precision = 0;  // other types have no cell
      if (type == 1 || type == 2) {
        w = precision = raw_label.GetLength();
      } else if (type == 3 || type == 4) {
        w = precision = layout.int_width();
      } else if (type == 5) {
        w = layout.real_width();
        precision = units ? 10 : w;
      } else if (type == 7) {
        w = precision = 10;
      }
      if (wide) {
        CString entry = trim_left(pad(text.GetString(), w, precision));
        labels.AddF(entry);
      } else {
        out.padded(text.GetString(), w, precision) << after;
      }
    }
  };
  emit_cells(false);
  if (k > 0 || n > 1) {
    if (!wide) out << "\n";
    if (k > 0 && !wide) {
      out.padded("Units", lw) << " ";
      if (csv) out << "; ";
      for (int j = 2; j <= k; ++j) {
        out.padded("", lw) << " ";
        if (csv) out << " ;";
      }
    }
  }
  emit_cells(true);
  if (wide) {
    const int c = labels.GetSize() / 2;
    for (int j = 1; j <= c; ++j) label_width = std::max(label_width, labels(j).GetLength());
    for (int j = c + 1; j <= labels.GetSize(); ++j) units_width = std::max(units_width, labels(j).GetLength());
  }
  if (k > 0 || n > 1) {
    if (wide)
      out << fmt("%*s [%*s]: Value", label_width, first("Label", label_width).GetString(), units_width,
                 first("Units", units_width).GetString())
                 .GetString();
    out << "\n";
  }
}

void ZKOutputRequest::write_output_data_record(int from, int to, int step, ZKDataAttr* location_attr,
                                               ZKDataAttr* item_attr, AO_UM<CString, CString&>& labels,
                                               int& label_width, int& units_width, AB_UM<int, int>* limit_ints,
                                               AB_UM<double, double>* limit_reals, AO_UM<CString, CString&>* limit_texts,
                                               AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* limit_locs,
                                               AB_UM<int, int>* limit_items) {
  ZKFEModel* model = current_model();
  const bool monitor = (flags & (ZK_OUT_MONITOR_1 | ZK_OUT_MONITOR_2)) != 0;
  const bool prints = !(monitor && record_flag == 1);
  RecordText out(zkout, prints);
  const bool csv = (flags & ZK_OUT_CSV) != 0;
  const int k = location_attr->get_loc_dim();
  const int n = item_attr->global_number_of_items();
  const int lw = extend_int_output_width != 0 ? 10 : 5;
  const bool wide = label_width > 0 || units_width > 0 || labels.GetSize() > 0;
  const bool with_limits = limit_locs != nullptr;
  ZKDataAttrLocation* location = location_attr->get_loc_type() >= 1 &&
                                         location_attr->get_loc_type() <= ZKDataAttr::data_attr_locations.GetSize()
                                     ? static_cast<ZKDataAttrLocation*>(
                                           ZKDataAttr::data_attr_locations(location_attr->get_loc_type()))
                                     : nullptr;
  int set = 0;
  ZKOutputMonitor* mon = monitor && model != nullptr ? monitor_of(model, flags, set) : nullptr;
  if (!monitor) {
    for (int j = 1; j <= k; ++j) {
      if (with_limits) {
        out.padded("...", lw) << " ";
      } else {
        const int ref = location != nullptr ? location->get_ref_id(location_attr->location_id, j) : 0;
        out.padded_int(ref, lw) << " ";
      }
      if (csv) out << "; ";
    }
  }
  const int columns = labels.GetSize() / 2;
  int c = 0;
  for (int item = from; (step > 0 ? item <= to : item >= to) && item <= n; item += step) {
    ++c;
    const int type = resolved_type(item_attr, item);
    // The label sets the width of a text cell and goes with a monitor's value; it is read
    // as the item keeps it, with no text of its own: a step writes many such cells.
    const bool text_cell = type == 1 || type == 2;
    const CString& label = item_attr->global_item_label_text(item);
    void* value = nullptr;
    int int_value = 0;
    double real_value = 0.0;
    const CString* limit_text = nullptr;
    if (with_limits) {
      if (c > limit_locs->GetSize() || (*limit_locs)(c).GetSize() < k) return;  // the row stops here
      unsigned int depth = 0;
      location_attr->set_location((*limit_locs)(c), depth);
      if (type == 3 || type == 4) {
        int_value = (*limit_ints)(c);
        value = &int_value;
      } else if (type == 5) {
        real_value = (*limit_reals)(c);
        value = &real_value;
      } else if (text_cell) {
        limit_text = &(*limit_texts)(c);
      }
    } else {
      value = location_attr->global_item_ptr(item);
    }
    // The cell: a text cell or a wide record's integer cell is made; a real cell is
    // written into the record from the thread's memo of cells, as is an integer cell of
    // a narrow record.
    std::optional<CString> cell;
    const CString* real = nullptr;
    const char* int_missing = nullptr;
    int int_width = 0;
    int64_t int_cell = 0;  // either integer type, as its digits are written
    double stored = 0.0;
    int real_width = 0;  // a real value: its cell is written into the record
    if (text_cell) {
      const int f = label.GetLength();
      CString text;
      bool present = limit_text != nullptr;
      if (limit_text != nullptr)
        text = *limit_text;
      else if (value != nullptr) {
        text = type == 1 ? CString(static_cast<const char*>(value)) : *static_cast<const CString*>(value);
        present = true;
      }
      if (!present) text = "---";
      if (prints) cell.emplace(k == 0 ? pad(text.GetString(), f) : pad(text.GetString(), f, f));
      stored = present ? ZKOutputMonitor::string_to_real(text) : ZKOutputMonitor::string_to_real(nullptr);
    } else if (type == 3 || type == 4) {
      // A recorded monitor row only stores the values: its cells are never formatted.
      const bool narrow = n > 10 && !wide && extend_int_output_width == 0;
      int_width = narrow ? 5 : 10;
      if (value == nullptr) {
        int_missing = narrow ? "  ---" : "       ---";
      } else {
        int_cell = type == 3 ? int64_t{*static_cast<const int32_t*>(value)}
                             : int64_t{*static_cast<const uint32_t*>(value)};
        stored = static_cast<double>(int_cell);
      }
      if (prints && wide) cell.emplace(int_missing != nullptr ? CString(int_missing) : pad_int(int_cell, int_width));
    } else if (type == 5) {
      const int w = extend_real_output_width != 0 ? 15 : 10;
      if (value == nullptr) {
        if (prints) real = &missing_real_cell(w);
      } else {
        stored = *static_cast<const double*>(value);
        real_width = w;
      }
    }
    if (mon != nullptr)
      mon->store_data_value(stored, label.GetString(), item_attr->global_item_units_text(item).GetString());
    if (!prints) continue;
    if (!wide) {
      if (real != nullptr)
        out << *real;
      else if (real_width != 0)
        out.real(stored, real_width);
      else if (int_missing != nullptr)
        out << int_missing;
      else if (int_width != 0)
        out.padded_int(int_cell, int_width);
      else if (cell.has_value())
        out << *cell;
      out << " ";
      if (csv) out << "; ";
      continue;
    }
    if (c > 1) out << "\n" << std::string(static_cast<size_t>(k) * (extend_int_output_width != 0 ? 11 : 6), ' ');
    static const CString none;
    const CString& l = c <= labels.GetSize() ? labels(c) : none;
    const CString& un = columns + c <= labels.GetSize() ? labels(columns + c) : none;
    out.padded(l.GetString(), label_width) << " [";
    out.padded(un.GetString(), units_width) << "]: ";
    // The cell without its leading blanks: a real's is its text.
    if (real != nullptr)
      out << trim_left(*real).GetString();
    else if (real_width != 0)
      out.trimmed_real(stored, real_width);
    else if (cell.has_value())
      out << trim_left(*cell).GetString();
    if (csv) out << "; ";
  }
  if (with_limits && !monitor) {
    out << "at ([location]-item): ";
    for (int col = 1; col <= limit_locs->GetSize(); ++col) {
      out << " ([";
      AB_UM<int, int>& at = (*limit_locs)(col);
      for (int j = 1; j <= at.GetSize(); ++j) {
        if (j > 1) out << ",";
        out << (location != nullptr ? location->get_ref_id(at, j) : at(j));
      }
      out << "]-" << (*limit_items)(col) << ")";
    }
  }
  if (!monitor) out << "\n";
}

void ZKOutputRequest::write_output_sum_data_record(int from, int to, int step, ZKDataAttr* location_attr,
                                                   ZKDataAttr* item_attr, AO_UM<CString, CString&>& labels,
                                                   int& label_width, int& units_width, AB_UM<double, double>& sums) {
  ZKFEModel* model = current_model();
  RecordText out(zkout);
  const bool monitor = (flags & (ZK_OUT_MONITOR_1 | ZK_OUT_MONITOR_2)) != 0;
  const bool prints = !(monitor && record_flag == 1);
  const bool csv = (flags & ZK_OUT_CSV) != 0;
  const int k = location_attr->get_loc_dim();
  const int lw = extend_int_output_width != 0 ? 10 : 5;
  const bool wide = label_width > 0 || units_width > 0 || labels.GetSize() > 0;
  const int w = extend_real_output_width != 0 ? 15 : 10;
  int set = 0;
  ZKOutputMonitor* mon = monitor && model != nullptr ? monitor_of(model, flags, set) : nullptr;
  if (!monitor)
    for (int j = 1; j <= k; ++j) {
      out.padded("...", lw) << " ";
      if (csv) out << "; ";
    }
  const int columns = labels.GetSize() / 2;
  int c = 0;
  for (int item = from; (step > 0 ? item <= to : item >= to) && c < sums.GetSize(); item += step) {
    ++c;
    const double v = sums(c);
    if (mon != nullptr)
      mon->store_data_value(v, item_attr->global_item_label_text(item).GetString(),
                            item_attr->global_item_units_text(item).GetString());
    if (!prints) continue;
    const CString cell = sum_cell(v, w);
    if (!wide) {
      out << cell.GetString() << " ";
      if (csv) out << "; ";
      continue;
    }
    if (c > 1) out << "\n" << std::string(static_cast<size_t>(k) * (extend_int_output_width != 0 ? 11 : 6), ' ');
    const CString l = c <= labels.GetSize() ? labels(c) : CString();
    const CString un = columns + c <= labels.GetSize() ? labels(columns + c) : CString();
    out << (pad(l.GetString(), label_width) + " [" + pad(un.GetString(), units_width) + "]: ").GetString()
        << trim_left(cell).GetString();
    if (csv) out << "; ";
  }
  if (!monitor) out << "\n";
}

void ZKOutputRequest::initialize_limit_output_data(int columns, AB_UM<int, int>& limit_ints,
                                                   AB_UM<double, double>& limit_reals,
                                                   AO_UM<CString, CString&>& limit_texts,
                                                   AO_UM<AB_UM<int, int>, AB_UM<int, int>&>& limit_locs,
                                                   AB_UM<int, int>& limit_items) {
  const bool minimum = (flags & ZK_OUT_MINIMUM) != 0;
  limit_ints.SetSize(columns, -1);
  limit_reals.SetSize(columns, -1);
  limit_texts.SetSize(columns, -1);
  limit_locs.SetSize(columns, -1);
  limit_items.SetSizeAndZero(columns, -1);
  for (int c = 1; c <= columns; ++c) {
    limit_ints(c) = minimum ? 2147483647 : -2147483647;
    limit_reals(c) = minimum ? 1e20 : -1e20;
    limit_texts(c) = "";
    limit_locs(c).RemoveAll();
  }
}

void ZKOutputRequest::find_limit_output_data_record(int from, int to, int step, ZKDataAttr* location_attr,
                                                    ZKDataAttr* item_attr, AB_UM<int, int>& limit_ints,
                                                    AB_UM<double, double>& limit_reals,
                                                    AO_UM<CString, CString&>& limit_texts,
                                                    AO_UM<AB_UM<int, int>, AB_UM<int, int>&>& limit_locs,
                                                    AB_UM<int, int>& limit_items) {
  const bool minimum = (flags & ZK_OUT_MINIMUM) != 0;
  int c = 0;
  for (int item = from; (step > 0 ? item <= to : item >= to) && c < limit_items.GetSize(); item += step) {
    ++c;
    void* value = location_attr->global_item_ptr(item);
    if (value == nullptr) continue;
    const int type = resolved_type(item_attr, item);
    bool better = false;
    if (type == 1 || type == 2) {
      const CString text = type == 1 ? CString(static_cast<const char*>(value)) : *static_cast<const CString*>(value);
      const int cmp = std::strcmp(text.GetString(), limit_texts(c).GetString());
      better = limit_texts(c).IsEmpty() || (minimum ? cmp < 0 : cmp > 0);
      if (better) limit_texts(c) = text;
    } else if (type == 3) {
      const int v = *static_cast<const int32_t*>(value);
      better = minimum ? v < limit_ints(c) : v > limit_ints(c);
      if (better) limit_ints(c) = v;
    } else if (type == 4) {
      // Unsigned values keep their bits in the integer extreme; the first value found
      // starts the comparison, since no signed start value bounds every unsigned one.
      const uint32_t v = *static_cast<const uint32_t*>(value);
      const uint32_t held = static_cast<uint32_t>(limit_ints(c));
      better = limit_items(c) == 0 || (minimum ? v < held : v > held);
      if (better) limit_ints(c) = static_cast<int>(v);
    } else if (type == 5) {
      const double v = *static_cast<const double*>(value);
      better = minimum ? v < limit_reals(c) : v > limit_reals(c);
      if (better) limit_reals(c) = v;
    }
    if (better) {
      limit_locs(c) = location_attr->location_id;
      limit_items(c) = item;
    }
  }
}

void ZKOutputRequest::find_sum_output_data_record(int from, int to, int step, ZKDataAttr* location_attr,
                                                  ZKDataAttr* item_attr, AB_UM<double, double>& sums,
                                                  AB_UM<int, int>& counts) {
  int c = 0;
  for (int item = from; (step > 0 ? item <= to : item >= to) && c < sums.GetSize(); item += step) {
    ++c;
    void* value = location_attr->global_item_ptr(item);
    if (value == nullptr) continue;
    const int type = resolved_type(item_attr, item);
    if (type == 3)
      sums(c) += *static_cast<const int32_t*>(value);
    else if (type == 4)
      sums(c) += *static_cast<const uint32_t*>(value);
    else if (type == 5)
      sums(c) += *static_cast<const double*>(value);
    else
      continue;
    counts(c) += 1;
  }
}
