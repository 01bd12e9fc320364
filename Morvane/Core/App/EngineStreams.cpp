// Binding of the engine's input, output, message and error streams to the engine text
// documents. The application owns every stream and buffer it makes (a text document
// never does), and the engine's slots are only pointed at them; the engine's own
// streams are put back at the end.
#include <new>

#include "App/CDorsellApp.h"
#include "App/MessageBoxes.h"
#include "App/ZKStrStreamBuf.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

template <class T, class... A>
std::unique_ptr<T> make_owned(A&&... args) {
  T* p = new (std::nothrow) T(static_cast<A&&>(args)...);
  if (p == nullptr) throw_zk(ZKAllocExc, 401);
  return std::unique_ptr<T>(p);
}

ZKIStream*& engine_input_slot() { return ZKZeltoStreams::zkinp_ptr_heap(1); }

}  // namespace

// ---- output-like streams ----

void CDorsellApp::release_output_like(OutputBinding& binding) {
  if (binding.stream != nullptr) binding.stream->flush();
  // A stream that the engine replaced itself (FILE_OPEN) is left to the engine.
  const bool installed = binding.stream != nullptr && *binding.slot == binding.stream.get();
  auto standard = make_owned<std::ostream>(binding.standard_buffer);
  if (binding.unit_buffered) standard->setf(std::ios::unitbuf);
  if (installed || binding.stream == nullptr) *binding.slot = standard.get();
  binding.stream = std::move(standard);
  binding.buffer.reset();
  binding.document = nullptr;
  *binding.state = MV_STREAM_STANDARD;
  *binding.name = binding.standard_name;
}

void CDorsellApp::bind_output_like(OutputBinding& binding, CZeltoWinDoc& document) {
  if (*binding.state == MV_STREAM_DOCUMENT && binding.document == &document) {
    release_output_like(binding);
    return;
  }
  if (binding.stream != nullptr) binding.stream->flush();
  const bool installed = binding.stream == nullptr || *binding.slot == binding.stream.get();
  *binding.state = MV_STREAM_REBINDING;
  auto buffer = make_owned<ZKStrStreamBuf>(&document);
  auto stream = make_owned<std::ostream>(buffer.get());
  if (installed) *binding.slot = stream.get();
  // The old stream goes after the slot points at the new one.
  binding.stream = std::move(stream);
  binding.buffer = std::move(buffer);
  binding.document = &document;
  *binding.state = MV_STREAM_DOCUMENT;
  *binding.name = document.GetPathName();
  document.SetModifiedFlag(true);
}

// The first output is the one the engine writes to between runs.
void CDorsellApp::catch_output_stream(CZeltoWinDoc& document) { bind_output_like(output_binding, document); }
void CDorsellApp::catch_message_stream(CZeltoWinDoc& document) { bind_output_like(message_binding, document); }
void CDorsellApp::catch_error_stream(CZeltoWinDoc& document) { bind_output_like(error_binding, document); }
void CDorsellApp::release_output_stream() { release_output_like(output_binding); }
void CDorsellApp::release_message_stream() { release_output_like(message_binding); }
void CDorsellApp::release_error_stream() { release_output_like(error_binding); }

CZeltoWinDoc* CDorsellApp::output_stream_document() const { return output_binding.document; }
CZeltoWinDoc* CDorsellApp::message_stream_document() const { return message_binding.document; }
CZeltoWinDoc* CDorsellApp::error_stream_document() const { return error_binding.document; }
CZeltoWinDoc* CDorsellApp::input_stream_document() const { return input_document_bound; }

void CDorsellApp::release_streams_of(const CZeltoWinDoc* document) {
  if (document == nullptr) return;
  if (message_binding.document == document) release_message_stream();
  if (output_binding.document == document) release_output_stream();
  if (input_document_bound == document) release_input_stream();
  if (error_binding.document == document) release_error_stream();
}

// ---- input ----

void CDorsellApp::install_standard_input() {
  auto standard = make_owned<ZKIStream>(ZKZeltoStreams::std_inp_buffer_ptr, "stdin");
  if (input_stream == nullptr || engine_input_slot() == input_stream.get()) engine_input_slot() = standard.get();
  input_stream = std::move(standard);
  input_buffer.reset();
  input_document_bound = nullptr;
  inp_state = MV_STREAM_STANDARD;
  inp_name = "stdin";
}

void CDorsellApp::release_input_stream() { install_standard_input(); }

void CDorsellApp::catch_input_stream(CZeltoWinDoc& document) {
  if (inp_state == MV_STREAM_DOCUMENT && input_document_bound != nullptr &&
      input_document_bound->GetPathName() == document.GetPathName()) {
    release_input_stream();
    return;
  }
  const bool installed = input_stream == nullptr || engine_input_slot() == input_stream.get();
  inp_state = MV_STREAM_REBINDING;
  if (document.GetPathName().empty()) {
    show_message_box("New and empty file should not be caught. It is saved first", MV_MB_OK | MV_MB_ICONERROR,
                     "ZeltoWin Error");
    document.SetModifiedFlag(true);
  }
  auto buffer = make_owned<ZKStrStreamBufInp>(&document);
  buffer->pubseekpos(0, std::ios_base::in);
  auto stream = make_owned<ZKIStream>(buffer.get(), document.GetPathName().c_str());
  stream->set_stream_name(document.GetPathName().c_str());
  if (installed) {
    engine_input_slot() = stream.get();
    ZKZeltoStreams::zkin_filename_heap(1) = document.GetPathName().c_str();
  }
  input_stream = std::move(stream);
  input_buffer = std::move(buffer);
  input_document_bound = &document;
  inp_state = MV_STREAM_DOCUMENT;
  inp_name = document.GetPathName();
}

// Characters that a failed run put back into the underlying input would be read again
// by the next run: each run reads through a fresh stream over the same buffer.
void CDorsellApp::renew_input_stream() {
  if (inp_state != MV_STREAM_DOCUMENT || input_buffer == nullptr || input_stream == nullptr ||
      engine_input_slot() != input_stream.get())
    return;
  const int line = input_stream->line_number();
  auto stream = make_owned<ZKIStream>(input_buffer.get(), inp_name.c_str());
  stream->set_stream_name(inp_name.c_str());
  stream->line_number(line);
  engine_input_slot() = stream.get();
  input_stream = std::move(stream);
}

// ---- the end ----

void CDorsellApp::restore_engine_streams() {
  if (input_stream != nullptr && ZKZeltoStreams::zkinp_ptr_heap.GetSize() >= 1 &&
      engine_input_slot() == input_stream.get())
    engine_input_slot() = engine_input;
  std::ostream* const originals[] = {engine_output, engine_message, engine_error};
  OutputBinding* const bindings[] = {&output_binding, &message_binding, &error_binding};
  for (int i = 0; i < 3; ++i) {
    OutputBinding& b = *bindings[i];
    if (b.stream != nullptr) b.stream->flush();
    if (b.stream != nullptr && *b.slot == b.stream.get()) *b.slot = originals[i];
    b.stream.reset();
    b.buffer.reset();
    b.document = nullptr;
  }
  input_stream.reset();
  input_buffer.reset();
  input_document_bound = nullptr;
}
