// The Seismic parameters and Analysis parameters pages over the built-in Eurocode
// standard: the lists offered, a new ground type or spectrum type fills S, TB, TC and TD
// from EN 1998-1 Tables 3.2 and 3.3, a new importance class Gamma_I and ny, agr gives
// ag = Gamma_I x agr and adg = ny x ag; the engine input takes the values as stored.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <vector>

#include "Analysis/MvEngineInputWriter.h"
#include "DisplayTestSupport.h"
#include "Pages/MvAnalysisParametersFormView.h"
#include "Pages/MvSeismicFormView.h"
#include "Project/MvResults.h"

namespace {

using mv_test::TestDorsellDoc;

class ParameterPages : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.seismic_parameters.soil_class = "A";
    doc.seismic_parameters.spectrum_type = 1;
    doc.seismic_parameters.agr = 0.9;
    doc.analysis_parameters.reset_to_defaults();
    doc.seismic_parameters.update_design_acceleration();
    seismic.resize(900, 200);
    seismic.OnInitialUpdate();
    parameters.resize(900, 200);
    parameters.OnInitialUpdate();
  }
  Mv_EngineInputParameters written() {
    Mv_EngineInputSource source;
    mv_fill_engine_input_source(doc, source);
    return source.parameters;
  }
  void type_into(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  TestDorsellDoc doc;
  Mv_Seismic_FormView seismic{&doc};
  Mv_AnalysisParameters_FormView parameters{&doc};
};

TEST_F(ParameterPages, TheListsOfferWhatTheStandardHolds) {
  Mv_Seismic_StandardTab_FormView* standard = seismic.standard_page();
  ASSERT_NE(standard, nullptr);
  // No zone bit is set in the Eurocode column: an empty, disabled list.
  EXPECT_EQ(standard->zone_box()->count(), 0);
  EXPECT_FALSE(standard->zone_box()->isEnabled());
  ASSERT_EQ(standard->soil_box()->count(), 5);
  EXPECT_EQ(standard->soil_box()->currentText(), "A");
  ASSERT_EQ(standard->spectrum_box()->count(), 2);
  EXPECT_TRUE(standard->spectrum_box()->isEnabled());
  QComboBox* classes = parameters.building_page()->class_box();
  ASSERT_EQ(classes->count(), 4);
  EXPECT_EQ(classes->currentText(), "II");
  // Showing the pages stored nothing and asked nothing.
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_EQ(doc.snapshots, 0);
}

// A country the table has no column of (the default Austria; the program fell back to the
// Eurocode values) shows the standard in use, which the protocol prints too.
TEST_F(ParameterPages, TheBuildingStandardBoxNamesTheStandardInUse) {
  doc.installation_folder = ZK_BIN_DIR;
  doc.building_standard.name = "Eurocode";
  Mv_AnalysisParameters_BuildingTab_FormView* building = parameters.building_page();
  for (const char* country : {"Austria", "Eurocode"}) {
    SCOPED_TRACE(country);
    doc.country = country;
    building->update_texts();
    ASSERT_GT(building->standard_box()->count(), 0);
    EXPECT_EQ(building->standard_box()->currentText().toStdString(), "Eurocode");
  }
}

// The tab's captions, of one line or two, are shown whole in the page's font.
TEST_F(ParameterPages, TheBuildingTabShowsItsCaptionsWhole) {
  Mv_AnalysisParameters_BuildingTab_FormView* building = parameters.building_page();
  ASSERT_NE(building, nullptr);
  building->update_texts();
  const QList<QLabel*> labels = building->findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  for (const QLabel* label : labels) {
    if (label->text().isEmpty()) continue;
    SCOPED_TRACE(label->text().toStdString());
    const QSize needed = label->fontMetrics().size(0, label->text());
    EXPECT_LE(needed.width(), label->width());
    EXPECT_LE(needed.height(), label->height());
  }
}

// The advanced tab's captions and its check box are shown whole, each inside its group
// and clear of the others.
TEST_F(ParameterPages, TheAdvancedTabShowsItsCaptionsWhole) {
  Mv_AnalysisParameters_AdvancedTab_FormView* advanced = parameters.advanced_page();
  ASSERT_NE(advanced, nullptr);
  advanced->update_texts();
  std::vector<QWidget*> captions;
  for (QLabel* label : advanced->findChildren<QLabel*>())
    if (!label->text().isEmpty() && label->isVisibleTo(advanced)) captions.push_back(label);
  for (QCheckBox* box : advanced->findChildren<QCheckBox*>()) captions.push_back(box);
  ASSERT_GT(captions.size(), 10u);
  const QList<QGroupBox*> groups = advanced->findChildren<QGroupBox*>();
  for (const QWidget* w : captions) {
    const auto* label = qobject_cast<const QLabel*>(w);
    const QString text = label != nullptr ? label->text() : qobject_cast<const QCheckBox*>(w)->text();
    SCOPED_TRACE(text.toStdString());
    const int needed = label != nullptr ? w->fontMetrics().size(0, text).width() : w->sizeHint().width();
    EXPECT_LE(needed, w->width());
    bool inside = false;
    for (const QGroupBox* g : groups) inside = inside || g->geometry().contains(w->geometry());
    EXPECT_TRUE(inside);
    for (const QWidget* other : captions)
      EXPECT_TRUE(other == w || !other->geometry().intersects(w->geometry())) << "overlaps another caption";
  }
}

