// Shared files: counters under SharedDLLs for files of a scratch folder, and the question,
// answered from a second thread the way a user would press its buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Uninstall.h"
#include "UninstallSections.h"
#include "UninstallShared.h"
#include "cvFileUtils.h"
#include "cvRegIni.h"
#include "cvUtils.h"
#include "undoTestUtil.h"

using namespace undotest;

namespace {

using TLines = std::vector<std::string>;

// Control ids of the question's buttons, posted as WM_COMMAND. They are not what AskDeleteShared
// returns: button 107 gives 6, 108 gives 10, 109 gives 7 and 110 gives 9.
const int kYes = 107, kYesToAll = 108, kNo = 109, kNoToAll = 110;

// What one question showed.
struct TQuestion {
    std::string Caption;
    std::string Text;
    // Name and Folder come from two controls; Folder keeps its trailing backslash, so Folder +
    // Name is the full path again.
    std::string Name;
    std::string Folder;
};

// Answers the questions owned by `owner` with the given buttons, one per question, on its
// own thread; records what each question showed. A question beyond those expected is
// answered No at once, so that the undo goes on, and fails the test with its file.
class TAnswerer {
public:
    TAnswerer(HWND owner, std::vector<int> answers) : owner_(owner), answers_(std::move(answers))
    {
        // Started in the body, when the members that Run uses have all been constructed.
        thread_ = std::thread([this] { Run(); });
    }
    ~TAnswerer()
    {
        // The order matters: the flag ends the polling loops, the join waits for the thread, and
        // after that unexpected_ can be read without the lock.
        stop_ = true;
        thread_.join();
        for (const TQuestion& question : unexpected_)
            ADD_FAILURE() << "a question that the test did not expect, about " << question.Folder << question.Name;
    }
    std::vector<TQuestion> Questions()
    {
        // The answering thread may still be adding, so the list is copied under the lock. A
        // question is recorded before its button is posted, so once the asking call has returned,
        // its question is in the copy.
        std::lock_guard<std::mutex> lock(mutex_);
        return questions_;
    }

private:
    void Run()
    {
        for (int answer : answers_) {
            if (!Answer(answer, questions_))
                return;
        }
        // After the expected answers the thread keeps watching until it is stopped. Without this
        // an extra question would stay open and block the test's thread for good.
        while (Answer(kNo, unexpected_)) {
        }
    }
    // Waits for the next question, records it in `into` and answers it; false when
    // stopped first.
    bool Answer(int button, std::vector<TQuestion>& into)
    {
        HWND dialog = nullptr;
        // Polls because the dialog is opened by the test's thread at a moment this thread can't
        // know. "#32770" is the window class of Windows dialogs.
        while (!stop_ && !(dialog = e2e::findOwnedWindow(owner_, "#32770")))
            Sleep(5);
        if (stop_)
            return false;
        // 101, 104 and 106 hold the question, the file name and the folder. 103 and 105 are the
        // labels beside them, whose texts stand in the log.
        TQuestion question{e2e::windowText(dialog), e2e::windowText(GetDlgItem(dialog, 101)),
                           e2e::windowText(GetDlgItem(dialog, 104)), e2e::windowText(GetDlgItem(dialog, 106))};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            into.push_back(question);
        }
        // Posted, not sent: the asking thread handles it in its own message loop, and this thread
        // does not wait inside the dialog's code.
        PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
        // Waits until the dialog is gone. Otherwise the next call could find the same window,
        // record it a second time and spend the next answer on it.
        while (!stop_ && IsWindow(dialog))
            Sleep(5);
        return true;
    }

    HWND owner_;
    std::vector<int> answers_;
    // Set by the test's thread and read by the answering thread without the mutex, hence atomic.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<TQuestion> questions_;
    std::vector<TQuestion> unexpected_;
    std::thread thread_;
};

