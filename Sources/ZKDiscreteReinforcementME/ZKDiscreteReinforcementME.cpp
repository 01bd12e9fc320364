// The reinforcement bar: fields, input, checks and archive record.
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Reads a bar's input clauses, checks its host intervals, stores it in the archive and lists its
// values as numbered output items. read() fills the fields keyword by keyword and hands words it
// does not know to ZKMacroElement::read(). A generation asked for meanwhile is noted and carried
// out at the end, once the copies have been made. check() and reconnect_nodes() can also run from
// within read(). The generated state is shared: check() and the items consult it, and
// generated_elements and generated_nodes must stay intact until delete_contents() has sorted out
// the nodes that other elements use.
ZK_IMPLEMENT_OBJECT(ZKDiscreteReinforcementME, ZKMacroElement, 9)
ZK_IMPLEMENT_OBJECT(ZKDiscretePlaneReinforcementME, ZKDiscreteReinforcementME, 1)

std::recursive_mutex& ZKReinforcementCriticalSection::mutex() {
  // A function-local static is built once, at the first call, even when several threads arrive
  // together. The mutex is recursive, so a thread that holds it during generation can enter
  // another guarded section without blocking itself.
  static std::recursive_mutex section;
  return section;
}

namespace {

constexpr const char* kBarKeywords[] = {
    "EMBEDDED", "IN", "SOLIDS", "SOLID", "FROM", "AT", "SELECTION", "TINY", "NORMAL", "SIZE", "MINIMUM",
    "PROCESS_FLAG", "SKIP_DOFS_MASK", "ALLOW_LDOFS_MASK", "REPEAT", "DX", "DY", "DZ", "RESET_EMBEDDED",
    "RECONNECT_NODES", "SMOOTH", "SMOOTH_MASK", "OFF", "ON", "QUADRATIC", "CUBIC", "PIECEWISE_CUBIC",
    "MAX_SEGMENT_SIZE", "ACCEPT_OUTSIDE_ELEMENT", "ACCEPT_OUTSIDE_1ST_ELEMENT", "ACCEPT_OUTSIDE_ELEMENT_AND_SMOOTH",
    "REJECT_OUTSIDE_ELEMENT", "NEGLIGIBLE_SIZE"};
// The values are the indices that read_keyword returns for kBarKeywords, so both lists must keep
// the same order and length. K_DX, K_DY and K_DZ must also stay consecutive, because read() uses k
// - K_DX as the index 0, 1 or 2 of the shift list.
enum {
  K_EMBEDDED = 0, K_IN, K_SOLIDS, K_SOLID, K_FROM, K_AT, K_SELECTION, K_TINY, K_NORMAL, K_SIZE, K_MINIMUM,
  K_PROCESS_FLAG, K_SKIP_DOFS_MASK, K_ALLOW_LDOFS_MASK, K_REPEAT, K_DX, K_DY, K_DZ, K_RESET_EMBEDDED,
  K_RECONNECT_NODES, K_SMOOTH, K_SMOOTH_MASK, K_OFF, K_ON, K_QUADRATIC, K_CUBIC, K_PIECEWISE_CUBIC,
  K_MAX_SEGMENT_SIZE, K_ACCEPT_OUTSIDE_ELEMENT, K_ACCEPT_OUTSIDE_1ST_ELEMENT, K_ACCEPT_OUTSIDE_ELEMENT_AND_SMOOTH,
  K_REJECT_OUTSIDE_ELEMENT, K_NEGLIGIBLE_SIZE, K_COUNT
};
// Catches an enumerator added or removed alone; it cannot notice two entries that changed places.
static_assert(K_COUNT == 33);

constexpr const char* kProcessKeywords[] = {"USE_REFERENCE_COORDS", "USE_CURRENT_COORDS", "COPY_DEFORMATION",
                                            "COPY_DEFORMATION_ONCE", "COPY_NO_DEFORMATION"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_real() {
  double x = 0.0;
  if ((zkinp >> x).fail()) syntax_error();
  return x;
}

// Appends numbers while the next word reads as one; the word that ends the list stays.
void read_numbers(AB_UM<double, double>& values) {
  for (;;) {
    double x = 0.0;
    if ((zkinp >> x).fail()) {
      // The failed extraction sets failbit, and the keyword after the list could not be read until
      // clear() removes it. At the end of the input the state is kept, so that the end stays
      // visible to the caller.
      if ((zkinp.rdstate() & std::ios::eofbit) == 0) zkinp.clear();
      return;
    }
    values.Add(x);
  }
}

// The optional tolerance of the ACCEPT_OUTSIDE_* keywords.
void read_optional_real(double& value) {
  double x = 0.0;
  if ((zkinp >> x).fail()) {
    // When no number follows, value keeps what it held before, and the stream is made usable again
    // for the next keyword.
    if ((zkinp.rdstate() & std::ios::eofbit) == 0) zkinp.clear();
    return;
  }
  value = x;
}

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Throwing here lets the callers work with a reference and do without null tests.
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

ZKFEModelGenerate& generator_of(ZKFEModel& model) {
  auto* g = dynamic_cast<ZKFEModelGenerate*>(model.get_generator_ptr(0));
  if (g == nullptr) throw_zk(ZKAllocExc, 401);
  return *g;
}

}  // namespace

ZKDiscreteReinforcementME::ZKDiscreteReinforcementME() {
  shape = 7;
  bar_nodes.sorting_asserted = 0;
}

// negligible_size is not inherited: a bar built from another one starts with 0, although
// copy_fields has just copied the value.
ZKDiscreteReinforcementME::ZKDiscreteReinforcementME(const ZKDiscreteReinforcementME& src) : ZKMacroElement(src) {
  copy_fields(src);
  negligible_size = 0.0;
}

ZKDiscreteReinforcementME& ZKDiscreteReinforcementME::operator=(const ZKDiscreteReinforcementME& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  // The target's own negligible_size outlives the assignment. It has to be saved first because
  // copy_fields overwrites it.
  const double kept = negligible_size;
  copy_fields(src);
  negligible_size = kept;
  return *this;
}

// Shared by the copy constructor and the assignment, which differ in what they do with
// negligible_size afterwards. A new field of the bar has to be added here, or copies made by
// REPEAT would lose it.
void ZKDiscreteReinforcementME::copy_fields(const ZKDiscreteReinforcementME& src) {
  approximation = src.approximation;
  smooth_mask = src.smooth_mask;
  minimum_node_distance = src.minimum_node_distance;
  node_counts = src.node_counts;
  bar_nodes = src.bar_nodes;
  load_case_id = src.load_case_id;
  embedding_intervals = src.embedding_intervals;
  embedding_selection = src.embedding_selection;
  tiny = src.tiny;
  max_segment_size = src.max_segment_size;
  processing_flags = src.processing_flags;
  negligible_size = src.negligible_size;
  generation_requested = src.generation_requested;
  reading = src.reading;
  skip_dofs_mask = src.skip_dofs_mask;
  allow_ldofs_mask = src.allow_ldofs_mask;
  reject_outside_element = src.reject_outside_element;
  outside_tolerance = src.outside_tolerance;
  accept_outside_first_element = src.accept_outside_first_element;
  accept_outside_and_smooth = src.accept_outside_and_smooth;
}

// The storing and the loading branch must name the fields in the same order, since the record
// carries no tags. A field added in a later version is read behind a version test and gets a
// default first, so older records still load.
void ZKDiscreteReinforcementME::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  if (ar.IsStoring()) {
    ar << minimum_node_distance;
    load_case_id.Serialize(ar);
    ar << tiny << processing_flags << static_cast<int32_t>(skip_dofs_mask) << static_cast<int32_t>(allow_ldofs_mask)
       << reject_outside_element << outside_tolerance << accept_outside_first_element << accept_outside_and_smooth
       << approximation;
    smooth_mask.Serialize(ar);
    ar << max_segment_size << negligible_size;
    bar_nodes.Serialize(ar);
    node_counts.Serialize(ar);
    embedding_intervals.Serialize(ar);
    ar << embedding_selection;
    return;
  }
  // Version of the class record being loaded; the tests below compare it with the version in which
  // a field appeared.
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  minimum_node_distance = 0.0;
  if (v >= 2) ar >> minimum_node_distance;
  load_case_id.Serialize(ar);
  ar >> tiny;
  // Records before version 4 get the value 1, which means current coordinates and no copying of
  // deformation.
  processing_flags = 1;
  if (v >= 4) ar >> processing_flags;
  int32_t mask = 0;
  skip_dofs_mask = allow_ldofs_mask = 0;
  // The masks are unsigned in memory but stored as int32_t, so they are read through a signed
  // variable and cast back, which restores the same 32 bits.
  if (v >= 7) {
    ar >> mask;
    skip_dofs_mask = static_cast<uint32_t>(mask);
    ar >> mask;
    allow_ldofs_mask = static_cast<uint32_t>(mask);
  }
  // Defaults for records before version 8: points outside an element are rejected, and the
  // tolerance is practically unlimited.
  reject_outside_element = 1, outside_tolerance = 1e20, accept_outside_first_element = 0,
  accept_outside_and_smooth = 0;
  if (v >= 8) ar >> reject_outside_element >> outside_tolerance >> accept_outside_first_element >> accept_outside_and_smooth;
  // Before version 6 a bar was straight between its nodes (1) and was not refined, which a limit
  // of 1e20 expresses.
  approximation = 1;
  max_segment_size = 1e20;
  if (v >= 6) {
    ar >> approximation;
    smooth_mask.Serialize(ar);
    ar >> max_segment_size;
  } else {
    // An older record has no mask, so words left from an earlier use of the object are cleared.
    for (int i = 1; i <= smooth_mask.GetSize(); ++i) smooth_mask(i) = 0;
  }
  negligible_size = 0.0;
  if (v >= 9) ar >> negligible_size;
  bar_nodes.Serialize(ar);
  node_counts.Serialize(ar);
  embedding_intervals.Serialize(ar);
  embedding_selection.Empty();
  if (v >= 5) ar >> embedding_selection;
}

