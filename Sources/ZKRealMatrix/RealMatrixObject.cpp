// Object variants of the dense matrices: ZKObjects over the matrix payload.

#include "ZKRealMatrix/ZKRealMatrixData.h"

#include "ClassLib/CArchive.h"

// Gives three matrix classes their ZKObject side, each of them being a ZKObject and an RM payload
// at once. Construction, assignment and scalar fill go to the RM, RCV or RRV base, while Serialize
// writes the object part first and the matrix part second. Loading runs through the same two
// calls, so their order is part of the archive format.
ZK_IMPLEMENT_OBJECT(RMO, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(RCVO, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(RRVO, ZKObject, 1)

// ---- RMO ----

RMO::RMO() = default;
RMO::RMO(int rows, int columns) : RM(rows, columns) {}
RMO::RMO(const RMO& src) : ZKObject(src), RM(src) {}
// The ZKObject part is copied because src is an lvalue here; the matrix payload is what moves.
RMO::RMO(RMO&& src) noexcept : ZKObject(src), RM(std::move(static_cast<RM&>(src))) {}
RMO::~RMO() = default;

RMO& RMO::operator=(const RMO& src)
{
    ZKObject::operator=(src);
    RM::operator=(src);
    return *this;
}

RMO& RMO::operator=(RMO&& src) noexcept
{
    RM::operator=(std::move(static_cast<RM&>(src)));
    return *this;
}

RMO& RMO::operator=(const RM& m)
{
    RM::operator=(m);
    return *this;
}

RMO& RMO::operator=(double value)
{
    RM::operator=(value);
    return *this;
}

void RMO::Serialize(CArchive& ar)
{
    ZKObject::Serialize(ar);
    RM::Serialize(ar);
}

// ---- RCVO ----

RCVO::RCVO() = default;
RCVO::RCVO(int n) : RCV(n) {}
RCVO::RCVO(const RCVO& src) : ZKObject(src), RCV(src) {}
// The const cast selects the copying constructor of RCV, so src keeps its elements.
RCVO::RCVO(RCVO&& src) : ZKObject(src), RCV(static_cast<const RCV&>(src)) {}
RCVO::~RCVO() = default;

RCVO& RCVO::operator=(const RCVO& src)
{
    // Assigns the vector part alone; the ZKObject base of the target stays as it was.
    RCV::operator=(static_cast<const RCV&>(src));
    return *this;
}

RCVO& RCVO::operator=(RCVO&& src)
{
    return *this = static_cast<const RCVO&>(src);
}

RCVO& RCVO::operator=(const RCV& v)
{
    RCV::operator=(v);
    return *this;
}

RCVO& RCVO::operator=(double value)
{
    RCV::operator=(value);
    return *this;
}

void RCVO::Serialize(CArchive& ar)
{
    ZKObject::Serialize(ar);
    RM::Serialize(ar);
}

// ---- RRVO ----

RRVO::RRVO() = default;
RRVO::RRVO(int n) : RRV(n) {}
RRVO::RRVO(const RRVO& src) : ZKObject(src), RRV(src) {}
RRVO::RRVO(RRVO&& src) : ZKObject(src), RRV(static_cast<const RRV&>(src)) {}
RRVO::~RRVO() = default;

RRVO& RRVO::operator=(const RRVO& src)
{
    RRV::operator=(static_cast<const RRV&>(src));
    return *this;
}

RRVO& RRVO::operator=(RRVO&& src)
{
    // Forwards to the copy assignment above, so src is left unchanged.
    return *this = static_cast<const RRVO&>(src);
}

RRVO& RRVO::operator=(const RRV& v)
{
    RRV::operator=(v);
    return *this;
}

RRVO& RRVO::operator=(double value)
{
    RRV::operator=(value);
    return *this;
}

void RRVO::Serialize(CArchive& ar)
{
    ZKObject::Serialize(ar);
    RM::Serialize(ar);
}
