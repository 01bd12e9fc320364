// The model archive: a whole model through a file and back, the header layout, version
// numbers and their gates, foreign GUIDs, archives of another model class, and files
// that are no archive or are cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "ModelArchiveTestFixture.h"
#include "Platform/Process.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKOutputRegister/ZKStepDataItems.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKStep/ZKStep.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Builds a short CString as CArchive stores it: one length byte, then the characters without a
// terminator. "ZKFEModel" becomes 10 bytes, the first of them 9. It serves for texts below 255
// characters, as longer ones are stored with a wider length.
Bytes string_form(const std::string& s) {
  Bytes b(s.size() + 1);
  b[0] = static_cast<unsigned char>(s.size());
  std::memcpy(b.data() + 1, s.data(), s.size());
  return b;
}

// Where the header's class name starts: signature, version text, 16 GUID bytes.
constexpr std::size_t CLASS_NAME_AT = 1 + 21 + 1 + 43 + 16;

// Works on its own copy of the bytes. The new name may be longer or shorter than the old one, so
// the old is erased and the new inserted at offset 82, and whatever follows moves along unchanged.
Bytes with_class_name(Bytes bytes, const std::string& name) {
  const Bytes old = string_form("ZKFEModel");
  // Proves that the name really stands at the computed offset. If the header ever changes its
  // layout, this fails here and not as an odd error of the restore.
  EXPECT_TRUE(std::equal(old.begin(), old.end(), bytes.begin() + CLASS_NAME_AT));
  bytes.erase(bytes.begin() + CLASS_NAME_AT, bytes.begin() + CLASS_NAME_AT + old.size());
  const Bytes now = string_form(name);
  bytes.insert(bytes.begin() + CLASS_NAME_AT, now.begin(), now.end());
  return bytes;
}

// The version text replaced by another of the same length (43 characters).
Bytes with_version_text(Bytes bytes, const std::string& text) {
  // The length byte in front of the text is not rewritten, so a text of another length would
  // disagree with it and spoil what follows.
  EXPECT_EQ(text.size(), 43u);
  std::copy(text.begin(), text.end(), bytes.begin() + 1 + 21 + 1);
  return bytes;
}

TEST_F(ModelArchiveTest, AModelComesBackFieldByField) {
  build_model();
  // A failed ASSERT inside build_model leaves that function alone, not the test, so the test has
  // to ask before it goes on with a model half built.
  ASSERT_FALSE(HasFatalFailure());
  // Taken before the store, so a store that altered the model would show in the comparison with
  // the restored one.
  const std::vector<std::string> stored = model_fields(*model);
  // What the input and the settings above gave, by hand: node 7 is the fifth node,
  // kN and kPa are the second entries of their unit tables, m the first.
  for (const char* line :
       {"task_name=wall", "task_title=Wall A", "dimension=2", "model_tag=77", "node 5=7 at5 -3.000000 4.000000",
        "group 1 element 2=11 2 3", "group 2=6 spandrel", "group 2 element 1=20 3 4 7", "element type 1=2 strip",
        "geometry 1=ZK2DGeometry 3 plate 0.300000", "material 1=ZKMaterial 9 brick", "unit 0=kN 1", "unit 1=m 0",
        "unit 5=kPa 1", "guid 15=16", "zip_options=-mx=1", "step_load_add_execs_allowance=4",
        "extra rhs 1=2 1 2.500000", "extra rhs 2=5 2 -0.750000", "load case contribution 1=4 0.500000",
        "load case contribution 2=1 -1.250000"})
    EXPECT_NE(std::find(stored.begin(), stored.end(), line), stored.end()) << line;

  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  // The store must leave the caller's name as it was given, since the restore below uses the same
  // variable.
  EXPECT_EQ(std::string(name.GetString()), path("model.arch"));
  auto restored = fresh_model();
  restored->restore_model_from_archive(name, 0);
  EXPECT_EQ(model_fields(*restored), stored);
  EXPECT_STREQ(restored->archive_class_name, "ZKFEModel");
  EXPECT_EQ(restored->model_state, 1);
  EXPECT_NE(out.str().find(" Zelto execution has been restored from the file: " + path("model.arch") +
                           " into module: ZKFEModel\n\n " + std::string(77, '*')),
            std::string::npos)
      << out.str();
  EXPECT_NE(msg.str().find("Zelto execution has been restored from the file"), std::string::npos);
}

// The step snapshot: the same bytes as the archive file, into a block that still holds
// an older, longer snapshot, and the model back field by field from them.
TEST_F(ModelArchiveTest, AStepSnapshotHoldsTheFileBytesAndComesBackFieldByField) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> stored = model_fields(*model);
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  const Bytes file = file_bytes(path("model.arch"));
  ASSERT_GT(file.size(), 100u);

  // The block is three times too long and filled with 0xAB, so the store has to cut it to the size
  // of the image. Old bytes left behind the image would make the comparison fail.
  Bytes room(file.size() * 3, 0xAB);
  zk_store_model_to_memory(*model, room);
  EXPECT_EQ(room, file);
  // Stored again (the class maps of the archive before still filled): the same bytes.
  zk_store_model_to_memory(*model, room);
  EXPECT_EQ(room, file);

  auto restored = fresh_model();
  // The test writes no file of this name. The bytes come from room, and the path merely names the
  // source in the message checked below.
  zk_restore_model_from_memory(*restored, room, CString(path("snapshot").c_str()));
  EXPECT_EQ(model_fields(*restored), stored);
  EXPECT_NE(out.str().find("restored from the file: " + path("snapshot") + " into module: ZKFEModel"),
            std::string::npos);
  // The restored model stores what it was restored from.
  Bytes again;
  zk_store_model_to_memory(*restored, again);
  EXPECT_EQ(again, file);
}

// The step snapshot's own form, read back into the model's objects: after the step moved
// a node, changed a group and an element and reduced the load of the step computed, the
// model comes back field by field, into the same objects, and to the very bytes of its
// archive file; the parts a step leaves alone are not in it.
constexpr const char* kTwoSteps = "LOAD CASE 1\nSTEP ID 1 STATIC LOAD CASE 1 * 2.0\nSTEP ID 2 STATIC LOAD CASE 1 * 3.0\n";

TEST_F(ModelArchiveTest, AStepSnapshotReadsTheModelBackIntoItsObjects) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(run(kTwoSteps).number, -1);
  CString name = path("before.arch").c_str();
  model->store_model_to_archive(name);
  const Bytes before = file_bytes(path("before.arch"));
  const std::vector<std::string> stored = model_fields(*model);
  Bytes snapshot;
  // The step id as third argument selects the step's own form, which leaves out what a step does
  // not change and is therefore smaller than the archive. Without the argument the store gives the
  // full archive image.
  zk_store_model_to_memory(*model, snapshot, 2);
  EXPECT_LT(snapshot.size(), before.size());
  // The addresses are noted because the restore has to write into the objects that are there: a
  // pointer to a node, an element or another step must still be good afterwards.
  ZKNode* const node = &model->nodes(2);
  ZKElement* const element = &model->element_groups(2).elements(1);
  ZKStep* const untouched = model->steps(1);

  // The edits below touch a coordinate, an element's volume and incidences, a group's name, a
  // step's multiplier and the model's time, so each of these has to be in the snapshot for the
  // comparison to hold.
  node->coords(1) = 99.0;
  element->set_volume(5.0);
  element->incidences(1).set_ref_id(7, -1);
  model->element_groups(1).name = "moved";
  // Two casts are needed: the first takes the plain pointer out of the array's entry, the second
  // gives null if step 2 is no load step.
  auto* step = dynamic_cast<ZKLoadStep*>(static_cast<ZKStep*>(model->steps(2)));
  ASSERT_NE(step, nullptr);
  step->multipliers(1) = 0.75;
  model->current_time = 8.0;
  // The step id must be the one the snapshot was stored with, since it is checked on reading.
  zk_restore_model_from_memory(*model, snapshot, CString(path("snapshot").c_str()), 2);

  EXPECT_EQ(model_fields(*model), stored);
  EXPECT_EQ(&model->nodes(2), node);
  EXPECT_EQ(&model->element_groups(2).elements(1), element);
  EXPECT_EQ(static_cast<ZKStep*>(model->steps(1)), untouched);
  // Step 2 is looked up again because the test does not ask it to stay the same object. Its
  // multiplier returns from 0.75 to the 3.0 of the input.
  EXPECT_DOUBLE_EQ(dynamic_cast<ZKLoadStep*>(static_cast<ZKStep*>(model->steps(2)))->multipliers(1), 3.0);
  name = path("after.arch").c_str();
  model->store_model_to_archive(name);
  // A stricter check than model_fields: any archived value that came back different shows here,
  // even one the field list does not print.
  EXPECT_EQ(file_bytes(path("after.arch")), before);
}