void ZKDiscreteReinforcementME::read_processing_flag() {
  for (;;) {
    // Takes options until a word does not belong to the table. Bit 1 selects current coordinates;
    // bits 2 and 4 exclude each other, so setting one clears the other. Starting from 1,
    // COPY_DEFORMATION gives 3, a following COPY_DEFORMATION_ONCE gives 5, and COPY_NO_DEFORMATION
    // brings it back to 1.
    switch (zkinp.read_keyword(5, kProcessKeywords)) {
      case 0: processing_flags &= ~1; break;
      case 1: processing_flags |= 1; break;
      case 2: processing_flags = (processing_flags | 2) & ~4; break;
      case 3: processing_flags = (processing_flags | 4) & ~2; break;
      case 4: processing_flags &= ~6; break;
      default: return;
    }
  }
}

// Loops over keywords until neither the table nor ZKMacroElement::read() takes the next word, and
// returns the number of clauses taken. Nothing is rolled back when a syntax error is thrown, so
// the clauses before it have already changed the fields.
int ZKDiscreteReinforcementME::read() {
  ZKFEModel& model = current_model();
  shape = 7;
  generation_requested = 0;
  // While this is 1, generate_elements() does no work and just sets generation_requested. Clauses
  // that come after the request therefore still count for the generation.
  reading = 1;
  int copies = 0;
  AB_UM<double, double> shifts[3];
  int clauses = 0;
  for (bool done = false; !done;) {
    int k = zkinp.read_keyword(K_COUNT, kBarKeywords);
    if (k < 0) {
      // A result of 0 means that the base reader took nothing either, which ends the bar's input.
      if (ZKMacroElement::read() == 0) break;
      ++clauses;
      continue;
    }
    ++clauses;
    switch (k) {
      case K_FROM:
      case K_AT: {
        const int next = zkinp.read_keyword(K_COUNT, kBarKeywords);
        if (next == K_SELECTION) {
          CString text;
          if (zkinp.read_quotation(text) < 0) syntax_error();
          embedding_selection = text;
          break;
        }
        // An id interval of element groups, one interval set per clause.
        ZKSmartIdIntervalHeap<int> clause;
        // A clause holds one interval. clause_interval() and the three output items per clause
        // rely on that by looking at entry 1.
        clause.SetSize(1, -1);
        ZKSmartIdInterval<int>& interval = clause(1);
        // Both ids are allocated before either is tested, so that a failure of one can release the
        // other; delete accepts the null pointer.
        auto* from = new (std::nothrow) SId<int, int, ZKElementGroup>();
        auto* to = new (std::nothrow) SId<int, int, ZKElementGroup>();
        if (from == nullptr || to == nullptr) {
          delete from;
          delete to;
          throw_zk(ZKException, 303, "0");
        }
        interval.from = from;
        interval.to = to;
        interval.read();
        // Clauses accumulate: a second FROM adds a further interval set and leaves the first in
        // place. RESET_EMBEDDED empties the list.
        const int n = embedding_intervals.GetSize() + 1;
        embedding_intervals.SetSize(n, -1);
        embedding_intervals(n) = clause;
        break;
      }
      case K_SELECTION:
        // Alone the word is only taken away: what follows is the macro-element reader's, as
        // a word outside the table is.
        if (ZKMacroElement::read() == 0) done = true;
        break;
      case K_TINY: tiny = 1; break;
      case K_NORMAL: tiny = 0; break;
      case K_MINIMUM: minimum_node_distance = read_real(); break;
      case K_PROCESS_FLAG: read_processing_flag(); break;
      case K_SKIP_DOFS_MASK:
      case K_ALLOW_LDOFS_MASK: {
        unsigned mask = 0;
        if ((zkinp >> mask).fail()) syntax_error();
        (k == K_SKIP_DOFS_MASK ? skip_dofs_mask : allow_ldofs_mask) = mask;
        break;
      }
      case K_REPEAT:
        // The copies are made after the loop, so DX, DY and DZ may stand before or after REPEAT.
        if ((zkinp >> copies).fail() || copies < 0) syntax_error();
        break;
      case K_DX:
      case K_DY:
      case K_DZ: read_numbers(shifts[k - K_DX]); break;
      case K_RESET_EMBEDDED: embedding_intervals.RemoveAll(); break;
      case K_RECONNECT_NODES: {
        // Acts at once, unlike generation. The loop below uses the REPEAT count read so far, so
        // REPEAT must come earlier in the input if the following macro-elements are to be
        // reconnected too.
        check();
        reconnect_nodes(&model);
        ZKFEModelGenerate& gen = generator_of(model);
        const int me = std::abs(static_cast<int>(id));
        for (int i = 1; i <= copies && me + i <= gen.macro_elements.GetSize(); ++i) {
          ZKMacroElement* next = gen.macro_elements(me + i);
          // Numbers without a macro-element are passed over, and the loop bound keeps me + i
          // inside the array.
          if (next == nullptr) continue;
          next->check();
          next->reconnect_nodes(&model);
        }
        break;
      }
      case K_SMOOTH_MASK: {
        CString text, part;
        while (zkinp.read_quotation(part) >= 0) text += part;
        if (text.IsEmpty()) break;
        // One character stands for one principal node, so the mask may not be longer than the node
        // list and the nodes must have been read before it. A shorter mask leaves the bits of the
        // remaining nodes as they were or 0 in new words.
        if (text.GetLength() > principal_nodes.GetSize()) syntax_error();
        const int words = text.GetLength() / 32 + 1;
        const int old = smooth_mask.GetSize();
        smooth_mask.SetSize(words, -1);
        for (int i = old + 1; i <= words; ++i) smooth_mask(i) = 0;
        for (int i = 1; i <= text.GetLength(); ++i) {
          const char c = text[i - 1];
          // Node i uses bit i % 32 of word i / 32 + 1, the layout that mask_bit() expects. The
          // text x_x sets bits 1 and 3, so word 1 becomes 2 + 8 = 10. Node 32 falls on bit 0 of
          // word 2, which is why the word count is length / 32 + 1.
          const unsigned bit = 1u << (i % 32);
          unsigned& word = smooth_mask(i / 32 + 1);
          if (c == 'x' || c == 'X' || c == '1')
            word |= bit;
          else if (c == ' ' || c == '0' || c == '_')
            word &= ~bit;
          else
            syntax_error();
        }
        break;
      }
      case K_OFF: approximation = 1; break;
      case K_ON: approximation = 4; break;
      case K_QUADRATIC: approximation = 2; break;
      case K_CUBIC: approximation = 3; break;
      case K_PIECEWISE_CUBIC: approximation = 4; break;
      case K_MAX_SEGMENT_SIZE: max_segment_size = read_real(); break;
      case K_ACCEPT_OUTSIDE_ELEMENT:
      case K_ACCEPT_OUTSIDE_1ST_ELEMENT:
      case K_ACCEPT_OUTSIDE_ELEMENT_AND_SMOOTH:
        // The three variants share the acceptance and differ in one extra flag. Both flags are
        // assigned each time, so the last ACCEPT keyword wins over an earlier one.
        reject_outside_element = 0;
        accept_outside_first_element = k == K_ACCEPT_OUTSIDE_1ST_ELEMENT ? 1 : 0;
        accept_outside_and_smooth = k == K_ACCEPT_OUTSIDE_ELEMENT_AND_SMOOTH ? 1 : 0;
        read_optional_real(outside_tolerance);
        break;
      case K_REJECT_OUTSIDE_ELEMENT: reject_outside_element = 1; break;
      case K_NEGLIGIBLE_SIZE: negligible_size = read_real(); break;
      default: break;  // filler words
    }
  }
  // Must come before the bar's own generation: the copies are assigned from this object, and one
  // that inherited filled bar_nodes would return from generate_elements() without making anything.
  if (copies > 0) make_copies(copies, shifts);
  // The reading flag has to be dropped first, or the call would merely record another request.
  if (generation_requested != 0) {
    generation_requested = 0;
    reading = 0;
    generate_elements(&model);
  }
  generation_requested = 0;
  reading = 0;
  return clauses;
}

