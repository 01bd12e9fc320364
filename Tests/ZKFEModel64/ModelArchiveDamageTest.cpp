// Damaged model archives: a stored model cut at every length and altered in single
// bytes. Each restore either fails with an engine or archive error or gives a model
// that can be checked and destroyed; none crashes, hangs or asks for memory the file
// cannot fill.
#include <gtest/gtest.h>

#include <chrono>

#include "ModelArchiveTestFixture.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKStream.h"

namespace {

typedef std::vector<unsigned char> Bytes;

class ModelArchiveDamageTest : public ModelArchiveTest {
 protected:
  // The damaged archives issue thousands of warnings: their counts must not suppress
  // the messages of later tests in the process; nor may a damaged archive leave its
  // process-wide merging strategy behind.
  void SetUp() override {
    saved_counts = ZKZeltoStreams::msgs_count;
    saved_strategy = ZKDataAttr::merge_continuous_domains_strategy;
    ModelArchiveTest::SetUp();
    build_model();
    ASSERT_FALSE(HasFatalFailure());
    CString name = path("good.arch").c_str();
    model->store_model_to_archive(name);
    good = file_bytes(path("good.arch"));
    ASSERT_GT(good.size(), 200u);
  }

  // Restores bytes into a fresh model, from a file or (in_memory) from the block as a
  // snapshot; the model is then destroyed. Returns what the restore raised (number -1:
  // it read a whole model).
  Failure restore(const Bytes& bytes, bool in_memory = false) {
    if (!in_memory) write_bytes(path("bad.arch"), bytes);
    Failure f;
    {
      auto restored = fresh_model();
      CString name = path("bad.arch").c_str();
      if (in_memory) {
        // The snapshot's block is read where it is and stays as it was.
        const Bytes kept = bytes;
        f = failure_of([&] { zk_restore_model_from_memory(*restored, bytes, name); });
        EXPECT_EQ(bytes, kept);
      } else {
        f = failure_of([&] { restored->restore_model_from_archive(name, 1); });
      }
      if (f.number == -1) {
        // A whole model read from damaged bytes must still answer for its parts.
        (void)model_fields(*restored);
      }
    }
    FE_Model_Ptr.set(model.get());
    return f;
  }

  void TearDown() override {
    ModelArchiveTest::TearDown();
    ZKZeltoStreams::msgs_count = saved_counts;
    ZKDataAttr::merge_continuous_domains_strategy = saved_strategy;
  }

  Bytes good;
  ZKIdsMapUM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>> saved_counts;
  ZKDataAttrRecord::MergeContinuousDomainsStrategy saved_strategy = ZKDataAttrRecord::OPTIMIZE_IM_SPEED;
};

// Cut at every length: nothing short of the whole file is a whole model, read from the
// file or from a snapshot's block.
TEST_F(ModelArchiveDamageTest, EveryCutFailsWithAnArchiveError) {
  for (const bool in_memory : {false, true}) {
    SCOPED_TRACE(in_memory ? "snapshot" : "file");
    for (std::size_t n = 0; n < good.size(); ++n) {
      const Failure f = restore(Bytes(good.begin(), good.begin() + static_cast<long>(n)), in_memory);
      EXPECT_GE(f.number, 0) << "cut at " << n;
      EXPECT_FALSE(f.text.empty()) << "cut at " << n;
    }
    EXPECT_EQ(restore(good, in_memory).number, -1);
  }
}

// Each byte replaced by values that make counts and ids huge, negative or zero: an
// error or a consistent model, quickly.
TEST_F(ModelArchiveDamageTest, EverySingleByteDamageFailsCleanlyOrReadsAModel) {
  const unsigned char values[] = {0x00, 0x80, 0xff};
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (unsigned char v : values) {
      if (good[i] == v) continue;
      Bytes bad = good;
      bad[i] = v;
      const auto start = std::chrono::steady_clock::now();
      const Failure f = restore(bad);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // A guard against unbounded loops and allocations (a restore takes milliseconds),
      // loose enough for a loaded machine.
      EXPECT_LT(seconds, 10.0) << "byte " << i << " = " << int(v);
      if (f.number >= 0) EXPECT_FALSE(f.text.empty()) << "byte " << i << " = " << int(v);
    }
  }
}

}  // namespace