// Snapshots larger than the block they are stored into: a text longer than any buffer
// and many nodes, into blocks empty, short, of the image's size and longer, and again
// into the block the store before left. Each time the bytes of the archive file; a step
// snapshot read back stores its very bytes again.
TEST_F(ModelArchiveTest, ASnapshotLargerThanItsBlockHoldsTheFileBytes) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(run(kTwoSteps).number, -1);
  const struct {
    const char* what;
    std::function<void()> grow;
  } models[] = {
      {"a long title", [this] { model->task_title = std::string(200000, 't').c_str(); }},
      {"many nodes",
       [this] {
         // Builds one long input line with the nodes 100 to 6099. For i = 8 it adds " 108 8.25 1":
         // id 108, x = 8.25 and y = 8 % 7 = 1.
         std::string joints = "JOINT COORDINATES";
         for (int i = 0; i < 6000; ++i)
           joints += " " + std::to_string(100 + i) + " " + std::to_string(i) + ".25 " + std::to_string(i % 7);
         // In a lambda, ASSERT returns from the lambda alone, which is why the loop asks
         // HasFatalFailure after calling grow.
         ASSERT_EQ(run(joints + "\n").number, -1);
       }},
  };
  // Both entries grow the same model, one after the other, so "many nodes" still has the title of
  // 200000 characters.
  for (const auto& m : models) {
    SCOPED_TRACE(m.what);
    m.grow();
    ASSERT_FALSE(HasFatalFailure());
    CString name = path("model.arch").c_str();
    model->store_model_to_archive(name);
    const Bytes file = file_bytes(path("model.arch"));
    // Makes sure that the block of 1000 bytes below really is too short and has to grow during the
    // store.
    ASSERT_GT(file.size(), 150000u);
    const struct {
      const char* what;
      std::size_t size;
    } blocks[] = {{"empty", 0}, {"short", 1000}, {"of the image's size", file.size()}, {"longer", 2 * file.size()}};
    for (const auto& b : blocks) {
      SCOPED_TRACE(b.what);
      Bytes room(b.size, 0xAB);
      zk_store_model_to_memory(*model, room);
      EXPECT_EQ(room, file);
      // The block now has exactly the size of the image, so this store runs to its very end
      // without room to spare.
      zk_store_model_to_memory(*model, room);
      EXPECT_EQ(room, file);
    }
    Bytes snapshot(1000, 0xCD);
    zk_store_model_to_memory(*model, snapshot, 2);
    const Bytes first = snapshot;
    // A change the restore has to undo. Without it the later comparisons could pass even if
    // nothing had been read.
    model->current_time = 8.0;
    zk_restore_model_from_memory(*model, snapshot, CString(path("snapshot").c_str()), 2);
    // Reading must leave the block as it was, so that one snapshot can serve for more than one
    // restore.
    EXPECT_EQ(snapshot, first);
    zk_store_model_to_memory(*model, snapshot, 2);
    // The restored model gives the same step snapshot again, and into a block of just that size.
    EXPECT_EQ(snapshot, first);
    name = path("after.arch").c_str();
    model->store_model_to_archive(name);
    EXPECT_EQ(file_bytes(path("after.arch")), file);
  }
}

// The step snapshot's output requests and monitor texts: requests that store the
// snapshot's bytes at the restore stay the very objects, their one-entry caches emptied
// as a read empties them; a request changed, added or removed since, a monitor row or
// series added, come back as they were stored. Either way the model stores its archive
// file of before the snapshot again, byte for byte.
ZKOutputRequest* request_at(ZKFEModel& m, int i) {
  // Gives the request at a position counted from 1, or null when the entry holds an object of
  // another class, which dynamic_cast reports.
  return dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(m.output_requests(i)));
}

TEST_F(ModelArchiveTest, AStepSnapshotKeepsThePartsThatStillStoreItsBytes) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(run(kTwoSteps).number, -1);
  for (const char* note : {"NodesTable", "PierMonitor"}) {
    // The new entry takes the request as its object and the request's name as its note. The
    // "renamed" case below changes just the note, so the restore has to compare notes as well as
    // objects.
    Op_UM<ZKObject*>& slot = model->output_requests.GetAtAdd();
    auto* request = new ZKOutputRequest(3, ZK_OUT_MONITOR_2, 1);
    CString name = "DISPLACEMENTS";
    request->requested_names.AddF(name);
    request->requested_data_ids.Add(4);
    request->get_items_interval(1).to = 2;
    slot = request;
    slot.data_note(note);
  }
  // Locates the series, opens a record for time t and writes two values into it, in this order,
  // since the values go to the series and record selected last. For t = 0.5 they are 1.0 and -0.5.
  auto record = [](ZKFEModel& m, const char* series, double t, const char* label) {
    m.monitor_2.locate_name_id(series, 2, 0);
    m.monitor_2.store_data_header_info(series, 2, t, 0);
    m.monitor_2.store_data_value(2.0 * t, label, "m");
    m.monitor_2.store_data_value(-t, "Uy", "m");
  };
  record(*model, "PierMonitor", 0.5, "Ux");
  // Any attribute will do: it gives the cache of a request a pointer that is not null, so that its
  // reset can be seen.
  ZKDataAttr* const some_attr = model->output_register.data_attr(1);
  ASSERT_NE(some_attr, nullptr);
  CString name = path("before.arch").c_str();
  model->store_model_to_archive(name);
  const Bytes before = file_bytes(path("before.arch"));

  struct Case {
    const char* what;
    std::function<void(ZKFEModel&)> change;
    // True when request 1 must be the very same object after the restore. False asks nothing about
    // its address, as the requests may then be made anew.
    bool kept;
  } cases[] = {
      {"left alone", [](ZKFEModel&) {}, true},
      {"flags changed", [](ZKFEModel& m) { request_at(m, 2)->flags |= ZK_OUT_CSV; }, false},
      {"an id found",
       [](ZKFEModel& m) {
         // As the paths that find an id note it.
         request_at(m, 2)->requested_data_ids(1) = 5;
         ZKOutputRequest::note_edit();
       },
       false},
      {"items changed", [](ZKFEModel& m) { request_at(m, 2)->get_items_interval(1).by = 2; }, false},
      {"renamed", [](ZKFEModel& m) { m.output_requests(2).data_note("Other"); }, false},
      {"one added",
       [](ZKFEModel& m) {
         Op_UM<ZKObject*>& slot = m.output_requests.GetAtAdd();
         slot = new ZKOutputRequest;
         slot.data_note("Late");
       },
       false},
      {"one removed", [](ZKFEModel& m) { m.output_requests.RemoveAtF(m.output_requests.GetSize(), 1); }, false},
      {"a monitor row added", [&](ZKFEModel& m) { record(m, "PierMonitor", 1.0, "Ux"); }, true},
      {"a monitor label changed", [&](ZKFEModel& m) { record(m, "PierMonitor", 1.0, "Rz"); }, true},
      {"a monitor series added", [&](ZKFEModel& m) { record(m, "Other", 1.0, "Ux"); }, true},
  };
  // The cases share one model. Each restore has to bring it back to its first state, or the cases
  // after it fail as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes snapshot;
    zk_store_model_to_memory(*model, snapshot, 2);
    const int count = model->output_requests.GetSize();
    // The cache is filled after the snapshot, so the -1, -1 and null expected below must come from
    // the restore. They are expected whether the object was kept or read anew, since a cached
    // pointer could refer to data that was replaced.
    ZKOutputRequest* const first = request_at(*model, 1);
    first->cached_id = 1;
    first->cached_step = 2;
    first->cached_attribute = some_attr;
    c.change(*model);
    model->current_time = 8.0;
    zk_restore_model_from_memory(*model, snapshot, CString(path("snapshot").c_str()), 2);
    // Fatal, because request_at below reaches into the array.
    ASSERT_EQ(model->output_requests.GetSize(), count);
    ZKOutputRequest* const now = request_at(*model, 1);
    ASSERT_NE(now, nullptr);
    if (c.kept) EXPECT_EQ(now, first);
    EXPECT_EQ(now->cached_id, -1);
    EXPECT_EQ(now->cached_step, -1);
    EXPECT_EQ(now->cached_attribute, nullptr);
    name = path("after.arch").c_str();
    model->store_model_to_archive(name);
    EXPECT_EQ(file_bytes(path("after.arch")), before);
  }
}

