// The worker on the stand-in page: stage marks, the bar, the result and the page result,
// with the worker's routine run on the test's own thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Uninstall.h"
#include "UninstallProgress.h"
#include "UninstallUndo.h"
#include "undoTestUtil.h"

using namespace undotest;

namespace {

using TLines = std::vector<std::string>;
using TIds = std::vector<int>;

// Marks shown by a run through `stages` complete stages: the running mark of stage 0,
// then per finished stage its finished mark and the next running mark.
TIds MarksAfter(int stages)
{
    // Stage n runs under mark 300 + 2n and finishes with the next odd one: MarksAfter(0) is just
    // 300, MarksAfter(1) is 300, 301, 302.
    TIds marks{300};
    for (int stage = 0; stage < stages; ++stage) {
        marks.push_back(301 + 2 * stage);
        // Stage 6 is the last and has no successor, so seven stages end with 313, while six end
        // with 312, the running mark of stage 6.
        if (stage < 6)
            marks.push_back(302 + 2 * stage);
    }
    return marks;
}

// RunWorker calls the routine directly, so it has returned by the time a test looks at the record
// and no wait is needed. GoogleTest builds a new fixture for each test, so a record starts fresh.
class WorkerTest : public ::testing::Test {
protected:
    // PageResult is a global that outlives the fixture; without the reset a PageNext left by an
    // earlier run would satisfy the checks.
    void SetUp() override { PageResult = 0; }
    void TearDown() override { SetEnvironmentVariableA("VLM_STANDIN_EXIT", nullptr); }
    // A PreRunApp or RunApp entry whose program ends with exit code 3.
    std::string FailingEntry(const std::string& status) const
    {
        SetEnvironmentVariableA("VLM_STANDIN_EXIT", "3");
        return "x=\"" + standin_ + "\",,,0," + status + ",1,1";
    }
    DWORD RunWorker() { return UndoThread(nullptr); }
    const TPageRecord& Record() const { return page_.record(); }

    TRecordingPage page_;
    e2e::TempFolder app_{"undo-worker"};
    std::string standin_ = e2e::programFromEnvironment("VLM_STANDIN_EXE");
};

TEST_F(WorkerTest, ALogWithoutCountedSectionsFinishesEveryStage)
{
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()}, {"SharedFiles", {}}}));
    EXPECT_EQ(0u, RunWorker());
    EXPECT_EQ(PageNext, PageResult.load());
    EXPECT_EQ(MarksAfter(7), Record().MarksShown);
    EXPECT_EQ(0, Record().RangeLow);
    EXPECT_EQ(100, Record().RangeHigh);
    // A section without lines adds nothing to count, so the bar takes no step although all the
    // marks are shown.
    EXPECT_TRUE(Record().Positions.empty());
    EXPECT_EQ(6, StageIndex);
}

TEST_F(WorkerTest, EightCountedLinesMoveTheBarInEighths)
{
    TLines shortcuts;
    for (int i = 0; i < 5; ++i)
        shortcuts.push_back(app_ / ("s" + std::to_string(i)) + "=1");
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                           {"Shortcuts", shortcuts},
                           {"CreateDirs", {app_ / "d1=1", app_ / "d2=1"}},
                           {"RunApp", {"x=\"" + standin_ + "\",,,0,done,1,1"}}}));
    EXPECT_EQ(0u, RunWorker());
    // Five shortcuts, two directories and one program make eight lines. Halves go to the even
    // neighbour: the first line gives 12.5, shown as 12, the third 37.5, shown as 38.
    EXPECT_EQ((std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}), Record().Positions);
    EXPECT_EQ(MarksAfter(7), Record().MarksShown);
}

TEST_F(WorkerTest, AFailingPreRunAppEndsTheUndoBeforeAnythingElse)
{
    const std::string file = app_ / "stays.dll";
    e2e::writeFile(file, "x");
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                           {"PreRunApp", {FailingEntry("checking")}},
                           {"CopyFiles", {file + "=1"}}}));
    EXPECT_EQ(1u, RunWorker());
    // A failed undo still ends the page with PageNext; the routine's return value of 1 tells it
    // from a successful one.
    EXPECT_EQ(PageNext, PageResult.load());
    EXPECT_EQ(TIds{300}, Record().MarksShown);
    EXPECT_TRUE(Record().Positions.empty());
    EXPECT_TRUE(e2e::fileExists(file));
    EXPECT_TRUE(e2e::fileExists(log.logPath()));
}

TEST_F(WorkerTest, AFailingRunAppComesAfterEverythingWasUndone)
{
    const std::string file = app_ / "goes.dll";
    e2e::writeFile(file, "x");
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                           {"CopyFiles", {file + "=1"}},
                           {"CreateDirs", {app_ / "none=1"}},
                           {"RunApp", {FailingEntry("finishing")}}}));
    EXPECT_EQ(1u, RunWorker());
    EXPECT_EQ(PageNext, PageResult.load());
    EXPECT_FALSE(e2e::fileExists(file));
    TIds marks = MarksAfter(6);  // stage 6 running, never finished
    EXPECT_EQ(marks, Record().MarksShown);
    // Three lines are counted: the file gives 33, the directory 67, and the failing program never
    // takes the last step to 100.
    EXPECT_EQ((std::vector<int>{33, 67}), Record().Positions);
}