// Shared files f0, f1, f2, f3 with those counters, fn without one, and fx (counter 1)
// that this product did not copy.
class SharedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order is relied on by index: 0 to 3 are also the starting counters, 4 is fn and 5 is
        // fx.
        for (const char* name : {"f0", "f1", "f2", "f3", "fn", "fx"})
            files_.push_back(app_ / (std::string(name) + ".dll"));
        ResetCounters();
    }
    void TearDown() override
    {
        // The pages are locals of the tests and are gone by now, so their window must not stay
        // behind as the owner.
        OwnerWindow = nullptr;
        for (const std::string& file : files_)
            DeleteRegValue(kSharedDllsKey, file);
    }
    void ResetCounters()
    {
        StepsDone = 0;
        for (int counter = 0; counter <= 3; ++counter)
            SetCounter(files_[static_cast<size_t>(counter)], static_cast<DWORD>(counter));
        DeleteRegValue(kSharedDllsKey, files_[4]);
        SetCounter(files_[5], 1);
    }
    static void SetCounter(const std::string& file, DWORD value) { WriteRegDword(kSharedDllsKey, file, value); }
    // The counter, or -1 when it has no value.
    static int Counter(const std::string& file)
    {
        DWORD value = 0;
        // -1 keeps "no value" apart from a counter of 0, which f0 starts with and keeps after a
        // No.
        return e2e::readRegistryDword(kSharedDllsKey, file, value) ? static_cast<int>(value) : -1;
    }
    std::string Log() const
    {
        TLines shared, copied;
        for (const std::string& file : files_)
            shared.push_back(file + "=1");
        // Stops at 5 so that fx stands in SharedFiles but not in CopyFiles; that is what makes it
        // a file this product did not copy.
        for (size_t i = 0; i < 5; ++i)
            copied.push_back(files_[i] + "=1");
        return LogOf({{"Strings", NumberedStatusTexts()},
                      {"Dialog.DLG_DELSHARED",
                       {"Caption=Shared file", "101=Delete this shared file?", "103=File:", "105=Folder:"}},
                      {"SharedFiles", shared},
                      {"CopyFiles", copied}});
    }
    // The names that stayed in KeptSharedFiles.
    TLines Kept() const
    {
        TLines kept;
        for (const std::string& line : *KeptSharedFiles)
            kept.push_back(line.substr(0, line.find('=')));
        return kept;
    }
    std::vector<std::string> AskedNames(const std::vector<TQuestion>& questions) const
    {
        std::vector<std::string> names;
        for (const TQuestion& question : questions)
            names.push_back(question.Folder + question.Name);
        return names;
    }

    e2e::TempFolder app_{"undo-shared"};
    std::vector<std::string> files_;
};