// The step snapshot's monitor rows: a row added grows the archive file by its values
// and the snapshot not at all. A step taken back comes back to the rows of before,
// whether the step added rows, series or components, rewrote or dropped rows the
// snapshot saw, or a row was rewritten since the snapshot before: the model stores its
// archive file of before the step again, byte for byte.
TEST_F(ModelArchiveTest, AStepTakenBackComesBackToTheMonitorRowsOfBefore) {
  // Writes the given number of components at time t, the k-th with the value k * t - 0.25. For t =
  // 4 and three values these are 3.75, 7.75 and 11.75.
  auto record = [](ZKFEModel& m, const char* series, double t, int values) {
    m.monitor_2.locate_name_id(series, 2, 0);
    m.monitor_2.store_data_header_info(series, 2, t, 0);
    for (int k = 1; k <= values; ++k) m.monitor_2.store_data_value(k * t - 0.25, "U", "m");
  };
  // The first value of the series' open record written once more.
  auto rewrite = [](ZKFEModel& m, const char* series, double v) {
    m.monitor_2.locate_name_id(series, 2, 0);
    // The counter tells which component the next value belongs to. Set back to 0, it makes the
    // value replace the first one of the open record instead of following the last.
    m.monitor_2.component_counter = 0;
    m.monitor_2.store_data_value(v, "U", "m");
  };
  // Stores the model under the given name and hands back the bytes of the file, so that two states
  // can be compared as a whole.
  auto archive = [&](const char* file) {
    CString name = path(file).c_str();
    model->store_model_to_archive(name);
    return file_bytes(path(file));
  };
  struct Case {
    const char* what;
    // before_step runs between the first and the second snapshot, in_step after the second. The
    // restore undoes in_step but must keep what before_step did.
    std::function<void(ZKFEModel&)> before_step, in_step;
  } cases[] = {
      {"rows added", [](ZKFEModel&) {}, [&](ZKFEModel& m) { record(m, "Pier", 4.0, 2), record(m, "Pier", 5.0, 2); }},
      {"a series and a component added", [](ZKFEModel&) {},
       [&](ZKFEModel& m) { record(m, "Pier", 4.0, 3), record(m, "Wall", 4.0, 1); }},
      {"the last row rewritten", [](ZKFEModel&) {}, [&](ZKFEModel& m) { rewrite(m, "Spandrel", 99.0); }},
      {"rows of before dropped", [](ZKFEModel&) {},
       [](ZKFEModel& m) {
         // With the anchor at row 1, the revert drops rows that were there when the snapshot was
         // taken. Cutting off added rows is then not enough: the restore has to put the lost ones
         // back.
         m.monitor_2.time_anchor_row = 1;
         m.monitor_2.revert_to_best_iteration(0);
       }},
      {"a row rewritten since the snapshot before", [&](ZKFEModel& m) { rewrite(m, "Pier", -7.0); },
       [&](ZKFEModel& m) { rewrite(m, "Pier", 8.0), record(m, "Pier", 4.0, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build_model();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(run(kTwoSteps).number, -1);
    // Pier gets two components and Spandrel one, each at three times, so the series differ in
    // width and a row taken from the wrong one would show.
    for (double t : {1.0, 2.0, 3.0}) record(*model, "Pier", t, 2), record(*model, "Spandrel", t, 1);
    Bytes snapshot;
    // This first snapshot is overwritten below and not restored. It is there so that the second
    // one is stored after an earlier one, as in a run of several steps.
    zk_store_model_to_memory(*model, snapshot, 2);
    c.before_step(*model);
    // Taken after before_step, so in the last case it holds the rewritten value -7.0. A second
    // snapshot that relied on the row as the first one saw it would come back with another value
    // and fail.
    const Bytes before = archive("before.arch");
    zk_store_model_to_memory(*model, snapshot, 2);
    c.in_step(*model);
    zk_restore_model_from_memory(*model, snapshot, CString(path("snapshot").c_str()), 2);
    EXPECT_EQ(archive("after.arch"), before);
  }
  Bytes snapshot, later;
  zk_store_model_to_memory(*model, snapshot, 2);
  const Bytes file = archive("before.arch");
  // Adds one record to each series: two values for Pier and one for Spandrel, three in all.
  record(*model, "Pier", 6.0, 2), record(*model, "Spandrel", 6.0, 1);
  zk_store_model_to_memory(*model, later, 2);
  // The archive grows by the three values and by whatever else a record adds; the snapshot grows
  // by the latter alone. The difference of the two growths is 3 * 8 = 24 bytes.
  EXPECT_EQ(archive("after.arch").size() - file.size() - (later.size() - snapshot.size()), 3 * sizeof(double));
}

// The step snapshot's monitor-set items are read into the items there: an item of the
// stored class stays the very object and ends as a new item read from the snapshot would
// (no database, cached lists, data pointers or scratch left from the output); an item of
// another class there, items added or removed since, come back as stored. The archive
// file of before the snapshot is stored again byte for byte, and the look-up by name
// finds the items at their ids and no item the snapshot lacks.
std::string unarchived_state(const ZKData_MONITOR_SET& s) {
  // Prints state that an item gathers in use into one text, so a single comparison covers it and a
  // mismatch shows the fields side by side. Pointers are printed as set or not set, because
  // addresses differ between two equal items.
  std::ostringstream o;
  o << (s.data_ptr != nullptr) << (s.previous_data_ptr != nullptr) << (s.owned_block != nullptr)
    << (s.current_record != nullptr) << (static_cast<ZKObject*>(s.current_record_ids) != nullptr) << ' '
    << s.records.GetSize() << ' ' << s.global_values.number_of_items << ' ' << s.global_values.type_of_items << ' '
    << s.global_values.item_labels.GetSize() << ' ' << s.global_values.description.GetString() << '|'
    << s.signed_in_location.GetSize() << ' ' << s.item_int_scratch << ' ' << s.item_real_scratch << ' '
    << s.item_text_scratch.GetString() << '|' << s.shrunk_label_length << ' ' << s.database_stamps[0] << ' '
    << s.database_stamps[1] << ' ' << s.data_kind << ' ' << s.cached_item_count << ' ' << s.cached_labels.GetSize()
    << ' ' << s.cached_units.GetSize() << ' ' << s.current_row << ' ' << s.series_index << ' '
    << s.number_of_items() << ' ' << s.location_id.GetSize();
  for (int i = 1; i <= s.location_id.GetSize(); ++i) o << ' ' << s.location_id(i);
  return o.str();
}

// What an output leaves in a monitor-set item besides its archive.
void use_as_an_output_would(ZKData_MONITOR_SET& s, ZKObject* data) {
  s.data_ptr = data;
  s.previous_data_ptr = data;
  // The item now holds the one pointer to this array, so whoever clears the field also has to free
  // the memory. The object given to current_record_ids below is in the same position.
  s.owned_block = new unsigned char[8];
  s.records.SetSize(2, -1);
  // Points into records, so it is taken after SetSize, which may move the entries. A restore that
  // empties records has to clear this pointer with them.
  s.current_record = &s.records(1);
  s.global_values.number_of_items = 3;
  s.global_values.type_of_items = 5;
  s.global_values.description = "Data";
  CString label = "Ux";
  s.global_values.item_labels.AddF(label);
  s.current_record_ids = new AB_UM<int, int>;
  s.signed_in_location.Add(4);
  s.item_int_scratch = 5;
  s.item_real_scratch = 1.5;
  s.item_text_scratch = "x";
  s.shrunk_label_length = 3;
  s.database_stamps[0] = s.database_stamps[1] = 2;
  s.data_kind = 1;
  s.cached_item_count = 1;
  s.cached_labels.AddF(label);
  s.cached_units.AddF(label);
  s.current_row = 2;
  s.series_index = 1;
  // The item may have no locations, and then there is no first entry to change.
  if (s.location_id.GetSize() > 0) s.location_id(1) = 7;
}

TEST_F(ModelArchiveTest, AStepSnapshotReadsItsMonitorSetItemsIntoTheItemsThere) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(run(kTwoSteps).number, -1);
  // Locating a series that does not exist yet creates it and enters its monitor-set item in the
  // output register, where the look-ups below find it.
  for (const char* series : {"PierMonitor", "WallMonitor"}) model->monitor_2.locate_name_id(series, 2, 0);
  ZKOutputRegister& reg = model->output_register;
  // Finds an item's id by its label. A result below 1 means that there is none, which the check
  // for the series "Late" relies on.
  auto id_of = [&reg](const char* label) { return reg.find_data_attr(label, "OUTPUT_DATA", -1, 0); };
  // Gives null for an entry of another class, so the tests can also use it to ask what kind of
  // item stands at an id.
  auto set_at = [&reg](int id) { return dynamic_cast<ZKData_MONITOR_SET*>(reg.data_attr(id)); };
  const int pier = id_of("MONITOR_SET_2_PIERMONITOR");
  const int wall = id_of("MONITOR_SET_2_WALLMONITOR");
  ASSERT_NE(set_at(pier), nullptr);
  ASSERT_NE(set_at(wall), nullptr);
  // Looks for the first entry that is neither null nor a monitor set. One case below puts a
  // monitor set in its place, and the restore must bring back an item of the stored class.
  int other = 0;  // an item of another class
  for (int i = 1; i <= reg.GetSize() && other == 0; ++i)
    if (reg.data_attr(i) != nullptr && set_at(i) == nullptr) other = i;
  ASSERT_GE(other, 1);
  // Kept as a copy of the text, because the item it is read from may be replaced during the cases.
  const CString other_class = reg.data_attr(other)->GetRuntimeClass()->m_lpszClassName;
  CString name = path("before.arch").c_str();
  model->store_model_to_archive(name);
  const Bytes before = file_bytes(path("before.arch"));
  // An item just constructed is the measure: after a restore the item must not differ from it in
  // any of the printed fields, whatever an output left there.
  const std::string unread = unarchived_state(ZKData_MONITOR_SET());

  struct Case {
    const char* what;
    std::function<void(ZKFEModel&)> change;
    // True when the item at pier must stay the same object. Where false, the object there was
    // replaced or taken out, so its old address means nothing any more.
    bool kept;
  } cases[] = {
      {"left alone", [](ZKFEModel&) {}, true},
      {"used by an output", [&](ZKFEModel& m) { use_as_an_output_would(*set_at(pier), &m.monitor_2); }, true},
      {"renamed",
       [&](ZKFEModel&) {
         // The look-up by name works with the label, so the restore has to bring back name, label
         // and set number together, and the old label must lead to the item again.
         set_at(pier)->monitored_name = "Other";
         set_at(pier)->label_text = "MONITOR_SET_2_OTHER";
         set_at(pier)->set_number = 1;
       },
       true},
      {"another class there", [&](ZKFEModel&) { reg(pier) = new ZKData_STEP_ID; }, false},
      {"a monitor set where another class was",
       [&](ZKFEModel&) { reg(other) = new ZKData_MONITOR_SET("Intruder", 2, 0); }, true},
      {"an item added", [](ZKFEModel& m) { m.monitor_2.locate_name_id("Late", 2, 0); }, true},
      {"the last removed", [&](ZKFEModel&) { reg.RemoveAtF(reg.GetSize(), 1); }, true},
      {"taken out of the register",
       [&](ZKFEModel&) {
         // The location type is read before the removal, because the item is no longer in the
         // register afterwards. remove_data answers with the id it removed.
         const unsigned int at = static_cast<unsigned int>(set_at(pier)->get_loc_type());
         ASSERT_EQ(reg.remove_data("MONITOR_SET_2_PIERMONITOR", at, pier), pier);
       },
       false},
      {"the last replaced by another series",
       [&](ZKFEModel& m) {
         // Wall has to be the last entry for this case: taking it out and adding "Late" then
         // leaves the register with the same number of entries but another item at the end, which
         // a check of the size alone would miss.
         ASSERT_EQ(reg.GetSize(), wall);
         const unsigned int at = static_cast<unsigned int>(set_at(wall)->get_loc_type());
         ASSERT_EQ(reg.remove_data("MONITOR_SET_2_WALLMONITOR", at, wall), wall);
         m.monitor_2.locate_name_id("Late", 2, 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes snapshot;
    zk_store_model_to_memory(*model, snapshot, 2);
    const int count = reg.GetSize();
    // Noted before the change, as the change may put another object at this id.
    ZKData_MONITOR_SET* const held = set_at(pier);
    c.change(*model);
    zk_restore_model_from_memory(*model, snapshot, CString(path("snapshot").c_str()), 2);
    ASSERT_EQ(reg.GetSize(), count);
    ZKData_MONITOR_SET* const now = set_at(pier);
    ASSERT_NE(now, nullptr);
    if (c.kept) EXPECT_EQ(now, held);
    // The state outside the archive has to be that of a new item, even in the case where the item
    // was filled as by an output.
    EXPECT_EQ(unarchived_state(*now), unread);
    EXPECT_EQ(std::string(now->monitored_name), "PierMonitor");
    EXPECT_EQ(now->set_number, 2);
    EXPECT_EQ(now->get_data_id(), pier);
    ASSERT_NE(reg.data_attr(other), nullptr);
    EXPECT_EQ(std::string(reg.data_attr(other)->GetRuntimeClass()->m_lpszClassName), std::string(other_class));
    EXPECT_EQ(id_of("MONITOR_SET_2_PIERMONITOR"), pier);
    EXPECT_EQ(id_of("MONITOR_SET_2_WALLMONITOR"), wall);
    // The series "Late" was added after the snapshot, so its label must be gone from the look-up
    // by name and not just from the array.
    EXPECT_LT(id_of("MONITOR_SET_2_LATE"), 1);
    name = path("after.arch").c_str();
    model->store_model_to_archive(name);
    EXPECT_EQ(file_bytes(path("after.arch")), before);
  }
}

// The register writes its entries in the form of the array they are kept in, whatever
// their class, a null entry included: a file of the register reads as one of the array.
TEST_F(ModelArchiveTest, TheRegisterStoresItsEntriesAsTheirArrayDoes) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(run(kTwoSteps).number, -1);
  for (const char* series : {"PierMonitor", "WallMonitor"}) model->monitor_2.locate_name_id(series, 2, 0);
  // A copy, so that the null entry added below does not reach the model's own register.
  ZKOutputRegister copy(model->output_register);
  // The extra entry has no object. Both ways of storing must write it alike.
  copy.SetSize(copy.GetSize() + 1, -1);
  ASSERT_GE(copy.GetSize(), 3);
  // The setting is shared by all objects of the process, so its value is kept here and put back
  // once both files are written.
  const int info = ZKObject::info_for_object;
  ZKObject::info_for_object &= ~1;  // the entries alone
  auto stored = [&](const std::string& name, const std::function<void(CArchive&)>& write) {
    // These maps remember which classes have been written to an archive. Emptied before each
    // store, they let both files start from the same state. Otherwise the second file could differ
    // from the first for that reason alone.
    ZKObject::class_version_heap_ptr->RemoveAll();
    ZKObject::class_name_heap_ptr->RemoveAll();
    CFile file(path(name).c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    write(ar);
    // The archive is closed before its file, since closing writes out what is still in its buffer.
    ar.Close();
    file.Close();
    return file_bytes(path(name));
  };
  const Bytes by_register = stored("register.arch", [&](CArchive& ar) { copy.Serialize(ar); });
  // The qualified name goes past the register's override and runs the array's own Serialize on the
  // same object.
  const Bytes by_array = stored("array.arch", [&](CArchive& ar) { copy.ZKOutputRegisterEntries::Serialize(ar); });
  ZKObject::info_for_object = info;
  // Guards the comparison below, which two empty files would pass as well.
  EXPECT_GT(by_array.size(), 100u);
  EXPECT_EQ(by_register, by_array);
}

// A step snapshot taken after an edit of the requests holds the edit, though the one
// before held the same requests unedited: a restore that reads them back (for the flag
// a step's solution set) gives the edited requests, byte for byte as the archive file
// stored them after the edit.
TEST_F(ModelArchiveTest, AStepSnapshotAfterAnEditOfTheRequestsHoldsTheEdit) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(run(kTwoSteps).number, -1);
  Op_UM<ZKObject*>& slot = model->output_requests.GetAtAdd();
  auto* made = new ZKOutputRequest(3, ZK_OUT_MONITOR_2, 1);
  made->add_request("DISPLACEMENTS");
  made->get_items_interval(1).to = 2;
  slot = made;
  slot.data_note("NodesTable");

  struct Case {
    const char* what;
    std::function<void(ZKOutputRequest&)> edit;
  } cases[] = {
      {"items", [](ZKOutputRequest& r) { r.get_items_interval(1).by = 2; }},
      {"a name added", [](ZKOutputRequest& r) { r.add_request("REACTIONS"); }},
      {"an id added", [](ZKOutputRequest& r) { r.add_request(1); }},
      {"names deleted", [](ZKOutputRequest& r) { r.delete_requests(); }},
      {"domains deleted", [](ZKOutputRequest& r) { r.delete_domains(); }},
      {"copied from another",
       [](ZKOutputRequest& r) {
         ZKOutputRequest other(3, r.flags, 0);
         r = other;
       }},
  };
  // The edits add up, since the cases work on the same request: each starts from the state the one
  // before restored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes unedited, edited;
    // Not read back. It lets the store meet the requests unedited first, so that a later store
    // that reused their old bytes would be found out.
    zk_store_model_to_memory(*model, unedited, 2);
    c.edit(*request_at(*model, 1));
    CString name = path("edited.arch").c_str();
    model->store_model_to_archive(name);
    const Bytes archive = file_bytes(path("edited.arch"));
    zk_store_model_to_memory(*model, edited, 2);
    // Changes the request after the snapshot, so the restore cannot leave it as it is and has to
    // take the requests from the stored bytes.
    request_at(*model, 1)->flags |= ZK_OUT_SUPPRESSED;
    zk_restore_model_from_memory(*model, edited, CString(path("snapshot").c_str()), 2);
    ASSERT_NE(request_at(*model, 1), nullptr);
    EXPECT_EQ(request_at(*model, 1)->flags & ZK_OUT_SUPPRESSED, 0u);
    name = path("after.arch").c_str();
    model->store_model_to_archive(name);
    // The archive was written after the edit, so equality shows that the edit itself survived and
    // not just that the flag is gone.
    EXPECT_EQ(file_bytes(path("after.arch")), archive);
  }
}

// A step snapshot fits the step it was taken for and the steps the model had then: any
// other restore is refused with a clear error.
TEST_F(ModelArchiveTest, AStepSnapshotFitsOnlyItsStep) {
  struct Case {
    const char* what;
    int stored_at, restored_at;
    const char* more_input;
  } cases[] = {
      {"another step", 2, 1, ""},
      {"a step added since", 2, 2, "STEP ID 3 STATIC LOAD CASE 1 * 4.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a model of its own, because the second one adds a step that would otherwise
    // stay for whatever follows.
    new_model();
    prepare(*model);
    build_model();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(run(kTwoSteps).number, -1);
    Bytes snapshot;
    zk_store_model_to_memory(*model, snapshot, c.stored_at);
    // In the first case the input is empty and changes nothing; the mismatch then comes from the
    // step id alone. In the second the ids agree, but the model has three steps where the snapshot
    // knew two.
    ASSERT_EQ(run(c.more_input).number, -1);
    const Failure f = failure_of([&] {
      zk_restore_model_from_memory(*model, snapshot, CString(path("snapshot").c_str()), c.restored_at);
    });
    // 303 is the number of a failed assertion, and the message quotes the condition that did not
    // hold.
    EXPECT_EQ(f.number, 303) << f.text;
    EXPECT_NE(f.text.find("snapshot step == current step"), std::string::npos) << f.text;
  }
  // A step that is not there has no snapshot.
  const Failure f = failure_of([&] {
    // The input made the steps 1 and 2, so 9 names none and the store itself must raise.
    Bytes snapshot;
    zk_store_model_to_memory(*model, snapshot, 9);
  });
  EXPECT_EQ(f.number, 303) << f.text;
}

TEST_F(ModelArchiveTest, RestoredExtentsComeFromTheNodes) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  auto restored = fresh_model();
  restored->restore_model_from_archive(name, 0);
  // x in {0, 1.5, 1.5, 0, -3}, y in {0, 0, 2.25, 2.25, 4}: ranges 4.5 and 4.
  EXPECT_EQ(restored->min_x, -3.0);
  EXPECT_EQ(restored->max_x, 1.5);
  EXPECT_EQ(restored->min_y, 0.0);
  EXPECT_EQ(restored->max_y, 4.0);
  // The extent is the larger of the two ranges, here the one in x: 1.5 - (-3) = 4.5.
  EXPECT_EQ(restored->max_extent, 4.5);
}

TEST_F(ModelArchiveTest, EvalAssignmentsAreRestoredAndEvaluated) {
  ASSERT_EQ(run("EVAL =span=2.5\n").number, -1);
  ASSERT_EQ(ZKFEModel::eval_assignments.GetSize(), 1);
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  // The assignments are static and shared by all models. Without emptying them the check below
  // would find the old entry even if the archive held none.
  ZKFEModel::eval_assignments.RemoveAll();
  auto restored = fresh_model();
  restored->restore_model_from_archive(name, 0);
  ASSERT_EQ(ZKFEModel::eval_assignments.GetSize(), 1);
  EXPECT_STREQ(ZKFEModel::eval_assignments(1), "=span=2.5");
}

TEST_F(ModelArchiveTest, HeaderLayout) {
  // Sixteen different bytes, 0xA0 to 0xAF, so that a changed order or a shifted block would show.
  for (int i = 0; i < 16; ++i) model->analysis_guid[i] = static_cast<unsigned char>(0xA0 + i);
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  const Bytes bytes = file_bytes(path("model.arch"));
  Bytes expected = string_form("ZELTO ARCHIVE VERSION");
  const Bytes version = string_form("ZeltoWin64 Version 8.0.0 Build 25561 modif.");
  expected.insert(expected.end(), version.begin(), version.end());
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<unsigned char>(0xA0 + i));
  const Bytes class_name = string_form("ZKFEModel");
  expected.insert(expected.end(), class_name.begin(), class_name.end());
  // Schema numbers of ZKFEModel (51) and ZKObject (2), then the model state word 1.
  for (unsigned v : {51u, 2u, 1u})
    for (int k = 0; k < 4; ++k) expected.push_back(static_cast<unsigned char>(v >> (8 * k)));
  // Fatal, because the next line reads this many bytes from the start of the file: 82 up to the
  // class name, 10 for the name and 3 * 4 for the numbers, 104 in all. The numbers are stored low
  // byte first, so 51 is 0x33 followed by three zeros.
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())), expected);
}