// Makes count bars like this one, each with macro nodes of its own, so that moving or deleting one
// copy's nodes does not touch another copy.
void ZKDiscreteReinforcementME::make_copies(int count, const AB_UM<double, double>* shifts) {
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = generator_of(model);
  double sum[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= count; ++i) {
    for (int d = 0; d < 3; ++d) {
      const int n = shifts[d].GetSize();
      // Shifts add up, and the last number of a list is repeated when the list is shorter than
      // count. DX 1 2 with four copies gives the offsets 1, 3, 5 and 7. An empty list leaves that
      // direction unshifted.
      sum[d] += n == 0 ? 0.0 : shifts[d](std::min(i, n));
    }
    const int ref = gen.macro_elements_smart_ids_map.generate_next_ref_id(0, 1);
    ZKMacroElementSmartId sid;
    sid.set_ref_id(ref, -1);
    const int p = std::abs(static_cast<int>(sid));
    // CreateObject() through the runtime class yields the actual class of this bar, so a derived
    // reinforcement is copied as its own type.
    auto* copy = static_cast<ZKDiscreteReinforcementME*>(GetRuntimeClass()->CreateObject());
    *copy = *this;
    copy->negligible_size = 0.0;
    // The id's place can lie past the end of the array, which is grown before the pointer is
    // stored.
    if (p > gen.macro_elements.GetSize()) gen.macro_elements.SetSize(p, -1);
    gen.macro_elements(p) = copy;
    // The assignment above may have brought over the source's identity, so the new id is set after
    // it.
    copy->id = sid;
    for (int k = 1; k <= principal_nodes.GetSize(); ++k) {
      const int q = std::abs(static_cast<int>(principal_nodes(k)));
      const int node_ref = gen.macro_nodes_smart_ids_map.generate_next_ref_id(0, 1);
      ZKMacroNodeSmartId nid;
      nid.set_ref_id(node_ref, -1);
      const int at = std::abs(static_cast<int>(nid));
      // Works on a local copy, so the source node keeps its coordinates and growing macro_nodes
      // below cannot disturb the values.
      ZKMacroNode node(gen.macro_nodes(q));
      // Limited by the node's own number of components, so a plane node receives two shifts.
      for (int d = 1; d <= std::min(node.coords.size(), 3); ++d) node.coords(d) += sum[d - 1];
      node.id = nid;
      if (at > gen.macro_nodes.GetSize()) gen.macro_nodes.SetSize(at, -1);
      gen.macro_nodes(at) = node;
      gen.macro_nodes(at).id.data_available();
      copy->principal_nodes(k) = gen.macro_nodes(at).id;
    }
    copy->generation_requested = 0;
    // The assignment copied reading = 1 from this bar. Without the reset the copy would postpone
    // its generation, and nothing would take it up again.
    copy->reading = 0;
    if (generation_requested != 0) copy->generate_elements(&model);
  }
}