TEST_F(SharedFilesTest, CountersAboveOneCountDownAndTheLastUserIsAsked)
{
    // Case one, traced: f0 (0) is asked about, Yes removes its value; f1 (1) is asked about, No
    // leaves 1; f2 and f3 go from 2 to 1 and from 3 to 2 unasked; fn has no value and is asked
    // about, Esc keeps it. fx keeps its 1 and is never asked about. A "to all" answer settles the
    // later files without a question, so Yes to all at f0 also takes f1 and fn, but still not f2
    // and f3.
    const struct {
        const char* title;
        std::vector<int> answers;
        std::vector<int> asked;     // indexes of the files asked about, in order
        std::vector<int> counters;  // f0, f1, f2, f3, fn, fx afterwards (-1: no value)
        std::vector<int> kept;      // indexes of the files that stay
    } cases[] = {
        {"Yes, No, Esc", {kYes, kNo, IDCANCEL}, {0, 1, 4}, {-1, 1, 1, 2, -1, 1}, {1, 2, 3, 4, 5}},
        {"Yes to all", {kYesToAll}, {0}, {-1, -1, 1, 2, -1, 1}, {2, 3, 5}},
        {"No to all", {kNoToAll}, {0}, {0, 1, 1, 2, -1, 1}, {0, 1, 2, 3, 4, 5}},
        {"No, then Yes to all", {kNo, kYesToAll}, {0, 1}, {0, -1, 1, 2, -1, 1}, {0, 2, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case changes the counters, so the next one starts from 0, 1, 2, 3, none and 1
        // again.
        ResetCounters();
        TRecordingPage page;
        // The question takes this window as its owner, and the answerer finds the question by that
        // owner.
        OwnerWindow = page.window();
        std::vector<TQuestion> questions;
        {
            TScratchLog log(Log());
            {
                // Must be running before DecideSharedFiles, which does not return while a question
                // is open. The list is read before the block ends, as the answerer goes with it.
                TAnswerer answerer(page.window(), c.answers);
                DecideSharedFiles();
                questions = answerer.Questions();
            }
            TLines kept;
            for (int index : c.kept)
                kept.push_back(files_[static_cast<size_t>(index)]);
            EXPECT_EQ(kept, Kept()) << c.title;
        }
        std::vector<std::string> asked;
        for (int index : c.asked)
            asked.push_back(files_[static_cast<size_t>(index)]);
        EXPECT_EQ(asked, AskedNames(questions)) << c.title;
        for (size_t i = 0; i < files_.size(); ++i)
            EXPECT_EQ(c.counters[i], Counter(files_[i])) << c.title << ": " << files_[i];
        TLines statuses;
        // Each of the six files sets the status line once, in the log's order, including those
        // that are not asked about.
        for (const std::string& file : files_)
            statuses.push_back("18 " + file);
        EXPECT_EQ(statuses, page.record().StatusTexts) << c.title;
        // Deciding does not move the progress count.
        EXPECT_EQ(0, StepsDone);
    }
}

TEST_F(SharedFilesTest, TheQuestionShowsTheLogsTextsAndTheFileInTwoParts)
{
    TRecordingPage page;
    OwnerWindow = page.window();
    TScratchLog log(Log());
    // Emptied first, so that the check at the end shows that this call filled it.
    SharedFileAsked.clear();
    std::vector<TQuestion> questions;
    {
        TAnswerer answerer(page.window(), {kNoToAll});
        EXPECT_EQ(9, AskDeleteShared(files_[0]));
        questions = answerer.Questions();
    }
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ("Shared file", questions[0].Caption);
    EXPECT_EQ("Delete this shared file?", questions[0].Text);
    EXPECT_EQ("f0.dll", questions[0].Name);
    EXPECT_EQ(app_.path() + "\\", questions[0].Folder);
    EXPECT_EQ(files_[0], SharedFileAsked);
}

TEST_F(SharedFilesTest, EveryButtonGivesItsAnswer)
{
    TRecordingPage page;
    OwnerWindow = page.window();
    TScratchLog log(Log());
    // 6 and 7 equal the Windows values IDYES and IDNO; 10 and 9 are the "to all" forms. Esc
    // arrives as IDCANCEL and counts as a plain No.
    const struct {
        int button;
        int answer;
    } cases[] = {{kYes, 6}, {kYesToAll, 10}, {kNo, 7}, {kNoToAll, 9}, {IDCANCEL, 7}};
    for (const auto& c : cases) {
        // A new answerer for each button: its destructor joins the thread before the next question
        // opens.
        TAnswerer answerer(page.window(), {c.button});
        EXPECT_EQ(c.answer, AskDeleteShared("C:\\x.dll")) << c.button;
    }
}

TEST_F(SharedFilesTest, AnErrorWhileTheQuestionOpensEndsItAndPassesOn)
{
    TRecordingPage page;
    OwnerWindow = page.window();
    TScratchLog log(Log());
    // The question's texts come from the log, which can no longer be opened.
    FlushAllIni();
    // Share mode 0 makes any other attempt to open the log fail until the handle is closed. The
    // open itself would fail if the log were still held elsewhere, which the assertion after it
    // would show.
    HANDLE held = CreateFileA(log.logPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_THROW(AskDeleteShared(files_[0]), EInOutError);
    // Released before the checks end, so that the log is free again when its scratch object is
    // destroyed.
    CloseHandle(held);
    EXPECT_EQ(nullptr, e2e::findOwnedWindow(page.window(), "#32770"));
}

TEST_F(SharedFilesTest, WithoutASharedFilesSectionNothingIsAskedOrTouched)
{
    TRecordingPage page;
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()}, {"CopyFiles", {files_[0] + "=1"}}}));
    // f0 has counter 0 and a CopyFiles line, so it would be asked about if SharedFiles listed it.
    // No answerer is needed here.
    DecideSharedFiles();
    EXPECT_TRUE(KeptSharedFiles->empty());
    EXPECT_TRUE(page.record().StatusTexts.empty());
    EXPECT_EQ(0, Counter(files_[0]));
}

}  // namespace

