// ZKLoadCase::read: the items of LOAD CASE, with the readers of LOAD and SUPPORT.
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKLoad/ZKSimpleNodeLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads a LOAD CASE block by dispatching on keywords until a word fits no item. A keyword index
// outside its table becomes -1, which ends a loop or raises a syntax error. LOAD and SUPPORT
// collect the functions and kinds given so far in a PendingSettings, copy them to new items and,
// where one is still reachable, to the newest item as well. Finished items go to append_load or
// append_support, which number them; an item without a usable node or list is dropped and ends its
// sequence.
template <std::size_t N>
int read_keyword(const char* const (&table)[N]) {
  const int k = zkinp.read_keyword(static_cast<int>(N), table);
  return k >= 0 && k < static_cast<int>(N) ? k : -1;
}

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// "FUNCTION" n: the function of user id n.
void read_function_id(SId<int, int, ZKFunction>& f) {
  int ref_id = 0;
  if ((zkinp >> ref_id).fail()) syntax_error();
  f.set_ref_id(ref_id, -1);
}

// The word after "TYPE" or "OUTPUT_REACTION": its index in the table.
template <std::size_t N>
int read_choice(const char* const (&table)[N]) {
  const int k = read_keyword(table);
  if (k < 0) syntax_error();
  return k;
}

// Functions and kinds given so far in one item.
struct PendingSettings {
  // Both functions start unset and are copied together, so an item receives the pair even when
  // just one was given.
  SId<int, int, ZKFunction> increment_function;
  SId<int, int, ZKFunction> total_function;
  // Decides which function a following FUNCTION fills: the increment function until TOTAL is read.
  bool total_selected = false;
  int type = 0;
  int reaction_output = 0;

  SId<int, int, ZKFunction>& selected() { return total_selected ? total_function : increment_function; }
  template <class ITEM>
  void give_functions(ITEM& item) const {
    item.increment_function = increment_function;
    item.total_function = total_function;
  }
};

// A sequence of complex supports: each reads until a word that is none of its keywords;
// one without slaves ends the sequence, one that met a MASTER of the load case is the
// last. The number of keywords read.
int read_complex_supports(ZKLoadCase& lc, PendingSettings& pending, ZKSupport*& last, int& read_count) {
  int read_here = 0;
  for (;;) {
    // Each pass starts with a fresh support; one that is not kept is freed by its unique_ptr.
    auto support = std::make_unique<ZKComplexNodeSupport>();
    const int n = support->read();
    read_here += n;
    // Counted before the support is judged, so the keywords of a rejected support still tell
    // read_support that something was read.
    read_count += n;
    const bool final = support->id == -1;
    // The -1 is only a signal from read and must not stay as an id.
    if (final) support->id = 0;
    if (support->constraint.number_of_slaves() == 0 && support->slave_list_name.IsEmpty()) return read_here;
    pending.give_functions(*support);
    support->type = pending.type;
    support->reaction_output = pending.reaction_output;
    // The load case takes over the plain pointer, so the unique_ptr has to let go of it.
    ZKComplexNodeSupport* kept = support.release();
    lc.append_support(kept);
    // append_support has just set the id, so the inner constraint can take it only now.
    kept->constraint.id = kept->id;
    kept->constraint.load_case = static_cast<int>(lc.load_case_id);
    last = kept;
    if (final) return read_here;
  }
}

}  // namespace

void ZKLoadCase::read(ZKFEModel* model) {
  for (;;) {
    switch (read_keyword(ZK_LOAD_CASE_ITEM_KEYWORDS)) {
      case 0:
        read_load(model, load_case_id);
        // Registered after any LOAD item, whether or not it added a load.
        if (model != nullptr) zk_register_load_case_node_item(model->output_register, "LOAD_SLAVE_NODES");
        break;
      case 1:
        name.Empty();
        if (zkinp.read_quotation(name) < 0) syntax_error();
        break;
      case 2: {
        // The support items are registered by the supports this item adds, not by the word.
        const int before = number_of_supports();
        read_support(model, load_case_id);
        if (model == nullptr || number_of_supports() == before) break;
        zk_register_load_case_node_item(model->output_register, "SUPPORT_SLAVE_NODES");
        // Only the supports added by this item are searched, and one complex support is enough:
        // with 3 before and 5 after, slots 4 and 5 are looked at.
        for (int i = before + 1; i <= number_of_supports(); ++i)
          if (dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(supports(i))) != nullptr) {
            zk_register_load_case_node_item(model->output_register, "SUPPORT_MASTER_NODES");
            break;
          }
        break;
      }
      case 3:
      case 9:
        read_master_slave(model, load_case_id);
        break;
      case 4:
        if (model != nullptr) zk_register_load_case_node_item(model->output_register, "RIGID_BODY");
        read_rigid_body(model, load_case_id);
        break;
      case 5:
        if (model != nullptr) zk_register_load_case_node_item(model->output_register, "INVERSE_RIGID_BODY");
        read_inverse_rigid_body(model, load_case_id);
        break;
      case 6:
        read_beam_nl_connection(model, load_case_id);
        break;
      case 7:
        read_shell_2D_to_solid(model, load_case_id);
        break;
      case 8:
        read_beam_1D_to_solid(model, load_case_id);
        break;
      default:
        return;  // the word stays for the command reader
    }
  }
}

