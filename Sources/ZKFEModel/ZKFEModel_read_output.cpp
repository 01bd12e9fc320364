// OUTPUT and PRINT: output requests defined, stored and written; the output stream
// (zkout1, or zkout2 for PRINT) redirected to a file or to the console; the list of
// requests or one row of monitor data exported and imported. Also the two convergence
// requests every new model makes.
#include <fstream>
#include <iostream>
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKFEModel_streams.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "Platform/Process.h"

namespace {

// The words stand in the order of Option, since read_keyword returns a position that is used as an
// Option value.
constexpr const char* kOptions[] = {
    "LOCATION",    "FILE_OPEN",   "FILE_CLOSE",  "FILE_INCLUDE",
    "EACH",        "NAME",        "MONITOR",     "MONITORS",
    "MONITOR_1",   "MONITOR_2",   "MINIMUM",     "MAXIMUM",
    "STANDARD",    "REMOVE",      "RECORD",      "LENGTH",
    "PLOT",        "PLOT_1",      "PLOT_2",      "EXPORT",
    "IMPORT",      "TEST",        "INTERPOLATE", "FULL",
    "ITERATIONS",  "NONE",        "SUPLEMENT",   "SUMMATION",
    "AVERAGE",     "SPLIT_MONITOR_DATA_BY_LOCATION", "UNSPLIT_MONITOR_DATA_BY_LOCATION", "FORMAT_CSV_ON",
    "FORMAT_CSV_OFF", "REGEX_ON", "REGEX_OFF",   "OPTIMIZE_IM_SPEED",
    "OPTIMIZE_IM_SIZE", "INDEX_MAPPING"};
constexpr int kNumOptions = sizeof(kOptions) / sizeof(kOptions[0]);
// Catches a word added or dropped in the table alone. It checks the count and not the order, which
// has to be kept by hand.
static_assert(kNumOptions == 38);

// The values follow kOptions from 0 to 37; a new word goes to the same place in both.
enum Option {
  O_LOCATION = 0, O_FILE_OPEN, O_FILE_CLOSE, O_FILE_INCLUDE, O_EACH, O_NAME, O_MONITOR, O_MONITORS, O_MONITOR_1,
  O_MONITOR_2, O_MINIMUM, O_MAXIMUM, O_STANDARD, O_REMOVE, O_RECORD, O_LENGTH, O_PLOT, O_PLOT_1, O_PLOT_2,
  O_EXPORT, O_IMPORT, O_TEST, O_INTERPOLATE, O_FULL, O_ITERATIONS, O_NONE, O_SUPLEMENT, O_SUMMATION, O_AVERAGE,
  O_SPLIT, O_UNSPLIT, O_CSV_ON, O_CSV_OFF, O_REGEX_ON, O_REGEX_OFF, O_SPEED, O_SIZE, O_INDEX_MAPPING
};

constexpr const char* kEachWords[] = {"ITERATION", "STEP"};
constexpr const char* kOpenModes[] = {"APPEND", "OVERWRITE"};
constexpr const char* kTransferWords[] = {"COMMANDS", "DATA"};
constexpr const char* kToWords[] = {"TO"};
constexpr const char* kFromWords[] = {"FROM"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

CString quoted() {
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

// The current output stream: zkout2 while the output switch is set.
struct OutputSlot {
  // The members are references to the static stream variables, so assigning through a slot changes
  // the program's output itself, even through a copy of the slot.
  std::ostream*& stream;
  std::filebuf*& buffer;
  int& status;
  CString& name;
};

// The choice is made at the time of the call. A slot taken earlier keeps pointing at its own
// stream when the switch changes.
OutputSlot current_output_slot() {
  if (ZKZeltoStreams::use_out2 != 0)
    return {ZKZeltoStreams::zkout2_ptr, ZKZeltoStreams::out2_fbuffer_ptr, ZKZeltoStreams::zkout2_status,
            ZKZeltoStreams::zkout2_filename};
  return {ZKZeltoStreams::zkout1_ptr, ZKZeltoStreams::out1_fbuffer_ptr, ZKZeltoStreams::zkout1_status,
          ZKZeltoStreams::zkout1_filename};
}

// Leaves the slot without stream or buffer. The steps go from flushing to closing to deleting,
// because the stream still refers to the buffer until it is detached.
void close_output(OutputSlot& s) {
  // The stream writes through the file buffer: flush it while the buffer still exists.
  if (s.stream != nullptr) s.stream->flush();
  if (s.buffer != nullptr) {
    if (s.buffer->is_open()) s.buffer->close();
    // The stream may outlive this function when it is not deleted below, so it must not keep a
    // pointer to the deleted buffer.
    if (s.stream != nullptr && s.stream->rdbuf() == s.buffer) s.stream->rdbuf(nullptr);
    delete s.buffer;
    s.buffer = nullptr;
  }
  if (s.status == ZK_STREAM_STANDARD || s.status == ZK_STREAM_OWN_BUFFER || s.status == ZK_STREAM_FILE_BUFFER)
    ZKZeltoStreams::disconnectStream(ZKOUT_STREAM, s.status);
  else
    s.status = ZK_STREAM_DISCONNECTED;
  // Streams made by bind_console() and redirect_output() were passed to adopt(). The delete
  // depends on disown(), so a stream it does not claim is merely let go.
  if (zk_engine_streams::disown(s.stream)) delete s.stream;
  s.stream = nullptr;
}

// The new stream borrows the console's buffer; s.buffer stays untouched, so close_output() has no
// file buffer to delete for it.
void bind_console(OutputSlot& s) {
  s.stream = new std::ostream(ZKZeltoStreams::std_out_buffer_ptr);
  zk_engine_streams::adopt(s.stream);
  s.status = ZK_STREAM_STANDARD;
  s.name = "stdout";
}

// An output file written a megabyte at a time: the tables of a long analysis run to tens
// of megabytes in blocks of a few kilobytes, each of which the file buffer would write
// with a call of its own.
class OutputFileBuffer : public std::filebuf {
 public:
  // The room is handed over before open(), as a library may ignore setbuf on a file that is
  // already open.
  OutputFileBuffer() : room_(new char[kBytes]) { setbuf(room_.get(), kBytes); }
  // Closed while its room is there: the base's closing writes what the room holds.
  ~OutputFileBuffer() override { close(); }

 protected:
  // A block that fits the room goes into it; one that does not goes out with the room's
  // characters before it, as the base writes it.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // epptr() - pptr() is the free part of the room. With 3000 characters free, a block of 2000 is
    // copied and one of 4000 goes to the base class. pptr() is null while there is no put area,
    // and the base handles that case too.
    if (n > 0 && pptr() != nullptr && n <= epptr() - pptr()) {
      traits_type::copy(pptr(), s, static_cast<std::size_t>(n));
      // pbump takes an int; n is at most the size of the room here, so the cast loses nothing.
      pbump(static_cast<int>(n));
      return n;
    }
    return std::filebuf::xsputn(s, n);
  }

 private:
  // 1 << 20 is 1048576 bytes.
  static constexpr std::streamsize kBytes = std::streamsize{1} << 20;
  std::unique_ptr<char[]> room_;
};

// FILE_OPEN (open) or FILE_CLOSE of the current output stream.
void redirect_output(ZKFEModel& model, bool open, const CString& name, std::ios::openmode mode) {
  // The old output is closed before the new one is opened, so that its text is in the file even
  // when the same file is opened again to append.
  OutputSlot s = current_output_slot();
  close_output(s);
  // FILE_CLOSE and the name "stdout" in any case both skip this block and end at the console.
  if (open && name.CompareNoCase("stdout") != 0) {
    std::filebuf* file = new OutputFileBuffer;
    s.buffer = file;
    CString file_name = name;
    const CString path = get_full_path(file_name, model.work_directory, 0);
    if (file->open(path.GetString(), mode) != nullptr) {
      s.stream = new std::ostream(file);
      zk_engine_streams::adopt(s.stream);
      s.status = ZK_STREAM_FILE_BUFFER;
      s.name = path;
      return;
    }
    delete file;
    // s.buffer is the static pointer itself; left as it was, the next close_output() would delete
    // the buffer a second time. After the warning the output goes to the console, so the slot is
    // not left without a stream.
    s.buffer = nullptr;
    zk_issue_message("ZKFEModel", 814, path);
  }
  bind_console(s);
}

void clear_archive_maps() {
  // These maps are static and outlast an archive, so entries from an earlier transfer would still
  // be there when the next one starts.
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

// EXPORT and IMPORT: the requests list (COMMANDS) or one row of monitor data (DATA).
void transfer(ZKFEModel& model, bool store, unsigned int a) {
  // COMMANDS selects the request list; DATA, or no word at all, selects the monitor data. TO and
  // FROM may be left out, as their result is not looked at.
  const int what = zkinp.read_keyword(2, kTransferWords);
  zkinp.read_keyword(1, store ? kToWords : kFromWords);
  CString file_name = quoted();
  const CString path = get_full_path(file_name, model.work_directory, 0);
  // CFile::modeCreate empties an existing file, so an export replaces what was there.
  CFile file(path, store ? (CFile::modeCreate | CFile::modeWrite) : (CFile::modeRead | CFile::shareDenyWrite));
  CArchive ar(&file, store ? CArchive::store : CArchive::load, 4096);
  clear_archive_maps();
  // The flag is static, so it has to be lowered on both ways out, after success and in the
  // handler.
  if (!store) ZKObject::data_restoring_in_progress = 1;
  try {
    if (what == 0) {
      if (!store) ZKOutputRequest::note_edit();
      model.output_requests.Serialize(ar);
    } else {
      // Without a monitor flag the first monitor is meant; with the second flag alone just the
      // second; with both flags both, the first one first in the file. An import must ask for the
      // same monitors as the export did.
      const bool first = (a & ZK_OUT_MONITOR_1) != 0 || (a & ZK_OUT_MONITOR_2) == 0;
      const bool second = (a & ZK_OUT_MONITOR_2) != 0;
      if (first) {
        if (store)
          model.monitor_1.export_data_at_time(ar, model.current_time, 1);
        else
          model.monitor_1.import_data_at_time(ar, 1, 0);
      }
      if (second) {
        if (store)
          model.monitor_2.export_data_at_time(ar, model.current_time, 1);
        else
          model.monitor_2.import_data_at_time(ar, 2, 0);
      }
    }
    // Close() writes the rest of the archive's buffer and can throw, so it stands inside the try.
    ar.Close();
  } catch (...) {
    ZKObject::data_restoring_in_progress = 0;
    // Abort() closes archive and file without throwing, so the first exception is the one that
    // reaches the caller.
    ar.Abort();
    file.Abort();
    throw;
  }
  ZKObject::data_restoring_in_progress = 0;
  file.Close();
}

}  // namespace

namespace zk_engine_streams {

// Takes a picture of both outputs by setting the switch to 0 and 1 in turn, then puts the switch
// back. The pointers are copied without ownership, so the picture holds only as long as nobody
// closes those streams.
OutputBindings bound_outputs() {
  OutputBindings bound;
  const int keep = ZKZeltoStreams::use_out2;
  for (int i = 0; i < 2; ++i) {
    ZKZeltoStreams::use_out2 = i;
    const OutputSlot s = current_output_slot();
    bound[i] = {s.stream, s.buffer, s.status, s.name};
  }
  ZKZeltoStreams::use_out2 = keep;
  return bound;
}

void rebind_outputs(const OutputBindings& bound) {
  const int keep = ZKZeltoStreams::use_out2;
  for (int i = 0; i < 2; ++i) {
    ZKZeltoStreams::use_out2 = i;
    OutputSlot s = current_output_slot();
    // An output that has not changed must be left alone: closing it would destroy the very stream
    // that bound still points to.
    if (s.stream != bound[i].stream || s.buffer != bound[i].buffer) {
      try {
        close_output(s);
      } catch (CException* e) {
        // An MFC exception caught by pointer has to be released with Delete(). Failures while
        // closing are swallowed so that the slot is still restored, the second output still gets
        // its turn and the switch is put back.
        e->Delete();
      } catch (...) {
      }
      s.stream = bound[i].stream;
      s.buffer = bound[i].buffer;
      s.status = bound[i].status;
      s.name = bound[i].name;
    }
  }
  ZKZeltoStreams::use_out2 = keep;
}

}  // namespace zk_engine_streams

// The words collect flags in a and a request in local. A request without a name, or one for a
// plot, is written as soon as LOCATION is read; a named one is stored after the loop. Words that
// return inside the loop skip that storing.
void ZKFEModel::read_output() {
  unsigned int a = ZKZeltoStreams::use_out2 != 0 ? ZK_OUT_SECOND_OUTPUT : 0u;
  CString name;
  ZKOutputRequest local(3, 0, 1);
  bool interpolate = false;
  for (;;) {
    int k = zkinp.read_keyword(kNumOptions, kOptions);
    // FULL, ITERATIONS and NONE are accepted directly after INTERPOLATE and have no effect.
    // Anywhere else they end the command. Any other word after INTERPOLATE is handled as usual.
    if (interpolate) {
      interpolate = false;
      if (k == O_FULL || k == O_ITERATIONS || k == O_NONE) continue;
    }
    bool end = false;
    switch (k) {
      case O_LOCATION:
        local.read(a);
        // NAME has to stand before LOCATION to hold the request back for storing.
        if (name.IsEmpty() || (a & ZK_OUT_PLOT) != 0) {
          const ZKTimeShareScope timed(ZKTimeShares::PRINT);
          local.write_output_data(name, 0);
        }
        break;
      case O_FILE_OPEN: {
        const CString file = quoted();
        if (file.IsEmpty()) return;
        const int mode = zkinp.read_keyword(2, kOpenModes);
        // OVERWRITE empties the file; APPEND or no word keeps its content and writes at the end.
        redirect_output(*this, true, file, std::ios::out | (mode == 1 ? std::ios::trunc : std::ios::app));
        break;
      }
      case O_FILE_CLOSE:
        redirect_output(*this, false, CString(), std::ios::out);
        break;
      case O_EACH: {
        const int w = zkinp.read_keyword(2, kEachWords);
        if (w == 0) a |= ZK_OUT_EACH_ITERATION;
        if (w == 1) a &= ~static_cast<unsigned int>(ZK_OUT_EACH_ITERATION);
        break;
      }
      case O_NAME:
        name = quoted();
        break;
      case O_MONITOR:
      case O_MONITOR_1:
        // The bits 0x2 and 0x4 stand for the two monitors, and choosing one clears the other: a =
        // 0x4 becomes 0x2.
        a = (a & ~0x4u) | 0x2u;
        break;
      case O_MONITORS:
        // Both bits together are refused after the loop, so MONITORS suits words that act or
        // return before that, such as EXPORT DATA, or needs a later MONITOR_1 or MONITOR_2.
        a |= 0x6u;
        break;
      case O_MONITOR_2:
        a = (a & ~0x2u) | 0x4u;
        break;
      case O_MINIMUM:
        // 0x510 is 0x400 + 0x100 + 0x10, the bits of AVERAGE, SUMMATION and MAXIMUM, so MINIMUM
        // replaces any of them.
        a = (a & ~0x510u) | 0x8u;
        break;
      case O_MAXIMUM:
        // The counterpart of MINIMUM: 0x508 clears AVERAGE, SUMMATION and MINIMUM before 0x10 is
        // set.
        a = (a & ~0x508u) | 0x10u;
        break;
      case O_STANDARD:
        a &= ~0x516u;
        break;
      case O_REMOVE:
        if (!name.IsEmpty()) {
          // REMOVE acts on the name read so far, so NAME must come first. A name that is not in
          // the list is ignored.
          const int at = output_requests.FindNoteF(name);
          if (at >= 1) {
            output_requests.RemoveAtF(at, 1);
            ZKOutputRequest::note_edit();
          }
        }
        break;
      case O_RECORD:
        break;
      case O_LENGTH: {
        int length = 0;
        zkinp >> length;
        if (zkinp.fail()) syntax_error();
        // A static member, so the length holds for all requests and not just for the one being
        // read.
        ZKOutputRequest::max_output_record_length = length;
        break;
      }
      case O_PLOT:
      case O_PLOT_1:
        // 0x22 is the plot bit 0x20 together with the first monitor's 0x2; PLOT_2 uses 0x24 in the
        // same way.
        a = (a & ~0x4u) | 0x22u;
        break;
      case O_PLOT_2:
        a = (a & ~0x2u) | 0x24u;
        break;
      case O_EXPORT:
        // An export ends the command; flags and names collected before it do not become a request.
        transfer(*this, true, a);
        return;
      case O_IMPORT:
        transfer(*this, false, a);
        return;
      case O_TEST:
        ZKOutputMonitor::execute_test_data(a, name);
        break;
      case O_SUPLEMENT:
        ZKOutputMonitor::output_suplement(this);
        return;
      case O_INTERPOLATE:
        interpolate = true;
        break;
      case O_SUMMATION:
        a = (a & ~0x18u) | 0x100u;
        break;
      case O_AVERAGE:
        a = (a & ~0x18u) | 0x400u;
        break;
      case O_SPLIT:
        a |= ZK_OUT_SPLIT_BY_LOCATION;
        break;
      case O_UNSPLIT:
        a &= ~static_cast<unsigned int>(ZK_OUT_SPLIT_BY_LOCATION);
        break;
      case O_CSV_ON:
        a |= ZK_OUT_CSV;
        break;
      case O_CSV_OFF:
        a &= ~static_cast<unsigned int>(ZK_OUT_CSV);
        break;
      case O_REGEX_ON:
        a |= ZK_OUT_REGEX;
        break;
      case O_REGEX_OFF:
        a &= ~static_cast<unsigned int>(ZK_OUT_REGEX);
        break;
      case O_SPEED:
        ZKDataAttr::merge_continuous_domains_strategy = ZKDataAttrRecord::OPTIMIZE_IM_SPEED;
        break;
      case O_SIZE:
        ZKDataAttr::merge_continuous_domains_strategy = ZKDataAttrRecord::OPTIMIZE_IM_SIZE;
        break;
      case O_INDEX_MAPPING: {
        int strategy = -1;
        zkinp >> strategy;
        // The range is checked before the cast, so a number outside 0 to 5 never becomes a
        // strategy.
        if (zkinp.fail() || strategy < 0 || strategy > 5) syntax_error();
        ZKDataAttr::merge_continuous_domains_strategy =
            static_cast<ZKDataAttrRecord::MergeContinuousDomainsStrategy>(strategy);
        break;
      }
      default:
        end = true;  // FILE_INCLUDE, FULL, ITERATIONS, NONE or a word outside the table
    }
    // A break inside the switch leaves just the switch, so the flag carries the end out to the
    // loop.
    if (end) break;
  }
  // End processing: a named request is stored (and written once when it is new).
  if ((a & 0x6u) == 0x6u) syntax_error();
  // Requests without a name and plots were already written at LOCATION, so there is nothing to
  // store.
  if (name.IsEmpty() || (a & ZK_OUT_PLOT) != 0) return;
  if ((local.flags & ZK_OUT_SPLIT_BY_LOCATION) != 0) {
    local.flags &= ~static_cast<unsigned int>(ZK_OUT_SPLIT_BY_LOCATION);
    // A result of 1 means that nothing remains to be stored under this name. The split bit is
    // taken off first, so the call does not see it in local.
    if (local.split_monitor_data_by_location(this, name) == 1) return;
  }
  // A known name keeps its place in the list and has its request overwritten; a new one is
  // appended, which makes its index the new size.
  int at = output_requests.FindNoteF(name);
  const bool fresh = at < 1;
  if (fresh) {
    Op_UM<ZKObject*>& slot = output_requests.GetAtAdd();
    slot = new ZKOutputRequest;
    slot.data_note(name);
    at = output_requests.GetSize();
  }
  // The list holds general objects, so the class is checked before the copy; an entry of another
  // class is error 303.
  auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(output_requests(at)));
  if (request == nullptr) throw_zk(ZKException, 303, "request != nullptr");
  *request = local;
  // The flags are set after the copy, so that words read after LOCATION count too.
  request->flags = a;
  if ((a & ZK_OUT_MONITOR_1) != 0)
    monitor_1.locate_name_id(name, 1, 0);
  else if ((a & ZK_OUT_MONITOR_2) != 0)
    monitor_2.locate_name_id(name, 2, 0);
  // Redefining a request does not write it again; this first writing is for new ones.
  if (fresh) request->write_output_data(name, 0);
}

// Finds or creates two requests for the item STEP_CONVERGENCE, fills them from scratch and writes
// each once. Existing requests with these names are reused, so a repeated call adds no duplicates.
void ZKFEModel::create_convergence_monitor_requests(int model_id) {
  const std::string line = [] {
    std::string l;
    for (const std::string& arg : zk::platform::command_line()) l += " " + arg;
    // Lower case makes the switches work in any case. The cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF.
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  // The switches are found as parts of the joined line. They can set the static width flags to 1,
  // and a line without them leaves the flags as they are.
  if (line.find("/extend_int_output_width") != std::string::npos) ZKOutputRequest::extend_int_output_width = 1;
  if (line.find("/extend_real_output_width") != std::string::npos) ZKOutputRequest::extend_real_output_width = 1;
  const int global = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "GLOBAL", model_id);
  struct Made {
    const char* name;
    unsigned int kind;
    int from;
  };
  // Kind 3 contains the bit 0x2 that MONITOR_1 sets, kind 4 is the bit of MONITOR_2. The first
  // request takes its items from 6 to 13, the second from 2 to 13.
  for (const Made& m : {Made{"ConvergenceMonitor", 3u, 6}, Made{"ConvergenceMonitorInStep", 4u, 2}}) {
    int at = output_requests.FindNoteF(m.name);
    if (at < 1) {
      Op_UM<ZKObject*>& slot = output_requests.GetAtAdd();
      slot = new ZKOutputRequest;
      slot.data_note(m.name);
      at = output_requests.GetSize();
    }
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(output_requests(at)));
    // An entry of another class under this name is left as it is, and the loop goes on with the
    // next request.
    if (request == nullptr) continue;
    ZKOutputRequest::note_edit();
    request->flags = m.kind;
    // Location 1 is used when no location GLOBAL is found for the model.
    request->location_type = global > 0 ? global : 1;
    // Old items are removed first, so the one added next is the first, which is the one
    // get_items_interval(1) asks for.
    request->delete_requests();
    request->add_request("STEP_CONVERGENCE");
    request->record_flag = 1;
    ZKInterval<int>& items = request->get_items_interval(1);
    items.from = m.from;
    items.to = 13;
    items.by = 1;
    request->write_output_data(m.name, model_id);
  }
}