// ---- kept shared files compared as files ----

namespace {

// A shared file in a folder with a long name, the same file's short (8.3) name, and a
// file beside it that only a mask names; the current folder is the root, as the
// uninstaller's folder is during the undo.
class KeptSharedFileSpellingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA((root_ / "Common Files").c_str(), nullptr);
        CreateDirectoryA((root_ / "a=b").c_str(), nullptr);
        // The files must exist before the short name is requested, since GetShortPathNameA fails
        // for a missing path.
        MakeFiles();
        char shortName[MAX_PATH] = "";
        ASSERT_GT(GetShortPathNameA(shared_.c_str(), shortName, MAX_PATH), 0u);
        short_ = shortName;
        // On a volume without 8.3 names the call returns the long path. The cases would then
        // compare a spelling with itself, so the fixture fails and the test body does not run.
        ASSERT_NE(short_, shared_) << "no short name here";
    }
    void MakeFiles()
    {
        for (const std::string& file : {shared_, other_, equals_})
            e2e::writeFile(file, "x");
    }
    static std::string Upper(std::string text)
    {
        CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
        return text;
    }
    static int Counter(const std::string& file)
    {
        DWORD value = 0;
        return e2e::readRegistryDword(kSharedDllsKey, file, value) ? static_cast<int>(value) : -1;
    }

    e2e::TempFolder root_{"undo-kept-spelling"};
    // Declared after root_, so it is set up after the folder exists and destroyed before it:
    // Windows does not remove a folder that is a process's current one.
    e2e::CurrentFolderScope current_{root_.path()};
    const std::string shared_ = root_ / "Common Files\\Shared Library.dll";
    // Names the same file as shared_ only while root_ is the current folder.
    const std::string relative_ = "Common Files\\Shared Library.dll";
    const std::string other_ = root_ / "Common Files\\other.dll";
    const std::string equals_ = root_ / "a=b\\s.dll";
    std::string short_;
};

