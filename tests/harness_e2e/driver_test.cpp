// The driver's own tests: its waits, and its cross-process reads and actions on the probe
// program, whose content is known.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "e2eDriver.h"
#include "e2eProbeIds.h"
#include "probeFixture.h"

using namespace e2e;

namespace {

// Runs a body that must throw E2EWaitError; returns the message and the time it took.
template <typename Body>
std::string waitErrorOf(Body body, DWORD& elapsedMs)
{
    // Subtracting tick counts as unsigned numbers stays right even when GetTickCount wraps round
    // to 0. elapsedMs is written only when the expected error is caught, so callers set it to 0
    // first.
    DWORD start = GetTickCount();
    try {
        body();
    } catch (const E2EWaitError& error) {
        elapsedMs = GetTickCount() - start;
        return error.what();
    }
    // ADD_FAILURE records the failure but does not leave the function, and the empty message then
    // fails the caller's text checks too.
    ADD_FAILURE() << "no E2EWaitError";
    return "";
}

}  // namespace

// Runs a table of waits that cannot succeed, each through waitErrorOf, and checks both the message
// and the time. The window waits look in the test's own process, which shows no such window.
TEST(DriverWaitTest, FailingWaitsThrowWithinTheirLimitNamingWhatTheyAwaited)
{
    // The first case also expects this number as text, "300 ms", so the two change together.
    const DWORD limit = 300;
    struct Case {
        const char* name;
        std::function<void()> body;
        std::vector<std::string> mentions;
    };
    // The bodies capture limit by reference and run only in the loop below, while it still exists.
    // The mentions are fragments, so the rest of a message's wording may change freely.
    Case cases[] = {
        {"waitUntil", [&] { waitUntil([] { return false; }, "the moon", limit); }, {"the moon", "300 ms"}},
        {"waitForTopWindow",
         [&] { waitForTopWindow(GetCurrentProcessId(), "NoSuchClass", "No such title", limit); },
         {"NoSuchClass", "No such title", std::to_string(GetCurrentProcessId())}},
        {"waitForMessageBox", [&] { waitForMessageBox(GetCurrentProcessId(), limit); },
         {"message box", std::to_string(GetCurrentProcessId())}},
        {"waitForFileDialog", [&] { waitForFileDialog(GetCurrentProcessId(), "Pick one", limit); },
         {"file dialog", "Pick one"}},
    };
    for (const Case& c : cases) {
        DWORD elapsed = 0;
        std::string message = waitErrorOf(c.body, elapsed);
        for (const std::string& mention : c.mentions)
            EXPECT_NE(std::string::npos, message.find(mention)) << c.name << ": " << message;
        // With a limit of 300, a measured 284 ms passes (304 >= 300) and 270 ms fails.
        EXPECT_GE(elapsed + 20, limit) << c.name;  // GetTickCount steps are coarse
        // The spare second allows for a busy machine and still catches a wait that ignores the
        // limit it was given.
        EXPECT_LT(elapsed, limit + 1000) << c.name;
    }
}