struct VersionNumberCase {
  const char* text;
  const char* number;
};

TEST(ModelArchiveVersion, VersionNumberOfAVersionText) {
  // Digits that belong to a word are passed over: the 64 in "ZeltoWin64" and the 3 in "3D" do not
  // count. The number may have two parts or three, and a text without one gives an empty string.
  const VersionNumberCase cases[] = {
      {"ZeltoWin64 Version 8.0.0 Build 25561 modif.", "8.0.0"},
      {"ZeltoWin Version 5.6.9 Build 1", "5.6.9"},
      {"Zelto 3D 2.1.1", "2.1.1"},
      {"2D model 4.2", "4.2"},
      {"2.1.1", "2.1.1"},
      {"Version x", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(zk_archive_version_number(c.text), c.number) << c.text;
}

struct VersionCompareCase {
  const char* a;
  const char* b;
  int sign;
};

TEST(ModelArchiveVersion, VersionNumbersCompareAsNumbers) {
  // Parts are compared as numbers from the left, so 10 is above 9 in "5.10.0" against "5.9.9". A
  // missing part counts as 0, which makes "5.7" equal to "5.7.0".
  const VersionCompareCase cases[] = {
      {"10.0.0", "5.7.0", 1},  // as text "10.0.0" would sort first
      {"5.7.0", "5.7.0", 0},  {"5.6.9", "5.7.0", -1}, {"5.7", "5.7.0", 0},
      {"5.10.0", "5.9.9", 1}, {"2.1.10", "2.1.2", 1}, {"2.1.0", "2.1.1", -1},
  };
  for (const auto& c : cases) {
    const int r = zk_compare_version_numbers(c.a, c.b);
    // Reduces the result to -1, 0 or 1, as the size of the value is not part of what the test
    // asks.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST_F(ModelArchiveTest, ANewerVersionNumberReadsTheVersionGatedFields) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  // Version 10.0.0 is chosen because as text it sorts before 5.7.0: gates that compared text would
  // take the archive for an old one and skip fields. The build number is a digit shorter to keep
  // the text at 43 characters.
  write_bytes(path("model.arch"),
              with_version_text(file_bytes(path("model.arch")), "ZeltoWin64 Version 10.0.0 Build 2556 modif."));
  auto restored = fresh_model();
  restored->restore_model_from_archive(name, 0);
  EXPECT_EQ(restored->model_tag, 77);
  // 0.0625 is a power of two and so exact in binary, which allows a comparison without tolerance.
  EXPECT_EQ(restored->negligible_element_contribution_coeff, 0.0625);
  EXPECT_EQ(model_fields(*restored), model_fields(*model));
}

struct BadFileCase {
  const char* what;
  std::function<Bytes(const Bytes&)> make;  // from a good archive
  int number;                               // -2: any error
};

TEST_F(ModelArchiveTest, FilesThatAreNoWholeArchiveFailClearly) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  CString good_name = path("good.arch").c_str();
  model->store_model_to_archive(good_name);
  const Bytes good = file_bytes(path("good.arch"));
  // The cases go from no header at all to a file that lacks just its last byte. The cut after the
  // header keeps 82 + 10 = 92 bytes, so the class name is whole and the data behind it are gone.
  const BadFileCase cases[] = {
      {"empty file", [](const Bytes&) { return Bytes(); }, 321},
      {"text file",
       [](const Bytes&) {
         const std::string t = "hello, no archive here\n";
         return Bytes(t.begin(), t.end());
       },
       321},
      {"wrong signature",
       [](const Bytes& b) {
         Bytes c = b;
         // Byte 0 is the length, so byte 21 is the last letter of the 21-letter signature: the N
         // of VERSION becomes M while the length still fits.
         c[21] = 'M';
         return c;
       },
       321},
      {"version text without digits",
       [](const Bytes& b) { return with_version_text(b, "ZeltoWin64 Version x.x.x Build ????? modif."); }, 321},
      {"cut after the header", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + CLASS_NAME_AT + 10); }, -2},
      {"cut in the middle",
       [](const Bytes& b) { return Bytes(b.begin(), b.begin() + static_cast<long>(b.size() / 2)); }, -2},
      {"one byte short", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 1); }, -2},
  };
  for (const auto& c : cases) {
    write_bytes(path("bad.arch"), c.make(good));
    auto restored = fresh_model();
    CString name = path("bad.arch").c_str();
    const Failure f = failure_of([&] { restored->restore_model_from_archive(name, 0); });
    // Where a cut file fails depends on the field it breaks off in, so these cases ask for some
    // error and not for a certain one. A whole read would give -1.
    if (c.number == -2)
      EXPECT_GE(f.number, 0) << c.what << ": " << f.text;
    else
      EXPECT_EQ(f.number, c.number) << c.what << ": " << f.text;
    if (c.number == 321)
      EXPECT_NE(f.text.find("Archive version ZeltoWin64 Version 8.0.0 Build 25561 modif. methods cannot read old "
                            "archive version"),
                std::string::npos)
          << c.what << ": " << f.text;
    EXPECT_FALSE(f.text.empty()) << c.what;
  }
  auto restored = fresh_model();
  CString missing = path("no_such.arch").c_str();
  // A file that is not there has its own number, 402, distinct from the 321 of a file that is no
  // archive.
  EXPECT_EQ(failure_of([&] { restored->restore_model_from_archive(missing, 0); }).number, 402);
}