namespace {

// An id of an element group that is there (a group not yet or no longer defined has no place).
bool names_group(ZKFEModel& model, const ZKSmartIdBase<int, int>& id) {
  // Two conditions are needed: the place must lie inside the array, and the entry there must carry
  // a group id of at least 1, since a place can exist without a defined group.
  const int p = static_cast<int>(id);
  return p >= 1 && p <= model.element_groups.GetSize() && static_cast<int>(model.element_groups(p).group_id) >= 1;
}

}  // namespace

// A host group that no longer resolves does not matter to a bar that was generated, as
// long as every element it made is still there.
bool ZKDiscreteReinforcementME::generated_elements_stand(ZKFEModel& model) const {
  // Without bar nodes the bar has not been generated, so a host group that does not resolve is a
  // real input error.
  if (bar_nodes.GetSize() == 0) return false;
  const int g = std::abs(static_cast<int>(group_id));
  for (int i = 1; i <= generated_elements.GetSize(); ++i) {
    const int e = std::abs(static_cast<int>(generated_elements(i)));
    // The element numbers refer to the bar's own group. One number outside the present array is
    // enough to say that the generated bar is no longer complete.
    if (g < 1 || g > model.element_groups.GetSize() || e < 1 || e > model.element_groups(g).elements.GetSize())
      return false;
  }
  return true;
}