TEST(DriverWaitTest, WaitEndsAsSoonAsTheConditionHolds)
{
    int calls = 0;
    DWORD start = GetTickCount();
    // The condition is false on calls 1 and 2 and true on call 3. A count of exactly 3 afterwards
    // shows that the wait did not ask again once it held.
    waitUntil([&] { return ++calls == 3; }, "the third call", 5000);
    EXPECT_EQ(3, calls);
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST(DriverProcessTest, ProcessEndsWithItsOwnerAndBadStartsThrow)
{
    // Lives outside the block below, because it has to outlast the Process objects whose end it
    // observes.
    HANDLE watcher = nullptr;
    {
        Process probe = Process::start(programFromEnvironment("E2E_PROBE_EXE"));
        ASSERT_TRUE(probe.running());
        // Opened while the probe still runs, since its id may go to another process once it has
        // ended. The open handle keeps the process object waitable after the exit, and SYNCHRONIZE
        // is all the right a wait needs.
        watcher = OpenProcess(SYNCHRONIZE, FALSE, probe.id());
        ASSERT_NE(nullptr, watcher);
        // After the move only `moved` owns the probe; the emptied `probe` has to answer running()
        // with false instead of failing.
        Process moved = std::move(probe);
        EXPECT_TRUE(moved.running());
        EXPECT_FALSE(probe.running());
    }
    // A timeout of 0 only looks at the state: the probe must already have ended when the block was
    // left, not some time later.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher, 0));
    CloseHandle(watcher);
    EXPECT_THROW(Process::start("C:\\no\\such\\program.exe"), std::runtime_error);
    EXPECT_THROW(programFromEnvironment("E2E_NO_SUCH_VARIABLE"), std::runtime_error);
}

TEST(DriverPathTest, UnixPathsGetTheDriveOfTheRootFolder)
{
    // The drive is put in front and each slash becomes a backslash. A path that already has a
    // drive, and an empty one, come back unchanged.
    EXPECT_EQ("Z:\\work\\main\\x.exe", windowsPath("/work/main/x.exe"));
    EXPECT_EQ("C:\\a\\b", windowsPath("C:\\a\\b"));
    EXPECT_EQ("", windowsPath(""));
}

TEST(DriverFileTest, TempFolderHoldsFilesAndGoesAwayWithThem)
{
    // Copied out of the block so that the folder can still be looked for after its TempFolder is
    // gone.
    std::string path;
    {
        TempFolder folder("driver-files");
        path = folder.path();
        ASSERT_TRUE(folderExists(path));
        CreateDirectoryA((folder / "sub").c_str(), nullptr);
        // The explicit length of 5 keeps the zero byte and what follows it; without it the string
        // would end after "a". Zero, CR and LF together show that files are written and read as
        // plain bytes.
        std::string bytes("a\0b\r\n", 5);
        writeFile(folder / "sub\\data.bin", bytes);
        // Windows refuses to delete a read-only file, so the folder can only vanish at the end of
        // the block if TempFolder copes with this attribute.
        SetFileAttributesA((folder / "sub\\data.bin").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(bytes, readFile(folder / "sub\\data.bin"));
        EXPECT_TRUE(fileExists(folder / "sub\\data.bin"));
        // A folder does not count as a file, although the path exists.
        EXPECT_FALSE(fileExists(folder / "sub"));
        // Two folders with the same name part, alive at the same time, must not share a path.
        TempFolder second("driver-files");
        EXPECT_NE(folder.path(), second.path());
    }
    EXPECT_FALSE(folderExists(path));
    EXPECT_THROW(readFile(path + "\\sub\\data.bin"), std::runtime_error);
}

TEST(DriverRegistryTest, KeysAreSetReadAndDeletedWithTheirSubKeys)
{
    // Per process: copies of this test may run at the same time in one prefix.
    const std::string top = "HKCU\\Software\\VellumarkE2E-" + std::to_string(GetCurrentProcessId());
    const std::string key = top + "\\Driver";
    // The parents `top` and `key` do not exist yet; writing the value has to create the whole
    // chain of keys.
    setRegistryString(key + "\\Deeper\\Deepest", "Name", "Value 1");
    setRegistryDword(key, "Count", 7);
    std::string text;
    DWORD number = 0;
    EXPECT_TRUE(readRegistryString(key + "\\Deeper\\Deepest", "Name", text));
    EXPECT_EQ("Value 1", text);
    EXPECT_TRUE(readRegistryDword(key, "Count", number));
    EXPECT_EQ(7u, number);
    EXPECT_FALSE(readRegistryString(key, "Count", text));  // a DWORD is no string
    EXPECT_FALSE(registryValueExists(key, "Missing"));
    // Takes "Deeper\Deepest" along with the key but leaves the parent `top`, which is deleted on
    // its own below so that the test leaves nothing in the registry.
    deleteRegistryTree(key);
    EXPECT_FALSE(registryKeyExists(key));
    EXPECT_TRUE(registryKeyExists(top));
    deleteRegistryTree(top);
    EXPECT_FALSE(registryKeyExists(top));
    // A bare root without a sub key has to be refused, as deleting its tree would take all the
    // user's settings.
    EXPECT_THROW(deleteRegistryTree("HKCU"), std::runtime_error);
    EXPECT_NO_THROW(deleteRegistryTree(key));  // missing is fine
}

TEST_F(ProbeTest, CommonControlsAreReadAcrossProcesses)
{
    HWND statusBar = child(window_, probe::kStatusBar);
    EXPECT_FALSE(statusBarIsSimple(statusBar));
    // The third part is empty and must still be listed, or the texts after it would move up by
    // one.
    EXPECT_EQ((std::vector<std::string>{probe::kStatusPart0, probe::kStatusPart1, probe::kStatusPart2,
                                         probe::kStatusPart3}),
              statusBarTexts(statusBar));

    HWND toolBar = child(window_, probe::kToolBar);
    // The separator counts as a button: Open, separator, Save and the disabled one make 4.
    EXPECT_EQ(4, toolButtonCount(toolBar));
    EXPECT_EQ(probe::kOpenTip, toolTipText(toolBar, probe::kCmdOpen));
    EXPECT_EQ(probe::kSaveTip, toolTipText(toolBar, probe::kCmdSave));
    // The probe's onNotify supplies no text for this command, so the tip reads as empty.
    EXPECT_EQ("", toolTipText(toolBar, probe::kCmdDisabled));
    EXPECT_TRUE(toolButtonEnabled(toolBar, probe::kCmdOpen));
    EXPECT_FALSE(toolButtonEnabled(toolBar, probe::kCmdDisabled));
    EXPECT_FALSE(toolButtonChecked(toolBar, probe::kCmdOpen));
    // No button has the command 999. That is an error, so that a mistyped id is not taken for a
    // disabled button.
    EXPECT_THROW(toolButtonEnabled(toolBar, 999), std::runtime_error);
    RECT open = toolButtonRect(toolBar, probe::kCmdOpen);
    RECT save = toolButtonRect(toolBar, probe::kCmdSave);
    EXPECT_GT(open.right, open.left);
    EXPECT_GT(open.bottom, open.top);
    EXPECT_GT(save.left, open.right);  // a separator lies between

    EXPECT_EQ(probe::kUpDownStart, upDownPosition(child(window_, probe::kUpDown)));
    // The up-down control itself writes its position into the buddy edit, here as "42".
    EXPECT_EQ(std::to_string(probe::kUpDownStart), windowText(child(window_, probe::kUpDownBuddy)));
    EXPECT_EQ(std::vector<HWND>{statusBar}, childrenOfClass(window_, STATUSCLASSNAMEA));

    // Comes last because simple mode hides the four parts checked above. The state is read
    // straight afterwards without a wait, so this relies on sendCommand returning after the probe
    // has handled the command.
    sendCommand(window_, probe::kCmdSimpleStatus);
    EXPECT_TRUE(statusBarIsSimple(statusBar));
    EXPECT_EQ(std::vector<std::string>{probe::kSimpleStatus}, statusBarTexts(statusBar));
}

TEST_F(ProbeTest, StandardControlsAreReadAcrossProcesses)
{
    HWND list = child(window_, probe::kListBox);
    EXPECT_EQ(std::vector<std::string>(std::begin(probe::kListItems), std::end(probe::kListItems)), listBoxItems(list));
    EXPECT_EQ(probe::kListSelection, listBoxSelection(list));
    HWND combo = child(window_, probe::kComboBox);
    EXPECT_EQ(std::vector<std::string>(std::begin(probe::kComboItems), std::end(probe::kComboItems)),
              comboBoxItems(combo));
    // The probe selects nothing in the combo box, and -1 stands for no selection.
    EXPECT_EQ(-1, comboBoxSelection(combo));
    EXPECT_TRUE(buttonChecked(child(window_, probe::kCheckBox)));
    EXPECT_FALSE(buttonChecked(child(window_, probe::kClickButton)));
    HWND progress = child(window_, probe::kProgressBar);
    EXPECT_EQ(probe::kProgressStart, progressPosition(progress));
    EXPECT_EQ(std::make_pair(probe::kProgressLow, probe::kProgressHigh), progressRange(progress));

    clickButton(child(window_, probe::kClickButton));
    waitForText(result_, "clicked");

    std::string tree = describeTree(window_);
    // The id is spelled out as 107, the value of kClickButton, and has to follow it if it changes.
    EXPECT_NE(std::string::npos, tree.find("Button id 107 \"Click me\"")) << tree;
    EXPECT_EQ(probe::kWindowTitle, windowTitle(window_));
    DWORD elapsed = 0;
    // The short limit of 100 ms keeps the search for a control that does not exist from using up
    // the default wait.
    std::string message = waitErrorOf([&] { child(window_, 4321, 100); }, elapsed);
    EXPECT_NE(std::string::npos, message.find("control id 4321")) << message;
}

TEST_F(ProbeTest, TextGoesInBySetTextAndTypedChars)
{
    HWND edit = child(window_, probe::kTypingEdit);
    setText(edit, "first");
    EXPECT_EQ("first", windowText(edit));
    // "first" has 5 characters, so 5, 5 puts the caret at its end; from the front the typed text
    // would give " and morefirst".
    SendMessageA(edit, EM_SETSEL, 5, 5);  // WM_SETTEXT leaves the caret in front
    typeChars(edit, " and more");
    waitForText(edit, "first and more");
    DWORD elapsed = 0;
    std::string message = waitErrorOf([&] { waitForText(edit, "other", 100); }, elapsed);
    EXPECT_NE(std::string::npos, message.find("it was \"first and more\"")) << message;
    // 8-bit text of the Western European code page survives the trip both ways.
    setText(edit, "caf\xE9 \xA3");
    EXPECT_EQ("caf\xE9 \xA3", windowText(edit));
}

TEST_F(ProbeTest, MessageBoxesAreReadAndAnswered)
{
    struct Case {
        int command;
        const char* text;
        bool hasIcon;
        std::vector<int> buttons;
        int answer;
        const char* result;
    };
    // The probe appends MessageBoxA's return value to its result: IDNO is 7, IDYES 6 and IDOK 1.
    // Neighbouring cases expect different results, so text left over from the case before cannot
    // satisfy the wait.
    const Case cases[] = {
        {probe::kCmdQuestion, probe::kBoxQuestion, true, {IDYES, IDNO, IDCANCEL}, IDNO, "box:7"},
        {probe::kCmdQuestion, probe::kBoxQuestion, true, {IDYES, IDNO, IDCANCEL}, IDYES, "box:6"},
        {probe::kCmdNote, probe::kNoteText, false, {IDOK}, IDOK, "note:1"},
    };
    for (const Case& c : cases) {
        // Posted, not sent: the probe handles this command until its box is answered, so a sent
        // one would block the test that has to answer it.
        postCommand(window_, c.command);
        MessageBoxInfo box = waitForOwnedMessageBox(window_);
        EXPECT_EQ(probe::kBoxTitle, box.title);
        EXPECT_EQ(c.text, box.text);
        EXPECT_EQ(c.hasIcon, box.hasIcon) << c.text;
        EXPECT_EQ(c.buttons, box.buttons) << c.text;
        // Searching by process has to find the same box as searching by owner window.
        EXPECT_EQ(box.window, waitForMessageBox(probe_->id()).window);
        answerMessageBox(box, c.answer);
        waitForText(result_, c.result);
    }
}

TEST_F(ProbeTest, SaveDialogConfirmsCancelsAndAsksBeforeOverwriting)
{
    TempFolder folder("driver-save");
    // Not created beforehand, so that confirming it raises no question. The probe only reports the
    // chosen name and writes no file.
    std::string fresh = folder / "fresh.txt";
    std::string existing = folder / "existing.txt";
    writeFile(existing, "old");

    postCommand(window_, probe::kCmdSave);
    HWND dialog = waitForFileDialog(probe_->id(), probe::kSaveTitle);
    cancelFileDialog(dialog);
    waitForText(result_, "save:cancel");

    postCommand(window_, probe::kCmdSave);
    dialog = waitForFileDialog(probe_->id(), probe::kSaveTitle);
    confirmFileDialog(dialog, fresh);
    waitForText(result_, "save:" + fresh);

    // No keeps the dialog open with the name still there; Yes takes the file.
    postCommand(window_, probe::kCmdSave);
    dialog = waitForFileDialog(probe_->id(), probe::kSaveTitle);
    std::string question;
    confirmFileDialog(dialog, existing, IDNO, &question);
    EXPECT_NE(std::string::npos, question.find("exists")) << question;
    ASSERT_TRUE(IsWindowVisible(dialog));
    // The result of the run before is still shown, as the probe reports only when its dialog call
    // returns.
    EXPECT_EQ("save:" + fresh, windowText(result_));
    EXPECT_NE(std::string::npos, fileDialogName(dialog).find("existing.txt")) << fileDialogName(dialog);
    // The throw leaves the question open over the dialog, so the next line has to answer it before
    // the dialog can be used again.
    EXPECT_THROW(confirmFileDialog(dialog, existing), std::runtime_error);  // a question, no answer given
    // This box belongs to the dialog and not to the probe's main window, hence the other owner.
    answerMessageBox(waitForOwnedMessageBox(dialog), IDNO);
    confirmFileDialog(dialog, existing, IDYES);
    waitForText(result_, "save:" + existing);
}

TEST_F(ProbeTest, OpenDialogTakesAnExistingFile)
{
    TempFolder folder("driver-open");
    std::string existing = folder / "there.txt";
    writeFile(existing, "x");
    postCommand(window_, probe::kCmdOpen);
    HWND dialog = waitForFileDialog(probe_->id(), probe::kOpenTitle);
    // A missing file is refused with a warning (OK), and the dialog stays.
    std::string question;
    confirmFileDialog(dialog, folder / "missing.txt", IDOK, &question);
    // The warning's wording comes from the system and may vary with its language, so only its
    // presence is checked.
    EXPECT_FALSE(question.empty());
    ASSERT_TRUE(IsWindowVisible(dialog));
    confirmFileDialog(dialog, existing);
    waitForText(result_, "open:" + existing);
}

TEST_F(ProbeTest, WindowPictureIsABitmapOfTheWindowSize)
{
    TempFolder folder("driver-picture");
    saveWindowPicture(window_, folder / "probe.bmp");
    std::string bytes = readFile(folder / "probe.bmp");
    // Fatal on failure, since the header is read straight out of these bytes below.
    ASSERT_GT(bytes.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ("BM", bytes.substr(0, 2));
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data() + sizeof(BITMAPFILEHEADER));
    RECT rect = windowRect(window_);
    EXPECT_EQ(rect.right - rect.left, header->biWidth);
    // A positive biHeight means rows stored from the bottom up; a top-down bitmap would carry the
    // negative height and fail here.
    EXPECT_EQ(rect.bottom - rect.top, header->biHeight);
    EXPECT_EQ(24, header->biBitCount);
}
