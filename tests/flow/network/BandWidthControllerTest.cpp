/*
 * Checks that the shared traffic recorder keeps nothing, and how a recorder filled by hand is
 * written out.
 */
#include <gtest/gtest.h>

#include "flow/network/BandWidthController.h"
#include "tests/testing/Testing.h"

namespace {

using BandWidthControllerTest = testing_support::DeviceTest;

TEST_F(BandWidthControllerTest, TheTrafficRecorderRecordsNothingAndReportsNothing) {
  const auto recorder = BandWidthController::instance();
  recorder->AddMessage("CmdSetReady", 1);
  EXPECT_TRUE(recorder->m_secondDictionnary.empty());
  EXPECT_EQ(recorder->Serialize(), "");
}

TEST_F(BandWidthControllerTest, TheTrafficReportFillsTheSecondsBetweenEntries) {
  BandWidthController recorder;
  BandWidthController::BandWidthSecondData first;
  first.nTotalSize = 5;
  first.nMaxSize = 4;
  first.m_messages = {{1.5f, "CmdSetReady", 1}, {1.75f, "RpcSetCurrentScore", 4}};
  BandWidthController::BandWidthSecondData later;
  later.nTotalSize = 0;
  recorder.m_secondDictionnary = {{1, first}, {4, later}};
  EXPECT_EQ(recorder.Serialize(),
            "1;5;2;4;1.5 # CmdSetReady # 1|1.75 # RpcSetCurrentScore # 4\n"
            "2; 0;0;0;0\n"
            "3; 0;0;0;0\n"
            "4;0;0;0;");
}

}  // namespace