void ZKLoadCase::read_load(ZKFEModel* model, SId<int, int, ZKLoadCase>& case_id) {
  // The settings live for one LOAD item; the next LOAD starts again from unset functions and type
  // 0.
  PendingSettings pending;
  ZKLoad* current = nullptr;
  for (;;) {
    const int k = read_keyword(ZK_LOAD_CASE_LOAD_KEYWORDS);
    switch (k) {
      case 0:  // COMPLEX
        // A COMPLEX or SIMPLE sequence leaves no current load, so setting words after it act on
        // later loads only.
        current = nullptr;
        for (;;) {
          auto load = std::make_unique<ZKComplexNodeLoad>();
          load->read();
          // A load without nodes ends the sequence and is freed.
          if (load->load.number_of_nodes() == 0) break;
          pending.give_functions(*load);
          load->type = pending.type;
          ZKLoad* kept = load.release();
          append_load(kept);
          // The inner load repeats the id and load case, and the id is known only once append_load
          // has numbered the outer one.
          static_cast<ZKComplexNodeLoad*>(kept)->load.id = kept->id;
          static_cast<ZKComplexNodeLoad*>(kept)->load.load_case = static_cast<int>(load_case_id);
        }
        break;
      case 2: {  // ELEMENT
        auto load = std::make_unique<ZKElementLoad>();
        load->read();
        pending.give_functions(*load);
        // The pointer is taken before release, so that FUNCTION, INCREMENT, TOTAL and TYPE can
        // still change this load.
        current = load.get();
        append_load(load.release());
        break;
      }
      case 1:  // SIMPLE
        current = nullptr;
        for (;;) {
          const int kind = read_keyword(ZK_LOAD_CASE_SIMPLE_KEYWORDS);
          if (kind < 0) break;
          std::unique_ptr<ZKLoad> load;
          if (kind == 0) {
            auto node_load = std::make_unique<ZKSimpleNodeLoad>();
            node_load->read();
            // A node id that is not positive leaves load empty, which ends the sequence below.
            if (static_cast<int>(node_load->node) > 0) load = std::move(node_load);
          } else {
            auto list_load = std::make_unique<ZKSimpleListNodeLoad>();
            list_load->read();
            if (!list_load->list_name.IsEmpty()) load = std::move(list_load);
          }
          if (!load) break;  // nothing usable: the sequence ends
          pending.give_functions(*load);
          load->type = pending.type;
          append_load(load.release());
        }
        break;
      case 3:  // FUNCTION
        read_function_id(pending.selected());
        if (current != nullptr) pending.give_functions(*current);
        break;
      case 4:  // INCREMENT
      case 5:  // TOTAL
        pending.total_selected = k == 5;
        if (current != nullptr) pending.give_functions(*current);
        break;
      case 6:  // TYPE
        pending.type = read_choice(ZK_LOAD_TYPE_KEYWORDS);
        if (current != nullptr) current->type = pending.type;
        break;
      default: {
        // A word outside the table is offered to the model, which may return a load made from it;
        // a result that is no ZKLoad ends the LOAD item.
        ZKObject* made = model->read_model_load(pending.increment_function, pending.total_function, case_id);
        current = dynamic_cast<ZKLoad*>(made);
        if (current == nullptr) return;  // the word stays for the load case's reader
        pending.give_functions(*current);
        break;
      }
    }
  }
}

void ZKLoadCase::read_support(ZKFEModel*, SId<int, int, ZKLoadCase>&) {
  PendingSettings pending;
  ZKSupport* last = nullptr;
  // Passed to read_complex_supports by reference; it tells an item that has begun from one that
  // has not.
  int read_count = 0;
  for (;;) {
    switch (read_keyword(ZK_LOAD_CASE_SUPPORT_KEYWORDS)) {
      case 0:  // COMPLEX
        read_complex_supports(*this, pending, last, read_count);
        break;
      case 1:  // SIMPLE
        for (;;) {
          const int kind = read_keyword(ZK_LOAD_CASE_SIMPLE_KEYWORDS);
          if (kind < 0) break;
          std::unique_ptr<ZKSupport> support;
          if (kind == 0) {
            auto node_support = std::make_unique<ZKSimpleNodeSupport>();
            read_count += node_support->read();
            if (static_cast<int>(node_support->node) > 0) support = std::move(node_support);
          } else {
            auto list_support = std::make_unique<ZKSimpleListNodeSupport>();
            read_count += list_support->read();
            if (!list_support->list_name.IsEmpty()) support = std::move(list_support);
          }
          if (!support) break;  // nothing usable: the sequence ends
          pending.give_functions(*support);
          support->type = pending.type;
          support->reaction_output = pending.reaction_output;
          // Unlike the loads of a SIMPLE sequence, the newest support stays reachable through
          // last, so a later TYPE changes it as well as the supports still to come.
          last = support.get();
          append_support(support.release());
        }
        break;
      case 2:  // FUNCTION
        read_function_id(pending.selected());
        // Only the function just read goes to the last support; the other one keeps its value
        // there.
        if (last != nullptr) (pending.total_selected ? last->total_function : last->increment_function) =
                                 pending.selected();
        break;
      case 3:  // INCREMENT
        pending.total_selected = false;
        break;
      case 4:  // TOTAL
        pending.total_selected = true;
        break;
      case 5:  // TYPE
        pending.type = read_choice(ZK_SUPPORT_TYPE_KEYWORDS);
        if (last != nullptr) last->type = pending.type;
        break;
      case 6:  // OUTPUT_REACTION
        pending.reaction_output = read_choice(ZK_SUPPORT_REACTION_OUTPUT_KEYWORDS);
        if (last != nullptr) last->reaction_output = pending.reaction_output;
        break;
      default:
        // A word of no item ends the item once something was read; before that the
        // item is complex, and ends when its first support reads nothing.
        if (read_count > 0 || read_complex_supports(*this, pending, last, read_count) == 0) return;
        break;
    }
  }
}

