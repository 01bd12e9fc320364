#pragma once
// Exception of the dense-matrix library; its messages come from the "ZKRealMatrix" table.
// Raised as: throw_zk(ZKRMExc, 302);

#include "ZKUtils/ZKException.h"

class ZKRMExc : public ZKException {
    DECLARE_DYNAMIC(ZKRMExc)

public:
    static constexpr const char* zk_module = "ZKRealMatrix";

    ZKRMExc(int line, const char* file, const char* stamp, const char* module, int number, int n,
            ...);
    explicit ZKRMExc(BOOL bAutoDelete = FALSE);
    ZKRMExc(const ZKRMExc& src) = default;
    ZKRMExc& operator=(const ZKRMExc& src) = default;
    ~ZKRMExc() override;
    // A colon alone: the text starts with ":" followed by the module's message.
    const char* get_exception_class_msg() const override;
};
