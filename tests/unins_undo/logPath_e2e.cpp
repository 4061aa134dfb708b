// The real Uninstall.exe given a relative log path: the log is found in the program's own
// folder whatever the caller's folder is, it is the log that the run reads, and a
// rollback consumes that log and no other. The default log beside it has texts and a
// product id of its own, so that a run on the wrong log shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2eDriver.h"
#include "undoTestUtil.h"

using namespace e2e;

namespace {

const char kUninstallRoot[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kRelativeLog[] = "logs\\product.log";

// The uninstaller in a folder of its own with two logs: the default "install.log" and
// "logs\product.log", each with its own caption, start page caption and uninstall key.
class TTwoLogs {
public:
    TTwoLogs()
        : program_(folder_ / "Uninstall.exe"), defaultLog_(folder_ / "install.log"),
          relativeLog_(folder_ / kRelativeLog), suffix_(undotest::UniqueSuffix())
    {
        copyFile(programFromEnvironment("UNINSTALL_EXE"), program_);
        CreateDirectoryA((folder_ / "logs").c_str(), nullptr);
        writeFile(defaultLog_, Log("Default"));
        writeFile(relativeLog_, Log("Relative"));
        for (const std::string& key : {Key("Default"), Key("Relative")})
            setRegistryString(key, "DisplayName", "Log path test");
    }
    TTwoLogs(const TTwoLogs&) = delete;
    TTwoLogs& operator=(const TTwoLogs&) = delete;
    ~TTwoLogs()
    {
        deleteRegistryTree(Key("Default"));
        deleteRegistryTree(Key("Relative"));
    }
    const std::string& program() const { return program_; }
    const std::string& defaultLog() const { return defaultLog_; }
    const std::string& relativeLog() const { return relativeLog_; }
    // The uninstall key of the product that the log of that name stands for.
    std::string Key(const std::string& which) const { return kUninstallRoot + AppId(which); }

private:
    std::string AppId(const std::string& which) const { return "VellumarkLogPath" + which + "-" + suffix_; }
    std::string Log(const std::string& which) const
    {
        return undotest::LogOf({
            {"Strings", {"1=" + which + " product", "AppID=" + AppId(which)}},
            {"Dialog.DLG_START", {"Caption=" + which + " start", "106=&Remove", "102=&Next >", "103=Cancel"}},
            {"Dialog.DLG_UNINSTALL", {"Caption=" + which + " removing"}},
        });
    }

    TempFolder folder_{"undo-logpath"};
    std::string program_;
    std::string defaultLog_;
    std::string relativeLog_;
    std::string suffix_;
};

// Waits for the program's end; a message box that it shows instead fails the test with
// its text, and the box is answered so that the program can end.
void ExpectEndWithoutBox(Process& program)
{
    std::string boxText;
    waitUntil([&] {
        for (HWND box : topWindows(program.id(), "#32770")) {
            if (GetDlgItem(box, 0xFFFF) == nullptr)
                continue;
            boxText = windowText(GetDlgItem(box, 0xFFFF));
            postCommand(box, IDOK);
        }
        return !program.running();
    }, "the program's end", 30000);
    EXPECT_EQ("", boxText) << "the program showed a message box";
    EXPECT_EQ(0u, program.waitForExit());
}

TEST(UndoLogPathE2ETest, ARelativeLogIsReadFromTheProgramsFolder)
{
    TTwoLogs logs;
    TempFolder elsewhere("undo-logpath-caller");
    Process program = Process::start(logs.program(), kRelativeLog, elsewhere.path(), 0);
    // The first dialog that comes, whichever log it is made from.
    HWND first = nullptr;
    waitUntil([&] {
        const std::vector<HWND> dialogs = topWindows(program.id(), "#32770");
        first = dialogs.empty() ? nullptr : dialogs.front();
        return first != nullptr;
    }, "the first page", 20000);
    EXPECT_EQ("Relative start", windowTitle(first));
    const std::vector<HWND> mains = allTopWindows(program.id(), "ZLUninstallMainWindow");
    ASSERT_EQ(1u, mains.size());
    EXPECT_EQ("Relative product", windowTitle(mains[0]));
    if (GetDlgItem(first, 103))
        clickButton(GetDlgItem(first, 103));
    ExpectEndWithoutBox(program);
    EXPECT_TRUE(fileExists(logs.relativeLog()));
    EXPECT_TRUE(fileExists(logs.defaultLog()));
}

TEST(UndoLogPathE2ETest, ARollbackConsumesTheLogItWasGiven)
{
    for (const char* switches : {"-ROLLBACK", "/RollBack", "-x /rollBACK"}) {
        SCOPED_TRACE(switches);
        TTwoLogs logs;
        TempFolder elsewhere("undo-logpath-caller");
        Process program = Process::start(logs.program(), std::string(kRelativeLog) + " " + switches,
                                         elsewhere.path(), 0);
        ExpectEndWithoutBox(program);
        EXPECT_FALSE(fileExists(logs.relativeLog())) << "the rollback's log was not consumed";
        EXPECT_FALSE(registryKeyExists(logs.Key("Relative")));
        EXPECT_TRUE(fileExists(logs.defaultLog())) << "the default log went instead";
        EXPECT_TRUE(registryKeyExists(logs.Key("Default")));
        EXPECT_TRUE(fileExists(logs.program())) << "a rollback keeps the uninstaller";
    }
}

}  // namespace
