#pragma once
// Helpers of the dense-matrix tests: capture of the engine's error stream and a look at
// the exception that an operation raises.

#include <functional>
#include <sstream>
#include <string>

#include "ZKRealMatrix/ZKRMExc.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Collects what is written to the engine's error stream while it lives: the stream is
// bound to a string, as a host binds it to a file.
class CapturedErrors {
public:
    CapturedErrors() : saved_(ZKZeltoStreams::zkerr_ptr) { ZKZeltoStreams::zkerr_ptr = &stream_; }
    ~CapturedErrors() { ZKZeltoStreams::zkerr_ptr = saved_; }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    std::string text() const { return stream_.str(); }

private:
    std::ostringstream stream_;
    std::ostream* saved_;
};

struct RaisedError {
    bool raised = false;
    bool matrix_exception = false;  // a ZKRMExc
    std::string module;
    int number = 0;
    std::string text;
};

inline RaisedError raised_by(const std::function<void()>& operation)
{
    RaisedError r;
    try {
        operation();
    } catch (ZKException* e) {
        r.raised = true;
        r.matrix_exception = dynamic_cast<ZKRMExc*>(e) != nullptr;
        r.module = e->get_module_name() ? e->get_module_name() : "";
        r.number = e->get_exception_id();
        r.text = e->get_full_exception_msg().GetString();
        e->Delete();
    }
    return r;
}

// The assertion 303 of "ZKUtils_MFC" with the given expression text.
inline bool is_assertion(const RaisedError& r, const std::string& expression)
{
    return r.raised && !r.matrix_exception && r.module == "ZKUtils_MFC" && r.number == 303 &&
           r.text.find("Assertion error in expression: " + expression + "\n") != std::string::npos;
}

// Column-major element list of a matrix, for comparisons in one line.
inline std::vector<double> elements(const RM& m)
{
    return std::vector<double>(m.begin(), m.end());
}