TEST_F(KeptSharedFileSpellingTest, CopyFilesNeverDeletesAKeptFileHoweverALineSpellsIt)
{
    const std::string mask = root_ / "Common Files\\*.dll";
    const struct {
        const char* title;
        std::string listed;  // the SharedFiles line's file
        TLines copied;       // the CopyFiles lines' files
        // 3 would become 2 if the line were decided as a copied file. Finding 3 afterwards shows
        // that the counter was left alone.
        int counter;         // before the undo
        std::vector<int> answers;
        // True when the file must be deleted and its counter value removed; false when both must
        // stay as they were.
        bool goes;
    } cases[] = {
        // Kept: no CopyFiles line of its own (no question, the counter untouched), or No.
        {"mask", shared_, {mask}, 3, {}, false},
        {"8.3 name in CopyFiles", shared_, {short_}, 3, {}, false},
        {"8.3 name in SharedFiles", short_, {shared_}, 3, {}, false},
        {"another case, answered No", shared_, {Upper(shared_), Upper(mask)}, 1, {kNo}, false},
        {"relative mask", shared_, {"Common Files\\*.dll"}, 3, {}, false},
        {"relative SharedFiles line", relative_, {shared_}, 3, {}, false},
        {"relative line and mask", relative_, {"Common Files\\*.dll"}, 3, {}, false},
        {"path that holds =", equals_, {equals_}, 3, {}, false},
        // Answered Yes: the file goes, whatever else covers it.
        {"mask, Yes", shared_, {shared_, mask}, 1, {kYes}, true},
        {"8.3 name, Yes", short_, {short_, mask}, 1, {kYes}, true},
        {"another case, Yes", shared_, {Upper(shared_), Upper(mask)}, 1, {kYes}, true},
        {"relative line, Yes", relative_, {relative_, "Common Files\\*.dll"}, 1, {kYes}, true},
    };
    for (const auto& c : cases) {
        // Earlier cases delete files, so they are written again each time.
        MakeFiles();
        WriteRegDword(kSharedDllsKey, c.listed, static_cast<DWORD>(c.counter));
        TLines copyLines;
        for (const std::string& line : c.copied)
            copyLines.push_back(line + "=1");
        TRecordingPage page;
        OwnerWindow = page.window();
        size_t asked = 0;
        {
            TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                                   {"SharedFiles", {c.listed + "=1"}},
                                   {"CopyFiles", copyLines}}));
            // Stays alive through UndoCopyFiles too, so a question raised there would also be
            // answered No and fail the test.
            TAnswerer answerer(page.window(), c.answers);
            // Has to run before UndoCopyFiles: it settles which shared files are kept, and the
            // deletion goes by that.
            DecideSharedFiles();
            asked = answerer.Questions().size();
            UndoCopyFiles();
        }
        OwnerWindow = nullptr;
        // Catches too few questions. Surplus ones are not in this count; the answerer's destructor
        // reports them.
        EXPECT_EQ(c.answers.size(), asked) << c.title;
        // Apart from equals_, the listed spellings all name shared_, so the long path serves for
        // the check.
        const std::string& file = c.listed == equals_ ? equals_ : shared_;
        EXPECT_EQ(!c.goes, e2e::fileExists(file)) << c.title;
        EXPECT_EQ(c.goes ? -1 : c.counter, Counter(c.listed)) << c.title;
        const bool masked = std::any_of(c.copied.begin(), c.copied.end(),
                                        [](const std::string& line) { return line.find('*') != std::string::npos; });
        // The neighbour must be gone: this proves that the mask was carried out, and that the kept
        // file was spared on its own and not because the whole line was skipped.
        if (masked) {
            EXPECT_FALSE(e2e::fileExists(other_)) << c.title << ": the mask's other file stays";
        }
        // A kept file still has its value here, which must not leak into the next case or outlive
        // the test.
        DeleteRegValue(kSharedDllsKey, c.listed);
    }
}

TEST_F(KeptSharedFileSpellingTest, RegServersAndRegFontsLeaveAKeptFileAloneHoweverALineSpellsIt)
{
    TRecordingPage page;
    // This fixture does not reset the count, and the test compares it with an exact number.
    StepsDone = 0;
    TScratchLog log(LogOf({{"Strings", NumberedStatusTexts()},
                           {"RegServers", {short_ + "=1", relative_ + "=1", Upper(shared_) + "=1", other_ + "=1"}},
                           {"RegFonts", {"Kept Face=" + short_, "Relative Face=" + relative_}}}));
    // Put in directly in the form of a SharedFiles line, without asking. The log's lines then name
    // that file by its short, relative and upper-case spellings.
    KeptSharedFiles->push_back(shared_ + "=1");
    UndoComServers();
    UndoFonts();
    // Only the file that is not kept reaches the status line.
    EXPECT_EQ(TLines{"16 " + other_}, page.record().StatusTexts);
    // Four RegServers lines and two RegFonts lines: 4 + 2 = 6. Skipped lines count as steps too,
    // so the progress still adds up.
    EXPECT_EQ(6, StepsDone);
}

}  // namespace