// ---- foreign GUIDs ----

int box_answer = 0;
// The hook is a plain function pointer and can carry no state, so its answer and the count of its
// calls go through variables at namespace scope. Each case sets both before the restore.
int box_calls = 0;
int answer_box(LPCTSTR, UINT) {
  ++box_calls;
  return box_answer;
}

struct GuidCase {
  const char* what;
  bool silent;
  // What the message box returns if it is asked. In the silent case it is IDYES on purpose: the
  // restore must refuse without asking, so this answer must have no effect.
  int answer;
  int number;       // raised, -1 none
  bool takes_guid;  // the model has the archive's GUID afterwards
};

TEST_F(ModelArchiveTest, AForeignGuidIsReadOnlyWhenTheUserAgrees) {
  for (int i = 0; i < 16; ++i) model->analysis_guid[i] = 0x11;
  model->task_name = "archived";
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  const GuidCase cases[] = {
      {"silent", true, IDYES, 326, false},
      {"answered yes", false, IDYES, -1, true},
      {"answered no", false, IDNO, 326, false},
      {"cancelled", false, IDCANCEL, 326, false},
  };
  // The command line and the hook belong to the whole process and are put back at the end. The
  // loop uses EXPECT and not ASSERT, so a failed case does not return before that.
  const std::vector<std::string> saved = zk::platform::command_line();
  AFX_MESSAGE_BOX_HOOK saved_hook = AfxSetMessageBoxHook(&answer_box);
  for (const auto& c : cases) {
    zk::platform::set_command_line(c.silent ? std::vector<std::string>{"test", "/Silent"}
                                            : std::vector<std::string>{"test"});
    box_answer = c.answer;
    box_calls = 0;
    err.str("");
    auto restored = fresh_model();
    // Differs from the 0x11 of the archive, which makes the archive a foreign one. Afterwards the
    // first byte tells whose GUID the model has.
    for (int i = 0; i < 16; ++i) restored->analysis_guid[i] = 0x22;
    const Failure f = failure_of([&] { restored->restore_model_from_archive(name, 0); });
    EXPECT_EQ(f.number, c.number) << c.what << ": " << f.text;
    EXPECT_EQ(box_calls, c.silent ? 0 : 1) << c.what;
    EXPECT_EQ(restored->analysis_guid[0], c.takes_guid ? 0x11 : 0x22) << c.what;
    // A refused archive must leave the model's data alone too: the name is still the "Zelto" of a
    // fresh model.
    EXPECT_STREQ(restored->task_name, c.takes_guid ? "archived" : "Zelto") << c.what;
    // The warning belongs to an accepted foreign archive alone, so it is compared with takes_guid
    // in both directions.
    EXPECT_EQ(err.str().find("Warning: Attempt to read incompatible archive. Operation endorsed.") != std::string::npos,
              c.takes_guid)
        << c.what << ": " << err.str();
  }
  AfxSetMessageBoxHook(saved_hook);
  zk::platform::set_command_line(saved);
}

