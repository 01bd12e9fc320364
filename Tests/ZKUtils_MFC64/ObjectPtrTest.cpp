/*
 * Checks Op_UM holders from three sides: the exact bytes they write, the error numbers they raise
 * on bad input, and who owns the held object. Two small payload classes, one derived from the
 * other and each registered with its own schema number, are put into holders. The image tests
 * spell out the expected bytes number by number, compare them with what the holders store, and
 * load the bytes back into other holders. The payload classes share static counters that run on
 * from test to test, so a test compares them with a value it saved before and not with zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <typeinfo>

#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "RegistryTestSupport.h"
#include "ZKUtils/ZKData.h"

// Two payload classes; "ZKPtrPayloadA" sorts before "ZKPtrPayloadB".
class ZKPtrPayloadA : public ZKObject {
  ZK_DECLARE_OBJECT(ZKPtrPayloadA, ZKObject)

 public:
  // Constructors add one and the destructor takes one away, so a count that returns to its start
  // shows that each object was deleted exactly once. ZKPtrPayloadB is counted too, since its
  // constructors run these.
  ZKPtrPayloadA() { ++alive; }
  ZKPtrPayloadA(const ZKPtrPayloadA& src) : ZKObject(src), value(src.value) { ++alive; }
  ~ZKPtrPayloadA() override { --alive; }
  // Copies the value and leaves the ZKObject part alone. The count tells an assignment in place
  // from a replacement by a new copy, which the value by itself could not show.
  ZKPtrPayloadA& operator=(const ZKPtrPayloadA& src) {
    value = src.value;
    ++assignments;
    return *this;
  }
  // The base part must come first both ways, so that reading meets the fields in the order they
  // were written. ZKPtrPayloadB inherits this method, so its image also ends in a single value.
  void Serialize(CArchive& ar) override {
    ZKObject::Serialize(ar);
    if (ar.IsStoring())
      ar << value;
    else
      ar >> value;
  }
  int value = 0;
  static int alive;
  static int assignments;
};
int ZKPtrPayloadA::alive = 0;
int ZKPtrPayloadA::assignments = 0;
// The last argument is the schema number: the images below expect 5 for this class and 3 for
// ZKPtrPayloadB.
ZK_IMPLEMENT_OBJECT(ZKPtrPayloadA, ZKObject, 5)

class ZKPtrPayloadB : public ZKPtrPayloadA {
  ZK_DECLARE_OBJECT(ZKPtrPayloadB, ZKPtrPayloadA)

 public:
  ZKPtrPayloadB() = default;
  ZKPtrPayloadB(const ZKPtrPayloadB& src) = default;
  // Goes through the base operator, so assigning one ZKPtrPayloadB to another is counted in
  // assignments as well.
  ZKPtrPayloadB& operator=(const ZKPtrPayloadB& src) {
    ZKPtrPayloadA::operator=(src);
    return *this;
  }
};
ZK_IMPLEMENT_OBJECT(ZKPtrPayloadB, ZKPtrPayloadA, 3)

namespace {

using Holder = Op_UM<ZKObject*>;
using zk_test::Bytes;

class ObjectPtr : public ::testing::Test {
 protected:
  void SetUp() override { zk_test::register_test_host(); }
};

// Returns a bare pointer that the caller must give to a holder; assigning it to a holder passes
// the ownership on.
ZKPtrPayloadA* payload_a(int value) {
  auto* p = new ZKPtrPayloadA;
  p->value = value;
  return p;
}
ZKPtrPayloadB* payload_b(int value) {
  auto* p = new ZKPtrPayloadB;
  p->value = value;
  return p;
}

// Expects a ZKException* with that number from f; the holder's state is checked after.
template <class F>
int error_number_of(F f) {
  // The exception is thrown as a pointer, so it has to be released with Delete, and its number
  // must be read before that. A result of 0 means that f threw nothing; exceptions of other types
  // pass through to the test framework.
  try {
    f();
  } catch (ZKException* e) {
    const int n = e->get_exception_id();
    e->Delete();
    return n;
  }
  return 0;
}

TEST_F(ObjectPtr, EmptyHolderImage) {
  Holder h;
  h.data_note("n1");
  const Bytes bytes = zk_test::store([&](CArchive& ar) { h.Serialize(ar); });
  Bytes expected;
  zk_test::put32(expected, 2);  // Op_UM's schema
  zk_test::put32(expected, 2);  // ZKObject's schema
  zk_test::put_short_string(expected, "n1");
  // A class tag of 0 stands for no object, so neither a name nor a value follows it.
  zk_test::put32(expected, 0);
  EXPECT_EQ(bytes, expected);

  Holder back;
  // The target starts with an object, so the null check below proves that loading an empty image
  // clears what was held before.
  back = payload_a(1);
  zk_test::load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(static_cast<ZKObject*>(back), nullptr);
  EXPECT_EQ(back.data_note(), "n1");
}

TEST_F(ObjectPtr, FirstAndSecondHolderOfOneClassInAFreshArchive) {
  Holder first, second;
  first = payload_a(7);
  second = payload_a(8);
  second.data_note("s");
  const Bytes bytes = zk_test::store([&](CArchive& ar) {
    first.Serialize(ar);
    second.Serialize(ar);
  });
  Bytes expected;
  zk_test::put32(expected, 2);  // Op_UM
  zk_test::put32(expected, 2);  // ZKObject
  zk_test::put_short_string(expected, "");
  zk_test::put32(expected, 1);   // new class at position 1
  zk_test::put32(expected, 13);  // strlen("ZKPtrPayloadA")
  zk_test::put_text(expected, "ZKPtrPayloadA");
  zk_test::put32(expected, 5);  // ZKPtrPayloadA's schema; ZKObject's was written
  zk_test::put32(expected, 7);
  // The second holder: no schema numbers, its note, the known class at -1, the value.
  zk_test::put_short_string(expected, "s");
  zk_test::put32(expected, -1);
  zk_test::put32(expected, 8);
  EXPECT_EQ(bytes, expected);

  Holder a, b;
  // Loading must follow the order of storing: the second holder's tag -1 has a meaning only after
  // the first holder has entered the class name in the archive's map.
  zk_test::load(bytes, [&](CArchive& ar) {
    a.Serialize(ar);
    b.Serialize(ar);
  });
  ASSERT_NE(static_cast<ZKObject*>(b), nullptr);
  EXPECT_EQ(b->GetRuntimeClass(), RUNTIME_CLASS(ZKPtrPayloadA));
  EXPECT_EQ(static_cast<ZKPtrPayloadA*>(static_cast<ZKObject*>(a))->value, 7);
  EXPECT_EQ(static_cast<ZKPtrPayloadA*>(static_cast<ZKObject*>(b))->value, 8);
  EXPECT_EQ(b.data_note(), "s");
}

TEST_F(ObjectPtr, PositionsFollowTheSortedNames) {
  Holder h1, h2, h3;
  h1 = payload_b(1);
  h2 = payload_a(2);
  h3 = payload_b(3);
  // Trace of the writer's sorted map: h1 enters B at 1; h2 enters A, which also gets 1 and pushes
  // B to 2; h3 finds B known and writes -2. A positive tag brings in a name, a negative one refers
  // to the position at that moment.
  const Bytes bytes = zk_test::store([&](CArchive& ar) {
    h1.Serialize(ar);
    h2.Serialize(ar);
    h3.Serialize(ar);
  });
  Bytes expected;
  zk_test::put32(expected, 2);
  zk_test::put32(expected, 2);
  zk_test::put_short_string(expected, "");
  zk_test::put32(expected, 1);
  zk_test::put32(expected, 13);
  zk_test::put_text(expected, "ZKPtrPayloadB");
  // The chain's schema numbers run from the derived class to its base. As ZKPtrPayloadA's number
  // is written here, the second holder below has none between its name and its value.
  zk_test::put32(expected, 3);  // ZKPtrPayloadB
  zk_test::put32(expected, 5);  // ZKPtrPayloadA
  zk_test::put32(expected, 1);
  zk_test::put_short_string(expected, "");
  zk_test::put32(expected, 1);  // "ZKPtrPayloadA" sorts first
  zk_test::put32(expected, 13);
  zk_test::put_text(expected, "ZKPtrPayloadA");
  zk_test::put32(expected, 2);
  zk_test::put_short_string(expected, "");
  zk_test::put32(expected, -2);  // "ZKPtrPayloadB" moved to position 2
  zk_test::put32(expected, 3);
  EXPECT_EQ(bytes, expected);

  Holder r1, r2, r3;
  zk_test::load(bytes, [&](CArchive& ar) {
    r1.Serialize(ar);
    r2.Serialize(ar);
    r3.Serialize(ar);
  });
  EXPECT_EQ(r1->GetRuntimeClass(), RUNTIME_CLASS(ZKPtrPayloadB));
  EXPECT_EQ(r2->GetRuntimeClass(), RUNTIME_CLASS(ZKPtrPayloadA));
  EXPECT_EQ(r3->GetRuntimeClass(), RUNTIME_CLASS(ZKPtrPayloadB));
}

// The class tags of archive after archive, each begun with empty maps, against a map of
// names kept here: a class's position from an archive before, or from before a name that
// sorts ahead of it came in, must not be written again.
TEST_F(ObjectPtr, ClassTagsFollowEachArchivesOwnMap) {
  // Each row is one archive, each letter the payload class of one holder. The second row, for
  // example, gives the tags 1, -1, 1, -2, -1.
  const std::vector<std::vector<std::string>> archives = {
      {"A", "B", "A", "B"},
      {"B", "B", "A", "B", "A"},  // B at 1 from the archive before, then pushed to 2
      {"A"},
      {"B", "A", "A", "B", "B"},
      {"A", "B", "B", "A"},
  };
  for (std::size_t a = 0; a < archives.size(); ++a) {
    std::vector<Holder> holders(archives[a].size());
    // The cast gives both branches of the conditional the same pointer type; the object itself
    // stays a ZKPtrPayloadB.
    for (std::size_t i = 0; i < holders.size(); ++i)
      holders[i] = archives[a][i] == "A" ? payload_a(int(i)) : static_cast<ZKPtrPayloadA*>(payload_b(int(i)));
    const Bytes bytes = zk_test::store([&](CArchive& ar) {
      for (Holder& h : holders) h.Serialize(ar);
    });
    Bytes expected;
    std::vector<std::string> names;  // sorted, as the writer's map
    // A schema number is written once per archive, so these flags start anew for each row, just
    // like the names.
    bool holder_schema = false, a_schema = false, b_schema = false;
    for (std::size_t i = 0; i < holders.size(); ++i) {
      if (!holder_schema) {
        zk_test::put32(expected, 2);  // Op_UM
        zk_test::put32(expected, 2);  // ZKObject
        holder_schema = true;
      }
      zk_test::put_short_string(expected, "");
      const std::string name = "ZKPtrPayload" + archives[a][i];
      // Finds either the name itself or the place where it belongs, so one 1-based position serves
      // both as the known tag (negated) and as the new tag. It is computed before the insertion,
      // which may invalidate the iterator.
      auto at = std::lower_bound(names.begin(), names.end(), name);
      const int position = int(at - names.begin()) + 1;
      if (at != names.end() && *at == name) {
        zk_test::put32(expected, -position);
      } else {
        names.insert(at, name);
        zk_test::put32(expected, position);
        zk_test::put32(expected, int64_t(name.size()));
        zk_test::put_text(expected, name);
      }
      // The derived class's number goes before its base's. If an A came first, its 5 is already
      // out and a later B adds just the 3; if a B comes first, 3 and 5 follow each other.
      if (archives[a][i] == "B" && !b_schema) {
        zk_test::put32(expected, 3);
        b_schema = true;
      }
      if (!a_schema) {
        zk_test::put32(expected, 5);
        a_schema = true;
      }
      zk_test::put32(expected, int64_t(i));
    }
    EXPECT_EQ(bytes, expected) << "archive " << a;

    std::vector<Holder> back(holders.size());
    zk_test::load(bytes, [&](CArchive& ar) {
      for (Holder& h : back) h.Serialize(ar);
    });
    for (std::size_t i = 0; i < back.size(); ++i) {
      ASSERT_NE(static_cast<ZKObject*>(back[i]), nullptr) << "archive " << a << " holder " << i;
      EXPECT_EQ(back[i]->GetRuntimeClass(), archives[a][i] == "A" ? RUNTIME_CLASS(ZKPtrPayloadA)
                                                                   : RUNTIME_CLASS(ZKPtrPayloadB))
          << "archive " << a << " holder " << i;
    }
  }
}

TEST_F(ObjectPtr, BadClassTagsAndNamesAreRejected) {
  struct Case {
    const char* name;
    Bytes tail;  // after the schema numbers and an empty note
    int error;
  };
  // Puts the numbers first and then the bare characters of the text. The name length has to be
  // among the numbers, which lets a case state a length that does not fit its text.
  auto tail = [](std::initializer_list<int64_t> ints, const std::string& text = "") {
    Bytes b;
    for (int64_t v : ints) zk_test::put32(b, v);
    zk_test::put_text(b, text);
    return b;
  };
  const std::vector<Case> cases = {
      {"new tag beyond the next position", tail({3, 13}, "ZKPtrPayloadA"), 303},
      {"known tag outside the map", tail({-1}), 301},
      {"name length 0", tail({1, 0}), 303},
      {"negative name length", tail({1, -5}), 303},
      {"name longer than the archive", tail({1, 1000}, "ZKPtrPayloadA"), 303},
      {"unregistered class", tail({1, 9}, "ZKNoClass"), 303},
      {"class outside the holder's class", tail({1, 6}, "ZKData"), 303},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    zk_test::put32(bytes, 2);
    zk_test::put32(bytes, 2);
    zk_test::put_short_string(bytes, "");
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    // These stand where a schema number and a value would follow a good name, so the data does not
    // simply stop after the tail.
    zk_test::put32(bytes, 5);
    zk_test::put32(bytes, 0);
    // Narrower than Holder: ZKData is a ZKObject but not a ZKPtrPayloadA, and that is what the
    // last case relies on.
    Op_UM<ZKPtrPayloadA*> h;
    h = payload_a(1);
    zk_test::CapturedStreams streams;
    EXPECT_EQ(error_number_of([&] { zk_test::load(bytes, [&](CArchive& ar) { h.Serialize(ar); }); }), c.error)
        << c.name;
    // The holder had an object before the load, so a failed load must leave it empty and not with
    // its former object.
    EXPECT_EQ(static_cast<ZKPtrPayloadA*>(h), nullptr) << c.name;
  }
}

TEST_F(ObjectPtr, UnregisteredNameWritesTheLookupError) {
  Bytes bytes;
  zk_test::put32(bytes, 2);
  zk_test::put32(bytes, 2);
  zk_test::put_short_string(bytes, "");
  zk_test::put32(bytes, 1);
  zk_test::put32(bytes, 9);
  zk_test::put_text(bytes, "ZKNoClass");
  Holder h;
  // Has to exist before the load starts, since the message is written while the load fails.
  zk_test::CapturedStreams streams;
  EXPECT_EQ(error_number_of([&] { zk_test::load(bytes, [&](CArchive& ar) { h.Serialize(ar); }); }), 303);
  EXPECT_EQ(streams.err(), "\n\n ***Error - class not IMPLEMENTed SERIAL: ZKNoClass\n\n");
}

TEST_F(ObjectPtr, DeepCopyAndOwnership) {
  // The holders live in the inner block, so all of them are destroyed before the count is compared
  // at the end.
  const int alive = ZKPtrPayloadA::alive;
  {
    Holder a, b;
    a = payload_a(5);
    a.data_note("n");
    b = a;  // b empty: a new copy made by the object's factory
    ASSERT_NE(static_cast<ZKObject*>(b), static_cast<ZKObject*>(a));
    EXPECT_EQ(static_cast<ZKPtrPayloadA*>(static_cast<ZKObject*>(b))->value, 5);
    EXPECT_EQ(b.data_note(), "n");

    // Saved after the first copy, so that the assignment below is the one being measured.
    const int assignments = ZKPtrPayloadA::assignments;
    ZKObject* held = b;
    b = a;  // same class: assigned in place
    EXPECT_EQ(static_cast<ZKObject*>(b), held);
    EXPECT_EQ(ZKPtrPayloadA::assignments, assignments + 1);

    Holder c;
    // ZKPtrPayloadB derives from ZKPtrPayloadA, yet it counts as another class: assigning in place
    // would leave b with an object of the wrong class.
    c = payload_b(9);
    b = c;  // another class: replaced by a copy of c's object
    EXPECT_EQ(b->GetRuntimeClass(), RUNTIME_CLASS(ZKPtrPayloadB));

    ZKObject* mine = a;
    // Self-assignment through a second name; the address must not change, so the object is neither
    // deleted nor copied anew.
    Holder& same = a;
    a = same;
    EXPECT_EQ(static_cast<ZKObject*>(a), mine);

    a = static_cast<ZKObject*>(mine);  // the very object: kept
    EXPECT_EQ(static_cast<ZKObject*>(a), mine);

    // After detach the bare pointer is the sole link to the object, so it must be attached again
    // or it would leak. Attaching to the emptied holder returns nullptr, as there is no earlier
    // object to hand back.
    ZKObject* out = a.detach();
    EXPECT_EQ(static_cast<ZKObject*>(a), nullptr);
    EXPECT_EQ(a.attach(out), nullptr);
    // The objects change places but the notes stay with their holders: a keeps "n" although it now
    // holds the object of c.
    a.swap_ptrs(c);
    EXPECT_EQ(static_cast<ZKObject*>(c), mine);
    EXPECT_EQ(a.data_note(), "n");
    EXPECT_EQ(c.data_note(), "");

    Holder empty;
    c = empty;  // only the target holds an object: deleted
    EXPECT_EQ(static_cast<ZKObject*>(c), nullptr);
  }
  EXPECT_EQ(ZKPtrPayloadA::alive, alive);
}

TEST_F(ObjectPtr, ConstructionFromAnotherClassIsABadCast) {
  ZKData other;
  EXPECT_THROW(Holder h(static_cast<const ZKObject&>(other)), std::bad_cast);
  Holder h;
  // Assigning through the base reference still ends in bad_cast, so the call reaches the holder's
  // own operator, which does not take a ZKData.
  ZKObject& target = h;
  EXPECT_THROW(target = other, std::bad_cast);
}

// The hash multiplies by 131 and adds the next character as a signed number, wrapping at 32 bits;
// bit 31 is cleared at the end, so the result is never negative.
TEST_F(ObjectPtr, NoteHash) {
  struct Case {
    const char* note;
    int32_t hash;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"a", 97},
      {"ab", 97 * 131 + 98},  // 12805
      {"\xC8", 0x7FFFFFC8},   // -56 as 32 bits, bit 31 cleared
      // "abcde": 97, 12805, 1677554, 219759674, 28788517395; mod 2^32 3018713619; bit 31
      // cleared 871229971
      {"abcde", 871229971},
  };
  for (const Case& c : cases) {
    Holder h;
    h.data_note(c.note);
    EXPECT_EQ(h.get_hash_note(), c.hash) << c.note;
  }
}

}  // namespace
