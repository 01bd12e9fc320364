// A project document for the tests of the document and its materials: it keeps the
// messages, log lines and settings it is given, answers its questions from a queue,
// and can be told that an analysis runs or that it runs with a display.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Project/MvDorsellDoc.h"
#include "ProjectTestSupport.h"

namespace mv_test {

class TestDorsellDoc : public CDorsellDoc {
 public:
  std::vector<std::pair<std::string, int>> messages;
  std::vector<std::string> log;
  std::deque<int> answers;  // answers to the questions in turn; Yes when empty
  std::map<std::string, std::string> settings;
  std::map<std::string, int> int_settings;
  bool batch = true;
  bool running = false;
  int snapshots = 0;
  std::vector<int> removed_items;
  CString folder = "/nonexistent";

  int show_message_box(const CString& text, int style) override {
    messages.emplace_back(text.GetString(), style);
    if (answers.empty()) return MV_IDYES;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void report(const CString& text, int) override { log.emplace_back(text.GetString()); }
  bool is_batch_mode() const override { return batch; }
  bool is_analysis_running() const override { return running; }
  void take_undo_snapshot() override { ++snapshots; }
  void remove_analysis_item(int kind) override { removed_items.push_back(kind); }
  // A value kept as the other type cannot be read (13), as the registry answers.
  long read_setting(const char* name, CString& value) override {
    auto it = settings.find(name);
    if (it == settings.end()) return int_settings.count(name) != 0 ? 13 : 2;
    value = it->second.c_str();
    return 0;
  }
  long read_setting(const char* name, int& value) override {
    auto it = int_settings.find(name);
    if (it == int_settings.end()) return settings.count(name) != 0 ? 13 : 2;
    value = it->second;
    return 0;
  }
  void write_setting(const char* name, const CString& value) override { settings[name] = value.GetString(); }
  void write_setting(const char* name, int value) override { int_settings[name] = value; }
  CString program_folder() const override { return folder; }

  // The file: the general information, then the number of walls and their records.
  void Serialize(CArchive& ar) override {
    general_info.Serialize(ar);
    walls.Serialize(ar);
  }

  bool has_message(const std::string& text) const {
    for (const auto& m : messages)
      if (m.first == text) return true;
    return false;
  }
};

// Loads the general information of version v, then the records, then the sentinel.
template <class Read>
int load_after_general_info(TestDorsellDoc& doc, int v, const Bytes& records, Read read) {
  int sentinel = 0;
  zk_test::load_bytes(cat({general_info_bytes(v), records, i32(kSentinel)}), [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    read(ar);
    ar >> sentinel;
  });
  return sentinel;
}

template <class T>
T* add(Mv_ObjectList& list, int id, const char* name = "") {
  T* m = mv_list_append(list, new T);
  m->id = id;
  m->name = name;
  return m;
}

}  // namespace mv_test