// ---- archives of another model class ----

struct OtherClassCase {
  const char* class_name;
  const char* words;  // the module words pushed back
};

TEST_F(ModelArchiveTest, AnArchiveOfAnotherClassSwitchesToItsModule) {
  model->task_name = "archived";
  CString stored = path("model.arch").c_str();
  model->store_model_to_archive(stored);
  const Bytes bytes = file_bytes(path("model.arch"));
  const OtherClassCase cases[] = {
      {"ZKStructures", "LOAD SELECT"},
      {"ZKStructuresTransport", "REPLACE"},
  };
  for (const auto& c : cases) {
    write_bytes(path("other.arch"), with_class_name(bytes, c.class_name));
    err.str("");
    auto restored = fresh_model();
    // A name other than the archived one, to show that no field of the other class's archive was
    // read into this model.
    restored->task_name = "running";
    // Stands for input that has not been read yet. The pushed words have to come before it, and it
    // must still be there after them.
    set_input("TASK");
    CString name = path("other.arch").c_str();
    // With 0 as second argument the restore may switch modules: for a foreign class it puts the
    // commands for the target module into the input. With 1 it leaves the input alone.
    restored->restore_model_from_archive(name, 0);
    EXPECT_STREQ(restored->task_name, "running") << c.class_name;
    EXPECT_STREQ(restored->archive_class_name, c.class_name);
    EXPECT_NE(err.str().find("Attempt to restore archive of module " + std::string(c.class_name) +
                             " into running module ZKFEModel. Loading the target module."),
              std::string::npos)
        << err.str();
    std::string pushed;
    // Reads up to the empty word that marks the end of the input, so the text also ends with the
    // TASK that was there before.
    for (std::string w = next_word(); !w.empty(); w = next_word()) pushed += w + " ";
    EXPECT_EQ(pushed, "MODULE TYPE \"" + std::string(c.class_name) + "\" " + c.words + " RESTORE FROM \"" +
                          path("other.arch") + "\" TASK ");
  }
}