void ZKDiscreteReinforcementME::check() {
  ZKMacroElement::check();
  ZKFEModel& model = current_model();
  ZKFEModelGenerate& gen = generator_of(model);
  for (int i = 1; i <= embedding_intervals.GetSize(); ++i) {
    const ZKSmartIdIntervalHeap<int>& clause = embedding_intervals(i);
    for (int k = 1; k <= clause.GetSize(); ++k) {
      const ZKSmartIdInterval<int>& interval = clause(k);
      const ZKSmartIdBase<int, int>* first = interval.from;
      const ZKSmartIdBase<int, int>* last = interval.to;
      // Names the first item that fails. The tests run in this order because names_group()
      // dereferences the bounds and so needs both null tests behind it.
      const char* item = nullptr;
      if (first == nullptr)
        item = "interval_from";
      else if (last == nullptr)
        item = "interval_to";
      else if (interval.by < 1)
        item = "interval_by";
      else if (!names_group(model, *first) && !generated_elements_stand(model))
        item = "interval_from";
      else if (!names_group(model, *last) && !generated_elements_stand(model))
        item = "interval_to";
      if (item != nullptr) throw_zk(ZKStructuresGenerateExc, 302, label(&gen).GetString(), item);
    }
  }
}

// Null stands for a clause number out of range, an empty clause or a missing bound, so item_ptr()
// can use both bounds without testing them again.
const ZKSmartIdInterval<int>* ZKDiscreteReinforcementME::clause_interval(int clause) const {
  if (clause < 1 || clause > embedding_intervals.GetSize() || embedding_intervals(clause).GetSize() < 1) return nullptr;
  const ZKSmartIdInterval<int>& interval = embedding_intervals(clause)(1);
  const ZKSmartIdBase<int, int>* from = interval.from;
  const ZKSmartIdBase<int, int>* to = interval.to;
  return from != nullptr && to != nullptr ? &interval : nullptr;
}