TEST_F(ParameterPages, GroundAndSpectrumTypeFillTheSpectrumWrittenToTheInput) {
  // EN 1998-1 Table 3.2 (type 1) and Table 3.3 (type 2): S, TB, TC, TD.
  struct Case {
    const char* soil;
    int spectrum;
    double S, TB, TC, TD;
  };
  const Case cases[] = {
      {"C", 1, 1.15, 0.2, 0.6, 2.0}, {"D", 1, 1.35, 0.2, 0.8, 2.0}, {"E", 1, 1.4, 0.15, 0.5, 2.0},
      {"C", 2, 1.5, 0.1, 0.25, 1.2}, {"B", 2, 1.35, 0.05, 0.25, 1.2}, {"A", 2, 1.0, 0.05, 0.25, 1.2},
  };
  Mv_Seismic_StandardTab_FormView* standard = seismic.standard_page();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soil) + " type " + std::to_string(c.spectrum));
    standard->spectrum_box()->setCurrentIndex(c.spectrum - 1);
    standard->soil_box()->setCurrentText(c.soil);
    EXPECT_EQ(doc.seismic_parameters.spectrum_type, c.spectrum);
    const Mv_EngineInputParameters p = written();
    EXPECT_DOUBLE_EQ(p.soil_factor, c.S);
    EXPECT_DOUBLE_EQ(p.tb, c.TB);
    EXPECT_DOUBLE_EQ(p.tc, c.TC);
    EXPECT_DOUBLE_EQ(p.td, c.TD);
    // beta0 is the standard's own for the spectrum type.
    const double* beta0 = doc.building_standard.find_value(c.spectrum == 1 ? "dynamic_amplification_beta0_spectrum1"
                                                                           : "dynamic_amplification_beta0_spectrum2");
    ASSERT_NE(beta0, nullptr);
    EXPECT_DOUBLE_EQ(p.beta0, *beta0);
  }
  // The Advanced tab shows the stored values when it is shown.
  seismic.tab_ctrl()->SetCurSel(1);
  EXPECT_EQ(seismic.advanced_page()->item<QLineEdit>(MV_CTRL_SEISMIC_S)->text(), "1");
}

TEST_F(ParameterPages, ImportanceClassAndAgrGiveTheGroundAccelerations) {
  // Class III: Gamma_I 1.2 and ny 1.0 of the Eurocode column; ag follows at the next agr.
  parameters.building_page()->class_box()->setCurrentText("III");
  EXPECT_EQ(doc.analysis_parameters.importance_class, "III");
  EXPECT_DOUBLE_EQ(doc.analysis_parameters.importance_factor, 1.2);
  EXPECT_DOUBLE_EQ(written().ag, 0.9);
  type_into(seismic.standard_page()->item<QLineEdit>(MV_CTRL_SEISMIC_AGR), "2");
  EXPECT_DOUBLE_EQ(doc.seismic_parameters.agr, 2.0);
  // ag = 1.2 x 2 = 2.4, adg = 1.0 x 2.4.
  EXPECT_DOUBLE_EQ(written().ag, 2.4);
  EXPECT_DOUBLE_EQ(written().adg, 2.4);
  // A typed ny gives adg = ny x ag at once.
  seismic.tab_ctrl()->SetCurSel(1);
  type_into(seismic.advanced_page()->item<QLineEdit>(MV_CTRL_SEISMIC_NY), "0.5");
  EXPECT_DOUBLE_EQ(written().adg, 1.2);
  // Class IV: Gamma_I 1.4; a typed importance factor recomputes ag at once.
  parameters.building_page()->class_box()->setCurrentText("IV");
  EXPECT_DOUBLE_EQ(doc.analysis_parameters.importance_factor, 1.4);
  parameters.tab_ctrl()->SetCurSel(1);
  type_into(parameters.advanced_page()->item<QLineEdit>(MV_CTRL_IMPORTANCE_FACTOR), "1.5");
  EXPECT_DOUBLE_EQ(written().ag, 3.0);
}

TEST_F(ParameterPages, RefusedChangesShowTheStoredValues) {
  mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
  doc.running = true;
  Mv_Seismic_StandardTab_FormView* standard = seismic.standard_page();
  standard->soil_box()->setCurrentText("D");
  EXPECT_EQ(doc.seismic_parameters.soil_class, "A");
  EXPECT_EQ(standard->soil_box()->currentText(), "A");
  parameters.building_page()->class_box()->setCurrentText("I");
  EXPECT_EQ(doc.analysis_parameters.importance_class, "II");
  EXPECT_EQ(parameters.building_page()->class_box()->currentText(), "II");
  // P_f is stored even while an analysis runs.
  parameters.tab_ctrl()->SetCurSel(1);
  type_into(parameters.advanced_page()->item<QLineEdit>(MV_CTRL_P_F), "0.7");
  EXPECT_DOUBLE_EQ(doc.analysis_parameters.p_f, 0.7);
  type_into(parameters.advanced_page()->item<QLineEdit>(MV_CTRL_P_D), "2");
  EXPECT_NE(doc.analysis_parameters.p_d, 2.0);
}

}  // namespace
