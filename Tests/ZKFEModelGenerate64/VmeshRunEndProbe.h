// A check of the mesher's state at the end of a run: the run reports "Program finished"
// on the engine's message stream while its mesh still stands, and only the teardown that
// follows the report frees it. The output of volume elements frees before them what they
// do not read (edges, faces, quads): a check of those waits for "Discretization done",
// the report before the output. The probe passes every message on unchanged.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "ZKUtils/ZKStream.h"

namespace zk_test {

class VmeshRunEndProbe : private std::streambuf {
 public:
  explicit VmeshRunEndProbe(std::function<void()> check, const char* report = "Program finished")
      : check_(std::move(check)), report_(report), stream_(this) {
    saved_ = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::zkmsg_ptr = &stream_;
  }
  ~VmeshRunEndProbe() override { ZKZeltoStreams::zkmsg_ptr = saved_; }
  VmeshRunEndProbe(const VmeshRunEndProbe&) = delete;
  VmeshRunEndProbe& operator=(const VmeshRunEndProbe&) = delete;

  // How many run ends the check saw.
  int runs() const { return runs_; }

 private:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (saved_ != nullptr) saved_->put(static_cast<char>(c));
    if (c == '\n') {
      line_.clear();
      checked_ = false;
    } else {
      line_ += static_cast<char>(c);
      if (!checked_ && line_.find(report_) != std::string::npos) {
        checked_ = true;
        ++runs_;
        check_();
      }
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
    return n;
  }
  int sync() override { return saved_ != nullptr && saved_->flush() ? 0 : -1; }

  std::function<void()> check_;
  std::string report_;
  std::ostream stream_;
  std::ostream* saved_ = nullptr;
  std::string line_;
  bool checked_ = false;
  int runs_ = 0;
};

}  // namespace zk_test