TEST_F(WorkerTest, RunAppRunsAfterTheLogWasDeleted)
{
    const std::string record = app_ / "record.txt";
    SetEnvironmentVariableA("VLM_STANDIN_RECORD", record.c_str());
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                           {"CreateDirs", {app_ / "none=1"}},
                           {"RunApp", {"x=\"" + standin_ + "\",after-log,,0,finishing,1,1"}}}));
    EXPECT_EQ(0u, RunWorker());
    // TearDown clears only the exit variable, so this one is removed here, or programs started by
    // later tests would inherit it.
    SetEnvironmentVariableA("VLM_STANDIN_RECORD", nullptr);
    EXPECT_FALSE(e2e::fileExists(log.logPath()));
    EXPECT_NE(std::string::npos, e2e::readFileOr(record, "").find("after-log"));
}

TEST_F(WorkerTest, StatusTextsAreFormattedAndABadOneFailsTheUndo)
{
    const std::string first = app_ / "a.dll";
    const std::string second = app_ / "b.dll";
    e2e::writeFile(first, "x");
    e2e::writeFile(second, "x");
    {
        // The inner scope ends the first log before the second is made. Text 10 takes the path in
        // place of %s; text 14 has no placeholder and is shown as it stands.
        TScratchLog log(LogOf({{"Strings", {"10=Deleting %s", "14=Shortcuts"}},
                               {"Shortcuts", {app_ / "s1=1"}},
                               {"CopyFiles", {first + "=1"}}}));
        EXPECT_EQ(0u, RunWorker());
        EXPECT_EQ((TLines{"Shortcuts", "Deleting " + first}), Record().StatusTexts);
    }
    // SetUp runs once per test, so the second run needs its own reset.
    PageResult = 0;
    // %d does not fit the path, a string. The file must survive, which holds only while the status
    // text is formatted before the deletion.
    TScratchLog log(LogOf({{"Strings", {"10=Deleting %d"}}, {"CopyFiles", {second + "=1"}}}));
    EXPECT_EQ(1u, RunWorker());
    EXPECT_EQ(PageNext, PageResult.load());
    EXPECT_TRUE(e2e::fileExists(second)) << "the file went although its status text failed";
}

TEST(WorkerLineCountTest, CountsComeFromTheLogReader)
{
    // Two lines count here, a=1 and b = 2; the comment and the line without an equals sign drop
    // out. Section names match in any case, and blanks around the equals sign are removed.
    TScratchLog log("[copyfiles]\r\na=1\r\n; comment\r\nno equals\r\nb = 2\r\n[Empty]\r\n");
    EXPECT_EQ(2, SectionLineCount("CopyFiles"));
    EXPECT_EQ(0, SectionLineCount("Empty"));
    EXPECT_EQ(0, SectionLineCount("Missing"));
    LoadSectionLines("COPYFILES");
    EXPECT_EQ((TLines{"a=1", "b=2"}), *SectionLines);
    // The section loaded before had lines, so an empty result shows that old lines are replaced,
    // not kept.
    LoadSectionLines("Missing");
    EXPECT_TRUE(SectionLines->empty());
}

// One line in every section, the sections written in the reverse order: the statuses come
// in the worker's order of the stages, each stage closed by its marks before the next
// one starts. Every counted section's line takes its step of eleven, so the bar ends at
// the top.
TEST_F(WorkerTest, TheStagesRunInTheirOrderWhateverTheLogsOrder)
{
    TScratchKey key("undo-order");
    const std::string copied = app_ / "copied.dll";
    const std::string ini = app_ / "order.ini";
    const std::string shortcut = app_ / "App.lnk";
    const std::string shared = app_ / "shared.dll";
    const std::string face = "Undo Order Face " + UniqueSuffix();
    const std::string server = app_ / "server.dll";
    e2e::writeFile(copied, "x");
    e2e::writeFile(ini, "[S]\r\nK=new\r\n");
    TScratchLog log(LogOf({
        {"Strings", NumberedStatusTexts()},
        {"RunApp", {"x=\"" + standin_ + "\",,,0,run,1,1"}},
        {"CreateDirs", {app_ / "dir=1"}},
        {"CopyFiles", {copied + "=1"}},
        {"RegServers", {server + "=1"}},
        {"RegFonts", {face + "=" + app_ / "none.ttf"}},
        {"AddIni", {ini + ",S,K=old"}},
        {"CreateKeys", {key / "Created=1"}},
        {"AddReg", {key / "Value=0,"}},
        {"Shortcuts", {shortcut + "=1"}},
        {"SharedAssemblies", {"1=Order.Assembly, Version=1.0"}},
        {"SharedFiles", {shared + "=1"}},
        {"PreRunApp", {"x=\"" + standin_ + "\",,,0,pre,1,1"}},
    }));
    e2e::copyFile(standin_, log / "gacutil.exe");
    EXPECT_EQ(0u, RunWorker());
    // Each numbered text starts with its own index, so the list shows which string a section used,
    // such as 18 for SharedFiles. Order within a stage counts too: values go before keys, and
    // copied files before created directories.
    EXPECT_EQ((TLines{
                  "mark 300", "status: pre", "status: 18 " + shared, "status: 19 Order.Assembly",
                  "mark 301", "mark 302", "status: 14 " + shortcut,
                  "mark 303", "mark 304", "status: 11 " + key / "Value", "status: 12 " + key / "Created",
                  "status: 13 " + ini,
                  "mark 305", "mark 306", "status: 17 " + face,
                  "mark 307", "mark 308", "status: 16 " + server,
                  "mark 309", "mark 310", "status: 10 " + copied, "status: 15 " + app_ / "dir",
                  "mark 311", "mark 312", "status: run",
                  "mark 313",
              }),
              Record().Events);
    // PreRunApp ran but is not counted, so eleven of the twelve entries move the bar. The sixth
    // gives 54.5, shown as 55.
    EXPECT_EQ((std::vector<int>{9, 18, 27, 36, 45, 55, 64, 73, 82, 91, 100}), Record().Positions);
}

}  // namespace
