#pragma once
// Data and object variants of the dense matrices. The data variants (RMD, RCVD, RRVD) are
// ZKData items, so that a matrix or vector can be registered and printed as output data;
// the object variants (RMO, RCVO, RRVO) are ZKObjects, so that a matrix or vector can be
// archived polymorphically and kept in owning containers and named scratch heaps.
// Serialize archives the ZKData/ZKObject part, then the matrix (the payload), through
// either base.

#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKObject.h"

// Matrix data: items A(i,j) in storage order.
class RMD : public ZKData, public RM {
    ZK_DECLARE_OBJECT(RMD, ZKData)

public:
    RMD();
    RMD(int rows, int columns);
    RMD(const RMD& src);
    RMD(RMD&& src) noexcept;
    ~RMD() override;
    RMD& operator=(const RMD& src);
    RMD& operator=(RMD&& src) noexcept;
    RMD& operator=(const RM& m);
    RMD& operator=(double value);

    void Serialize(CArchive& ar) override;

    CString description() const override;
    int type_of_items() const override;
    CString item_label(int item) const override;
    unsigned int data_format() const override;
    void* item_ptr(int item) const override;
    int number_of_items() const override;
    void zero() override;
};

// Column vector data: items V(i).
class RCVD : public ZKData, public RCV {
    ZK_DECLARE_OBJECT(RCVD, ZKData)

public:
    RCVD();
    explicit RCVD(int n);
    RCVD(const RCVD& src);
    RCVD(RCVD&& src);  // copies the payload
    ~RCVD() override;
    RCVD& operator=(const RCVD& src);
    RCVD& operator=(RCVD&& src);  // copies the payload
    RCVD& operator=(const RCV& v);
    RCVD& operator=(double value);

    void Serialize(CArchive& ar) override;

    CString description() const override;
    int type_of_items() const override;
    CString item_label(int item) const override;
    unsigned int data_format() const override;
    void* item_ptr(int item) const override;
    int number_of_items() const override;
    void zero() override;
};

// Row vector data: items V(i); zero is that of ZKData.
class RRVD : public ZKData, public RRV {
    ZK_DECLARE_OBJECT(RRVD, ZKData)

public:
    RRVD();
    explicit RRVD(int n);
    RRVD(const RRVD& src);
    RRVD(RRVD&& src);  // copies the payload
    ~RRVD() override;
    RRVD& operator=(const RRVD& src);
    RRVD& operator=(RRVD&& src);  // copies the payload
    RRVD& operator=(const RRV& v);
    RRVD& operator=(double value);

    void Serialize(CArchive& ar) override;

    CString description() const override;
    int type_of_items() const override;
    CString item_label(int item) const override;
    unsigned int data_format() const override;
    void* item_ptr(int item) const override;
    int number_of_items() const override;
    using ZKData::zero;
};

class RMO : public ZKObject, public RM {
    ZK_DECLARE_OBJECT(RMO, ZKObject)

public:
    RMO();
    RMO(int rows, int columns);
    RMO(const RMO& src);
    RMO(RMO&& src) noexcept;
    ~RMO() override;
    RMO& operator=(const RMO& src);
    RMO& operator=(RMO&& src) noexcept;
    RMO& operator=(const RM& m);
    RMO& operator=(double value);

    void Serialize(CArchive& ar) override;
};

class RCVO : public ZKObject, public RCV {
    ZK_DECLARE_OBJECT(RCVO, ZKObject)

public:
    RCVO();
    explicit RCVO(int n);
    RCVO(const RCVO& src);
    RCVO(RCVO&& src);  // copies the payload
    ~RCVO() override;
    RCVO& operator=(const RCVO& src);
    RCVO& operator=(RCVO&& src);  // copies the payload
    RCVO& operator=(const RCV& v);
    RCVO& operator=(double value);

    void Serialize(CArchive& ar) override;
};

class RRVO : public ZKObject, public RRV {
    ZK_DECLARE_OBJECT(RRVO, ZKObject)

public:
    RRVO();
    explicit RRVO(int n);
    RRVO(const RRVO& src);
    RRVO(RRVO&& src);  // copies the payload
    ~RRVO() override;
    RRVO& operator=(const RRVO& src);
    RRVO& operator=(RRVO&& src);  // copies the payload
    RRVO& operator=(const RRV& v);
    RRVO& operator=(double value);

    void Serialize(CArchive& ar) override;
};