TEST_F(ModelArchiveTest, WithoutSwitchAnArchiveOfAnotherClassLeavesTheModel) {
  model->task_name = "archived";
  CString stored = path("model.arch").c_str();
  model->store_model_to_archive(stored);
  write_bytes(path("other.arch"), with_class_name(file_bytes(path("model.arch")), "ZKStructures"));
  auto restored = fresh_model();
  restored->task_name = "running";
  set_input("TASK");
  CString name = path("other.arch").c_str();
  restored->restore_model_from_archive(name, 1);
  EXPECT_STREQ(restored->task_name, "running");
  EXPECT_EQ(next_word(), "TASK");  // nothing pushed
  EXPECT_NE(out.str().find("restored from the file: " + path("other.arch") + " into module: ZKStructures"),
            std::string::npos);
}

TEST_F(ModelArchiveTest, AClassNameThatIsNoIdentifierIsNotPutIntoTheInput) {
  CString stored = path("model.arch").c_str();
  model->store_model_to_archive(stored);
  // The class name goes into the input between quotes. A quote inside it would end the quoted text
  // early and let the rest be read as a command, so such a name must be refused before anything is
  // pushed.
  write_bytes(path("other.arch"), with_class_name(file_bytes(path("model.arch")), "ZK\" ; SYSTEM_TERMINATE"));
  auto restored = fresh_model();
  set_input("TASK");
  CString name = path("other.arch").c_str();
  const Failure f = failure_of([&] { restored->restore_model_from_archive(name, 0); });
  EXPECT_EQ(f.number, 303) << f.text;
  // The input still begins with its own first word, so nothing was put in front of it before the
  // error.
  EXPECT_EQ(next_word(), "TASK");
}

TEST_F(ModelArchiveTest, AnotherWorkDirectoryIsReportedAndTheCurrentOneKept) {
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  auto restored = fresh_model();
  // Set after the store: the archive holds the folder of the test, and the restore must report the
  // difference but keep this one.
  restored->work_directory = "/elsewhere";
  err.str("");
  restored->restore_model_from_archive(name, 0);
  EXPECT_STREQ(restored->work_directory, "/elsewhere");
  EXPECT_NE(err.str().find("Warning: Your current working directory /elsewhere differs from the restored ones " +
                           folder + ". The current working directory will be preserved."),
            std::string::npos)
      << err.str();
  // The same folder written in other letters is the same folder.
  std::string upper = folder;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char of a path may have.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  restored->work_directory = upper.c_str();
  err.str("");
  restored->restore_model_from_archive(name, 0);
  EXPECT_EQ(err.str().find("differs from the restored ones"), std::string::npos) << err.str();
}

TEST_F(ModelArchiveTest, ABasicsOnlyArchiveHoldsNoNodesOrGroups) {
  model->task_name = "basics";
  // This flag limits the archive to the basic data. It is stored with them, so the restored model
  // has it as well, as the last check shows.
  model->serialize_flags = 0x100;
  CString name = path("model.arch").c_str();
  model->store_model_to_archive(name);
  model = fresh_model();  // the model the input below fills
  // The model gets nodes and a group of its own first. Otherwise the zero counts below would hold
  // even if the restore left old objects standing.
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\nELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 2\n").number,
            -1);
  ASSERT_EQ(model->nodes.GetSize(), 2);
  ASSERT_EQ(model->element_groups.GetSize(), 1);
  model->restore_model_from_archive(name, 0);
  EXPECT_EQ(model->nodes.GetSize(), 0);
  EXPECT_EQ(model->element_groups.GetSize(), 0);
  EXPECT_STREQ(model->task_name, "basics");
  EXPECT_EQ(model->serialize_flags, 0x100u);
}

}  // namespace

namespace {

// A basics-only archive of a model with nodes holds the node ids and reference nodes
// but not the nodes: restoring and destroying it must stay sound.
TEST_F(ModelArchiveTest, ABasicsOnlyArchiveOfAModelWithNodesRestoresSoundly) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\n").number, -1);
  model->reference_nodes = model->nodes;
  model->serialize_flags = 0x100;
  CString name = path("nodes.arch").c_str();
  model->store_model_to_archive(name);
  model = fresh_model();  // with nodes and reference nodes of its own
  // Three nodes with other coordinates, where the archive has two: a list that was not replaced
  // would show by its size and by its values.
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 5 0 2 6 0 3 7 0\n").number, -1);
  model->reference_nodes = model->nodes;
  model->restore_model_from_archive(name, 0);
  EXPECT_EQ(model->nodes.GetSize(), 0);
  ASSERT_EQ(model->reference_nodes.GetSize(), 2);
  // Node 2 of the archive is at x = 1, that of the model before the restore was at 6.
  EXPECT_DOUBLE_EQ(model->reference_nodes(2).coords(1), 1.0);
  // Destroys the model within the test, so that a node released twice or through a stale pointer
  // shows here and not in a later step.
  model.reset();
}

}  // namespace