std::vector<int> ZKDiscreteReinforcementME::interval_host_groups(int groups) const {
  std::vector<int> hosts;
  // The walk moves the intervals' cursors: it runs on a copy.
  ZKArraySmartIdIntervalHeap<int> walk(embedding_intervals);
  // Puts the cursors of the copy at the start, whatever position they had in the stored intervals.
  walk.reset();
  AB_UM<int, int> ids;
  while (walk.get_next(ids) != 0) {
    const int g = ids.GetSize() >= 1 ? ids(1) : 0;
    if (g > groups) break;
    if (g > 0) hosts.push_back(g);
  }
  return hosts;
}

void ZKDiscreteReinforcementME::note_load_case_of_ties(ZKElementGroup& group, const SId<int, int, ZKLoadCase>& lid) {
  auto* note = new (std::nothrow) SId<int, int, ZKLoadCase>;
  if (note == nullptr) throw_zk(ZKAllocExc, 401);
  *note = lid;
  // An entry that already has this key is replaced; otherwise the list grows by one and the new
  // last entry is marked with the key, so that the next search finds it.
  const int at = group.data_list.FindNoteF(ZK_ASSOCIATED_LC_ID, 0, 0, 0, 0);
  if (at > 0) {
    group.data_list(at) = note;
  } else {
    group.data_list.SetSize(group.data_list.GetSize() + 1, -1);
    group.data_list(group.data_list.GetSize()) = note;
    group.data_list(group.data_list.GetSize()).data_note(ZK_ASSOCIATED_LC_ID);
  }
}

void ZKDiscreteReinforcementME::copy_process_flag_to_load_case(ZKLoadCase& load_case) const {
  // Overwrites the whole flag word of the supports present in the load case. It has to run again
  // whenever ties are added later, as happens for the mid nodes.
  for (int i = 1; i <= load_case.supports.GetSize(); ++i)
    if (ZKSupport* s = load_case.supports(i)) s->flags = processing_flags;
}

double ZKDiscreteReinforcementME::get_abs_err(ZKFEModel* model) const {
  // The user's size can widen the model's own limit but cannot lower it: with a model limit of
  // 0.001, a negligible_size of 0 still gives 0.001.
  return std::max(negligible_size, model->get_negligible_absolute_size_error(0.0));
}

