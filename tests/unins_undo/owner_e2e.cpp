// The shared-file question of the real Uninstall.exe belongs to the progress page and
// keeps the page disabled while it is open, however soon the worker comes to it. Without
// a PreRunApp section nothing stands between the page's showing, which starts the worker,
// and the first question: the order in which the question could come before the page is
// its owner.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "e2eDriver.h"
#include "productRun.h"
#include "sampleProduct.h"

using namespace e2e;
using namespace productrun;
using namespace sample;

namespace {

const int kNoToAll = 110;

enum class TRoad { Rollback, Wizard };

struct TOwnerCase {
    const char* name;
    TRoad road;
    bool preRunApp;
    int runs;  // the order that makes a race likely comes first: repeat it
};

std::ostream& operator<<(std::ostream& out, const TOwnerCase& c) { return out << c.name; }

std::string Caption(HWND window) { return window ? "\"" + windowTitle(window) + "\"" : "no window"; }

// One uninstall: the question owned by the progress page, the page disabled under it;
// No to all, and the undo goes on to its end.
void UninstallAnsweringTheQuestion(const TOwnerCase& c, int run)
{
    // Without its fonts: every font change is broadcast to each window on the desktop,
    // and the runs are many.
    std::vector<std::string> leftOut = {"RegFonts"};
    if (!c.preRunApp)
        leftOut.push_back("PreRunApp");
    TInstalledProduct installed({}, leftOut);
    const TSampleProduct& p = installed.product();
    Process uninstaller =
        c.road == TRoad::Rollback ? installed.Start("\"" + p.Log + "\" /rollback") : installed.Start();
    HWND page = c.road == TRoad::Rollback ? WaitForPage(uninstaller, kProgressPage) : PassTheWizard(uninstaller);

    HWND question = waitForTopWindow(uninstaller.id(), "#32770", kQuestion, kRunTimeoutMs);
    const HWND owner = GetWindow(question, GW_OWNER);
    const bool pageEnabled = isEnabled(page);
    EXPECT_EQ(page, owner) << "run " << run << ": the question is owned by " << Caption(owner)
                           << "; windows:" << describeTopWindows(uninstaller.id());
    EXPECT_FALSE(pageEnabled) << "run " << run << ": the progress page is enabled beside its question";

    postCommand(question, kNoToAll);
    if (c.road == TRoad::Wizard)
        postCommand(WaitForPage(uninstaller, kDonePage), 102);
    EXPECT_EQ(0u, uninstaller.waitForExit(kRunTimeoutMs));
    EXPECT_FALSE(fileExists(p.Log)) << "run " << run << ": the undo did not succeed";
    EXPECT_TRUE(fileExists(p.SharedFiles[S0])) << "run " << run << ": No to all keeps the shared file";
    if (c.road == TRoad::Wizard)
        WaitForSelfDeletion(p);
}

class QuestionOwnerE2ETest : public ::testing::TestWithParam<TOwnerCase> {};

TEST_P(QuestionOwnerE2ETest, TheQuestionBelongsToTheProgressPageWhichItDisables)
{
    const TOwnerCase& c = GetParam();
    for (int run = 1; run <= c.runs && !HasFailure(); ++run)
        UninstallAnsweringTheQuestion(c, run);
}

INSTANTIATE_TEST_SUITE_P(Roads, QuestionOwnerE2ETest,
                         ::testing::Values(TOwnerCase{"RollbackWithoutPreRunApp", TRoad::Rollback, false, 10},
                                           TOwnerCase{"WizardWithoutPreRunApp", TRoad::Wizard, false, 10},
                                           TOwnerCase{"RollbackWithPreRunApp", TRoad::Rollback, true, 1},
                                           TOwnerCase{"WizardWithPreRunApp", TRoad::Wizard, true, 1}),
                         [](const ::testing::TestParamInfo<TOwnerCase>& info) { return info.param.name; });

}  // namespace