namespace {

// The fold expands to ((ar << a) << b) and so on, so the values are written in the order of the
// arguments. The type of each argument decides how many bytes it takes, which is why some callers
// cast.
template <class... T>
void put(CArchive& ar, const T&... values) {
  (ar << ... << values);
}

// A basics-only archive written field by field as model schema 42 lays it out: the
// fields of later schemas are left out. The schema number itself is still the current
// one; the caller puts 42 in its place.
void store_schema_42(ZKFEModel& m, const std::string& file_name) {
  CFile file(file_name.c_str(), CFile::modeCreate | CFile::modeWrite);
  CArchive ar(&file, CArchive::store);
  // Emptied so that the class versions are written as in a first archive. The number of ZKFEModel
  // must stand right behind the class name, where the caller replaces it.
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
  put(ar, CString(ZK_ARCHIVE_SIGNATURE), CString(ZK_ARCHIVE_PROGRAM_VERSION));
  const unsigned char guid[16] = {};
  ar.Write(guid, sizeof guid);
  put(ar, CString("ZKFEModel"));
  m.ZKObject::Serialize(ar);  // 51 for ZKFEModel, patched below
  // The flag is written as a literal, whatever the model has set, because this function leaves out
  // the nodes and the element groups.
  put(ar, m.model_state, uint32_t{0x100}, m.identifier_mode);
  put(ar, m.task_title, m.task_name, m.current_step_id, m.current_iteration, m.undeformed_coords, m.current_time,
      m.time_increment, m.last_time_increment, m.second_last_time_increment, m.dimension, m.space_type,
      m.analysis_type, m.displacement_error_rel, m.displacement_error_abs, m.energy_error, m.solver,
      m.solution_method, m.residual_error_rel, m.residual_error_abs, m.newmark_beta, m.newmark_gamma,
      m.damping_mass_coeff, m.damping_stiffness_coeff, m.time_integration_theta,
      static_cast<uint32_t>(m.time_integration_scheme), m.hughes_alpha, m.wilson_theta, m.iterations,
      m.slap_iterations, m.slap_saved_vectors, m.optimize_flags, m.strain_update_mode, m.fatigue_cycles,
      m.fatigue_cycles_recorded, m.fatigue_cycles_applied, m.fatigue_task, m.fatigue_max_fract_strain_mult,
      m.fatigue_cod_load_coeff, m.solver_block_size, m.extend_accuracy_factor, m.building_code);
  const ZKModelUnit* u = m.units;
  // The order is part of the format and is not the same for both halves: the stress name comes
  // third among the names, while the stress id comes last among the ids.
  put(ar, u[ZK_UNITS_FORCE].name, u[ZK_UNITS_LENGTH].name, u[ZK_UNITS_STRESS].name, u[ZK_UNITS_TEMPERATURE].name,
      u[ZK_UNITS_MASS].name, u[ZK_UNITS_TIME].name, u[ZK_UNITS_FORCE].id, u[ZK_UNITS_LENGTH].id,
      u[ZK_UNITS_TEMPERATURE].id, u[ZK_UNITS_MASS].id, u[ZK_UNITS_TIME].id, u[ZK_UNITS_STRESS].id, m.solve_lhs_bcs);
  m.supports.Serialize(ar);
  m.execution_time.Serialize(ar);
  m.lc_contributions.Serialize(ar);
  put(ar, m.step_stop_displacement_rel, m.step_stop_displacement_abs, m.step_stop_energy, m.step_stop_residual_rel,
      m.step_stop_residual_abs, m.iter_stop_displacement_rel, m.iter_stop_displacement_abs, m.iter_stop_energy,
      m.iter_stop_residual_rel, m.iter_stop_residual_abs, m.negligible_size_rel, m.negligible_size_abs,
      m.negligible_displacement_rel, m.negligible_displacement_abs, m.negligible_residual_rel,
      m.negligible_residual_abs, m.negligible_time_fraction, m.work_directory, m.report_task_disabled,
      m.report_location_disabled, m.report_location_step, m.report_after_input_lines, m.pardiso_required_accuracy,
      m.pardiso_request_pos_def_solver, m.best_iteration_criteria, m.step_load_reduction_allowance,
      m.reduce_step_load_coeff, m.min_lhs_bcs_master_node_coeff, m.min_lhs_bcs_slave_node_coeff,
      m.min_lhs_bcs_solution_coeff, m.sparse_map_indexing, m.store_file_name, m.store_each,
      m.periodic_archive_unit);
  // An archive holds no names for its fields, so the maps have to be written in this order. Two of
  // them exchanged would still load without an error, but into each other's place.
  SIdM<int, int>* maps[] = {&m.geometries_smart_ids_map,    &m.nodes_smart_ids_map,
                            &m.load_cases_smart_ids_map,    &m.steps_smart_ids_map,
                            &m.materials_smart_ids_map,     &m.functions_smart_ids_map,
                            &m.element_types_smart_ids_map, &m.element_groups_smart_ids_map};
  for (SIdM<int, int>* map : maps) map->Serialize(ar);
  m.generator.Serialize(ar);
  m.output_register.Serialize(ar);
  m.constraint_heap.Serialize(ar);
  // The reference nodes are written although the nodes are not, as in the basics-only archives
  // above.
  m.reference_nodes.Serialize(ar);
  m.geometries.Serialize(ar);
  m.load_cases.Serialize(ar);
  m.steps.Serialize(ar);
  m.materials.Serialize(ar);
  m.functions.Serialize(ar);
  m.element_types.Serialize(ar);
  m.arc_length.Serialize(ar);
  m.output_requests.Serialize(ar);
  m.monitor_1.Serialize(ar);
  m.monitor_2.Serialize(ar);
  m.calc_control.Serialize(ar);
  ar.Close();
  file.Close();
}

// Makes a record with a single slave. Node and dof of the master form its key in the set; slave
// node and coefficient tell records of the same key apart.
ZKMasterSlaveDeps dependence(int node, int dof, int slave_node, double coeff) {
  ZKMasterSlaveDeps d;
  d.master_node_id = node;
  d.master_dof_id = dof;
  d.slave_nodes.Add(slave_node);
  d.slave_dofs.Add(1);
  d.coeffs.Add(coeff);
  return d;
}

// An archive from before the dependence sets: its id maps become ordered sets, the first
// record of a key kept; the fields of later schemas take their defaults.
TEST_F(ModelArchiveTest, ASchema42ArchiveLoadsWithItsDependenceListsAsSets) {
  model->task_name = "old";
  model->lc_contributions.Add(ZKMasterSlavePair<int, double>{3, 0.75});
  // store_schema_42 does not write this field nor the two below it. They get values of their own
  // here, so that a restore that found them in the file would be noticed.
  model->step_load_add_execs_allowance = 6;
  model->zip_options = "-mx=9";
  model->gravity_accel = 3.5;
  // The first two records share the key 2, 1 and differ in slave and coefficient. The set can keep
  // one of them, so three records become two.
  const ZKMasterSlaveDeps records[] = {dependence(2, 1, 7, 0.5), dependence(2, 1, 8, 9.0), dependence(4, 2, 9, -1.0)};
  for (const char* name : {"ELIM_MASTER_SLAVE_DEPS", "FIXED_MASTER_SLAVE_DEPS"}) {
    // Builds the list in its older class, which the restore has to turn into a
    // ZKMasterSlaveDepsSet. The map counts from 1 and the array from 0, hence records[i - 1].
    auto* old = new ZKIdsObjectMap<ZKMasterSlaveDeps>;
    old->SetSize(3, -1);
    for (int i = 1; i <= 3; ++i) (*old)(i) = records[i - 1];
    model->constraint_heap.SetSize(model->constraint_heap.GetSize() + 1, -1);
    model->constraint_heap.GetAtF(model->constraint_heap.GetSize()) = old;
    model->constraint_heap.GetAtF(model->constraint_heap.GetSize()).data_note(name);
  }
  store_schema_42(*model, path("old.arch"));
  Bytes bytes = file_bytes(path("old.arch"));
  const std::size_t schema_at = CLASS_NAME_AT + string_form("ZKFEModel").size();
  // Makes sure that the schema number is where it is expected, at 82 + 10 = 92, before it is
  // overwritten. Changing one byte is enough, since it is stored low byte first and both 51 and 42
  // fit into a byte.
  ASSERT_EQ(bytes[schema_at], 51);
  bytes[schema_at] = 42;
  write_bytes(path("old.arch"), bytes);

  auto restored = fresh_model();
  // Neither the stored 3.5 nor a default: a field that schema 42 lacks must keep what the
  // restoring model had.
  restored->gravity_accel = 1.5;
  CString name = path("old.arch").c_str();
  restored->restore_model_from_archive(name, 0);
  EXPECT_STREQ(restored->task_name, "old");
  ASSERT_EQ(restored->lc_contributions.GetSize(), 1);
  EXPECT_EQ(restored->lc_contributions(1).master_val, 3);
  EXPECT_EQ(restored->lc_contributions(1).slave_val, 0.75);
  // Not the 6 of the stored model: here the missing field is set to its default. The two zip
  // fields below are treated the same way.
  EXPECT_EQ(restored->step_load_add_execs_allowance, 0);
  EXPECT_STREQ(restored->zip_executable, "c:\\Program Files\\7-Zip/7z.exe");
  EXPECT_STREQ(restored->zip_options, "");
  EXPECT_EQ(restored->gravity_accel, 1.5);  // kept
  for (const char* name : {"ELIM_MASTER_SLAVE_DEPS", "FIXED_MASTER_SLAVE_DEPS"}) {
    int index = 0;
    // Looks the entry up by its note. The cast gives null if the entry is still of the older
    // class, so the assertion below checks the conversion itself.
    auto* set = dynamic_cast<ZKMasterSlaveDepsSet*>(get_object_ptr(restored->constraint_heap, name, index, -1, 0));
    ASSERT_NE(set, nullptr) << name;
    ASSERT_EQ(set->wrapped.size(), 2u) << name;
    // The set is ordered by its key, so the record of master node 2 comes first and that of node 4
    // last. Slave 7 with 0.5 shows that the first record was kept and not the one with slave 8 and
    // 9.0.
    const ZKMasterSlaveDeps& first = *set->wrapped.begin();
    EXPECT_EQ(first.master_node_id, 2);
    EXPECT_EQ(first.slave_nodes(1), 7);
    EXPECT_EQ(first.coeffs(1), 0.5);
    EXPECT_EQ(set->wrapped.rbegin()->master_node_id, 4);
  }
}

}  // namespace
