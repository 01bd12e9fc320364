// Data variants of the dense matrices: ZKData items over the matrix payload.

#include "ZKRealMatrix/ZKRealMatrixData.h"

#include "ClassLib/CArchive.h"

// Gives the dense matrix, the column vector and the row vector a ZKData side, so that their
// elements can be handled as numbered items. Items count from 1 in storage order, and the item
// count, label and pointer of a class have to agree on that numbering. Assigning one data object
// to another copies the ZKData part and then the numbers, while assigning a plain matrix, vector
// or number changes the numbers only. Archiving follows the same order, ZKData part first.
ZK_IMPLEMENT_OBJECT(RMD, ZKData, 1)
ZK_IMPLEMENT_OBJECT(RCVD, ZKData, 0)
ZK_IMPLEMENT_OBJECT(RRVD, ZKData, 1)

namespace {

constexpr int real_items = ZK_ITEM_REAL;
constexpr unsigned int vector_format = 2;

}  // namespace

// ---- RMD ----

RMD::RMD() = default;
RMD::RMD(int rows, int columns) : RM(rows, columns) {}
RMD::RMD(const RMD& src) : ZKData(src), RM(src) {}
// Only the matrix payload is moved. The named parameter src is an lvalue, so the ZKData part is
// copied.
RMD::RMD(RMD&& src) noexcept : ZKData(src), RM(std::move(static_cast<RM&>(src))) {}
RMD::~RMD() = default;

RMD& RMD::operator=(const RMD& src)
{
    ZKData::operator=(src);
    RM::operator=(src);
    return *this;
}

RMD& RMD::operator=(RMD&& src) noexcept
{
    ZKData::operator=(src);
    RM::operator=(std::move(static_cast<RM&>(src)));
    return *this;
}

RMD& RMD::operator=(const RM& m)
{
    RM::operator=(m);
    return *this;
}

RMD& RMD::operator=(double value)
{
    RM::operator=(value);
    return *this;
}

// Storing and loading share this order, so swapping the two calls would make existing archives
// unreadable.
void RMD::Serialize(CArchive& ar)
{
    ZKData::Serialize(ar);
    RM::Serialize(ar);
}

CString RMD::description() const
{
    return "ZKRealMatrixData";
}

int RMD::type_of_items() const
{
    return real_items;
}

CString RMD::item_label(int item) const
{
    CString label;
    // With no rows the divisor becomes 1, which avoids a division by zero. With 3 rows, item 5
    // gives 4 % 3 + 1 = 2 and 4 / 3 + 1 = 2, hence A(2,2).
    const int n = rows() > 0 ? rows() : 1;
    label.Format("A(%d,%d)", (item - 1) % n + 1, (item - 1) / n + 1);
    return label;
}

unsigned int RMD::data_format() const
{
    return vector_format;
}

// Takes items 1 to number_of_items() without a range check, and gives write access even through a
// const object.
void* RMD::item_ptr(int item) const
{
    return const_cast<double*>(get_data() + (item - 1));
}

int RMD::number_of_items() const
{
    return rows() * columns();
}

void RMD::zero()
{
    RM::zero();
}

// ---- RCVD ----

RCVD::RCVD() = default;
RCVD::RCVD(int n) : RCV(n) {}
RCVD::RCVD(const RCVD& src) : ZKData(src), RCV(src) {}
// Moving a vector copies it: the cast to a const reference selects the copy constructor, so src
// keeps its elements.
RCVD::RCVD(RCVD&& src) : ZKData(src), RCV(static_cast<const RCV&>(src)) {}
RCVD::~RCVD() = default;

RCVD& RCVD::operator=(const RCVD& src)
{
    ZKData::operator=(src);
    RCV::operator=(static_cast<const RCV&>(src));
    return *this;
}

RCVD& RCVD::operator=(RCVD&& src)
{
    return *this = static_cast<const RCVD&>(src);
}

RCVD& RCVD::operator=(const RCV& v)
{
    RCV::operator=(v);
    return *this;
}

RCVD& RCVD::operator=(double value)
{
    RCV::operator=(value);
    return *this;
}

void RCVD::Serialize(CArchive& ar)
{
    ZKData::Serialize(ar);
    // On loading, RM::Serialize looks at the dynamic type and throws unless the archived matrix
    // has exactly one column.
    RM::Serialize(ar);
}

CString RCVD::description() const
{
    return "ZKRealColumnVectorData";
}

int RCVD::type_of_items() const
{
    return real_items;
}

CString RCVD::item_label(int item) const
{
    CString label;
    label.Format("V(%i)", item);
    return label;
}

unsigned int RCVD::data_format() const
{
    return vector_format;
}

void* RCVD::item_ptr(int item) const
{
    return const_cast<double*>(&(*this)(item));
}

int RCVD::number_of_items() const
{
    return rows();
}

void RCVD::zero()
{
    RM::zero();
}

// ---- RRVD ----

RRVD::RRVD() = default;
RRVD::RRVD(int n) : RRV(n) {}
RRVD::RRVD(const RRVD& src) : ZKData(src), RRV(src) {}
RRVD::RRVD(RRVD&& src) : ZKData(src), RRV(static_cast<const RRV&>(src)) {}
RRVD::~RRVD() = default;

RRVD& RRVD::operator=(const RRVD& src)
{
    ZKData::operator=(src);
    RRV::operator=(static_cast<const RRV&>(src));
    return *this;
}

RRVD& RRVD::operator=(RRVD&& src)
{
    return *this = static_cast<const RRVD&>(src);
}

RRVD& RRVD::operator=(const RRV& v)
{
    RRV::operator=(v);
    return *this;
}

RRVD& RRVD::operator=(double value)
{
    RRV::operator=(value);
    return *this;
}

void RRVD::Serialize(CArchive& ar)
{
    ZKData::Serialize(ar);
    RM::Serialize(ar);
}

CString RRVD::description() const
{
    return "ZKRealRowVectorData";
}

int RRVD::type_of_items() const
{
    return real_items;
}

CString RRVD::item_label(int item) const
{
    CString label;
    label.Format("V(%i)", item);
    return label;
}

unsigned int RRVD::data_format() const
{
    return vector_format;
}

void* RRVD::item_ptr(int item) const
{
    return const_cast<double*>(&(*this)(item));
}

int RRVD::number_of_items() const
{
    // The single row makes columns the item count: a 1 x 5 vector has items V(1) to V(5).
    return columns();
}
