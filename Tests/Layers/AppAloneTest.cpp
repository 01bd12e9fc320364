// The application folder of the main program's core builds and links with the project
// folder and the engine alone. Its application starts the engine in process, binds the
// engine's streams to its text documents and runs the input document: the output
// document gets the engine's answer.
#include <gtest/gtest.h>

#include <string>

#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"

TEST(AppAlone, TheApplicationRunsTheEngineOverItsInputDocument) {
  CDorsellApp app;
  ASSERT_TRUE(app.start_engine(app.command_line));
  EXPECT_EQ(app.input_stream_document(), app.get_input_document());
  EXPECT_EQ(app.output_stream_document(), app.get_output_document());
  app.get_input_document()->set_text("EVAL =span=2.5\nEVAL \"span * 2\"\n");
  app.run_analysis();
  const std::string& out = app.get_output_document()->get_text();
  EXPECT_NE(out.find("Evaluate: \"span * 2\" -> 5"), std::string::npos) << out;
  app.ExitInstance();
}