void ZKDiscreteReinforcementME::calculate_limit_segment_ids(int i, int& first, int& last) const {
  // Finds the places in bar_nodes of principal nodes i and i + 1, the two ends of segment i.
  // node_counts(k) counts the bar nodes after principal node k - 1 up to and including node k.
  // With counts 1, 3, 1 segment 1 spans places 1 to 4 and segment 2 places 4 to 5.
  const int n = node_counts.GetSize();
  first = 0;
  for (int k = 1; k <= std::min(i, n); ++k) first += node_counts(k);
  last = i < n ? first + node_counts(i + 1) : first;
}

namespace {

// A principal node may be a node that another bar or macro-element made: it is listed
// among this bar's nodes but is not this bar's to remove while other elements use it.
void keep_nodes_of_other_elements(ZKMacroElement& bar, ZKFEModel& model) {
  const int nodes = model.nodes.GetSize();
  if (nodes == 0 || bar.generated_nodes.GetSize() == 0) return;
  const int own_group = std::abs(static_cast<int>(bar.group_id));
  // Marks this bar's own elements by number. The vector is empty when the bar's group does not
  // exist, and then no element counts as its own.
  std::vector<char> own(own_group >= 1 && own_group <= model.element_groups.GetSize()
                            ? model.element_groups(own_group).elements.GetSize() + 1
                            : 0,
                        0);
  for (int i = 1; i <= bar.generated_elements.GetSize(); ++i) {
    const int e = std::abs(static_cast<int>(bar.generated_elements(i)));
    if (e >= 1 && e < static_cast<int>(own.size())) own[e] = 1;
  }
  std::vector<char> used(nodes + 1, 0);
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model.element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      // The bar's elements are about to go, so their use of a node must not protect it. Other
      // elements of the same group do protect it.
      if (g == own_group && e < static_cast<int>(own.size()) && own[e] != 0) continue;
      const ZKElement& element = group.elements(e);
      for (int j = 1; j <= element.incidences.GetSize(); ++j) {
        const int k = static_cast<int>(element.incidences(j));
        if (k >= 1 && k <= nodes) used[k] = 1;
      }
    }
  }
  // Runs backwards because a removal moves the later entries down, which would make a forward loop
  // skip one. RemoveAtC counts from 0, hence i - 1.
  for (int i = bar.generated_nodes.GetSize(); i >= 1; --i) {
    const int k = static_cast<int>(bar.generated_nodes(i));
    if (k >= 1 && k <= nodes && used[k] != 0) bar.generated_nodes.RemoveAtC(i - 1, 1);
  }
}

}  // namespace

void ZKDiscreteReinforcementME::delete_contents() {
  {
    // The lock covers just the emptying of bar_nodes, which generation also fills while holding
    // the same mutex.
    ZKReinforcementCriticalSection section;
    bar_nodes.SetSize(0, -1);
  }
  ZKFEModel& model = current_model();
  // The number is kept before the id is detached, because it is still needed to remove the load
  // case.
  const int lc = static_cast<int>(load_case_id);
  load_case_id.attach_id(0);
  if (lc > 0 && lc <= model.load_cases.GetSize()) model.load_cases.RemoveAtC(lc - 1, 1);
  embedding_intervals.RemoveAll();
  tiny = 0;
  minimum_node_distance = 0.0;
  node_counts.RemoveAll();
  node_flags.RemoveAll();
  // Must precede the base call, which works on the lists of generated nodes and elements; shared
  // nodes have to be off the list by then.
  keep_nodes_of_other_elements(*this, model);
  ZKMacroElement::delete_contents();
}


// ---- output items ----

namespace {

// Items after the base's four: TINY, EmbedSelect, three per FROM/AT clause, then these.
constexpr const char* kTailItems[] = {"Load",   "NdMin",      "NdMax",  "ElMin",     "ElMax",
                                      "Appro",  "MaxSegSize", "InElem", "InElemErr", "PNMap"};
constexpr int kTailTypes[] = {3, 3, 3, 3, 3, 3, 5, 3, 5, 4};
constexpr int kTailCount = 10;

// Ids are user ids while the model reports them, else internal numbers.
int shown(int internal, int user) {
  // Without a current model the internal number is shown.
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->identifier_mode == 1 ? user : internal;
}

}  // namespace

int ZKDiscreteReinforcementME::number_of_items() const {
  // The 12 are TINY, EmbedSelect and the ten tail items. item_label(), item_type() and item_ptr()
  // split the item number in the same way and must change together with this sum.
  return ZKMacroElement::number_of_items() + 3 * embedding_intervals.GetSize() + 12;
}

CString ZKDiscreteReinforcementME::item_label(int item) const {
  const int base = ZKMacroElement::number_of_items();
  if (item <= base) return ZKMacroElement::item_label(item);
  const int k = item - base, clauses = embedding_intervals.GetSize();
  if (k == 1) return CString("TINY");
  if (k == 2) return CString("EmbedSelect");
  // With two clauses k runs from 3 to 8 here. For k = 7, (7 - 3) % 3 = 1 picks GrT and (7 - 3) / 3
  // + 1 = 2 the clause, giving GrT2; the tail then starts at k = 9.
  if (k >= 3 && k < 3 + 3 * clauses) {
    static const char* const names[] = {"GrF", "GrT", "GrB"};
    CString text(names[(k - 3) % 3]);
    text += zkint_to_zkstring((k - 3) / 3 + 1, 0);
    return text;
  }
  const int tail = k - 3 - 3 * clauses;
  if (tail >= 0 && tail < kTailCount) return CString(kTailItems[tail]);
  return CString("Unknown");
}

int ZKDiscreteReinforcementME::item_type(int item) const {
  const int base = ZKMacroElement::number_of_items();
  if (item <= base) return ZKMacroElement::item_type(item);
  const int k = item - base, clauses = embedding_intervals.GetSize();
  // The codes match the pointers of item_ptr(): 3 goes with an integer, 5 with a double, 2 with a
  // CString and 4 with the unsigned mask words.
  if (k == 1) return 3;
  if (k == 2) return 2;
  if (k >= 3 && k < 3 + 3 * clauses) return 3;
  const int tail = k - 3 - 3 * clauses;
  return tail >= 0 && tail < kTailCount ? kTailTypes[tail] : 0;
}

// Returns either the address of a field or of item_value. The latter is one buffer for all
// computed items, so its content has to be used before the next call overwrites it.
void* ZKDiscreteReinforcementME::item_ptr(int item) const {
  const int base = ZKMacroElement::number_of_items();
  if (item <= base) return ZKMacroElement::item_ptr(item);
  const int k = item - base, clauses = embedding_intervals.GetSize();
  if (k == 1) return const_cast<int32_t*>(&tiny);
  if (k == 2) return const_cast<CString*>(&embedding_selection);
  if (k >= 3 && k < 3 + 3 * clauses) {
    const ZKSmartIdInterval<int>* interval = clause_interval((k - 3) / 3 + 1);
    if (interval == nullptr) return nullptr;
    const int which = (k - 3) % 3;
    if (which == 2) return const_cast<int*>(&interval->by);
    const ZKSmartIdBase<int, int>* bound = which == 0 ? interval->from : interval->to;
    const int p = static_cast<int>(*bound);
    item_value = shown(p, bound->get_ref_id());
    return &item_value;
  }
  const int tail = k - 3 - 3 * clauses;
  auto node_item = [&](int position) -> void* {
    // A bar that is not generated has neither first nor last node, and null says so.
    if (bar_nodes.GetSize() == 0) return nullptr;
    const SId<int, int, ZKNode>& id = bar_nodes(position).node_id;
    item_value = shown(static_cast<int>(id), id.get_ref_id());
    return &item_value;
  };
  auto element_item = [&](int position) -> void* {
    if (generated_elements.GetSize() == 0) return nullptr;
    const SId<int, int, ZKElement>& id = generated_elements(position);
    item_value = shown(std::abs(static_cast<int>(id)), id.get_ref_id());
    return &item_value;
  };
  switch (tail) {
    case 0: {
      const int lc = static_cast<int>(load_case_id);
      // An unset load case shows 0 in both id modes, so no user id is asked for then.
      item_value = shown(lc, lc >= 1 ? load_case_id.get_ref_id() : 0);
      return &item_value;
    }
    case 1: return node_item(1);
    case 2: return node_item(bar_nodes.GetSize());
    case 3: return element_item(1);
    case 4: return element_item(generated_elements.GetSize());
    case 5: return const_cast<int32_t*>(&approximation);
    case 6: return const_cast<double*>(&max_segment_size);
    case 7: return const_cast<int32_t*>(&reject_outside_element);
    case 8: return const_cast<double*>(&outside_tolerance);
    // Points to the first word of the mask; without a mask there is no word to point to.
    case 9: return smooth_mask.GetSize() > 0 ? const_cast<unsigned*>(&smooth_mask(1)) : nullptr;
    default: return nullptr;
  }
}
