// The INI file on real files: loading, sharing, write-back and the handle line I/O.
#include "cvFileUtils.h"
#include "cvIniFile.h"
#include "cvUtils.h"

#include <gtest/gtest.h>

#include <random>

#include "iniTestFiles.h"

namespace {

// The sample holds what a rewrite could lose: a line before any header, blanks after a value, a
// line without "=", both quote styles, an empty section and a second [main] that differs only in
// case. Tests compare whole files with it, so any change here also changes the expected bytes
// below.
const char kHandWritten[] =
    "; install notes\r\n"
    "top=before any header\r\n"
    "[Main]\r\n"
    "Name = Demo  \r\n"
    "bare line\r\n"
    "Path=\"C:\\Program Files\\Demo\"\r\n"
    "Quote='it''s'\r\n"
    "\r\n"
    "[Empty]\r\n"
    "[main]\r\n"
    "Name=Repeat\r\n"
    "; last\r\n";

// Shares both reading and writing, so a refusal on an existing file comes from the share mode of a
// handle already open, not from this call's own.
bool canOpen(const std::string& path, DWORD access)
{
    HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// Works on a copy and changes the first match only. The searched text must occur, otherwise find
// gives npos and replace throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(IniFileWriteBack, OnlyTheChangedLineDiffers)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "setup.ini";
    e2e::writeFile(path, kHandWritten);
    {
        TcvIniFile ini(path, false);
        // Only the outer quotes are taken off; the doubled quote inside stays doubled.
        EXPECT_EQ(ini.GetValue("Main", "Quote", ""), "it''s");
        // A writable object holds the file: others may read it but not write it.
        EXPECT_TRUE(FileHandleIsOpen(ini.Handle.get()));
        EXPECT_TRUE(canOpen(path, GENERIC_READ));
        EXPECT_FALSE(canOpen(path, GENERIC_WRITE));

        // Section and key match without regard to case, and the first [Main] takes the change
        // while the later [main] keeps Repeat. The line is rebuilt from the caller's spelling, so
        // "Name = Demo  " becomes "name=New".
        ini.SetValue("MAIN", "name", "New");
        ini.Flush();
        EXPECT_FALSE(ini.Modified);
        EXPECT_EQ(ReadBytes(path), replaced(kHandWritten, "Name = Demo  ", "name=New"));

        // These three changes have no Flush after them, so the end of the block has to write them.
        ini.SetValue("Main", "Added", "1");
        ini.SetValue("Fresh", "f", "2");
        EXPECT_TRUE(ini.DropKey("Main", "Quote"));
    }
    // Added goes in before the blank line that closes [Main], not after it. Fresh is appended at
    // the end of the file with a blank line of its own, and the dropped Quote line leaves no gap.
    EXPECT_EQ(ReadBytes(path), "; install notes\r\n"
                               "top=before any header\r\n"
                               "[Main]\r\n"
                               "name=New\r\n"
                               "bare line\r\n"
                               "Path=\"C:\\Program Files\\Demo\"\r\n"
                               "Added=1\r\n"
                               "\r\n"
                               "[Empty]\r\n"
                               "[main]\r\n"
                               "Name=Repeat\r\n"
                               "; last\r\n"
                               "[Fresh]\r\n"
                               "f=2\r\n"
                               "\r\n");
    EXPECT_TRUE(canOpen(path, GENERIC_WRITE));   // let go at destruction
}

TEST(IniFileWriteBack, ShorterTextCutsTheFile)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "cut.ini";
    e2e::writeFile(path, "[A]\r\nlong=aaaaaaaaaaaaaaaaaaaaaaaa\r\n[B]\r\nb=1\r\n");
    {
        TcvIniFile ini(path, false);
        // The new text is only the 10 bytes of [B] and its key. Overwriting from the start without
        // cutting the file there would leave the tail of the old text behind them.
        ini.DropSection("A");
    }
    EXPECT_EQ(ReadBytes(path), "[B]\r\nb=1\r\n");
}

TEST(IniFileWriteBack, MissingFolderIsCreated)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "New\\Dir\\a.ini";
    {
        TcvIniFile ini(path, false);
        // With no file to open there is no handle, yet the object can still be changed in memory.
        EXPECT_EQ(ini.Handle.get(), nullptr);
        ini.SetValue("S", "k", "v");
        // Setting a value must not touch the disk; both folder levels appear only when the object
        // writes back at its end.
        EXPECT_FALSE(IsDirectory(folder / "New"));
    }
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=v\r\n\r\n");
}

TEST(IniFileWriteBack, ReadOnlyObjectWritesNothing)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "log.ini";
    e2e::writeFile(path, kHandWritten);
    {
        TcvIniFile ini(path, true);
        EXPECT_EQ(ini.Handle.get(), nullptr);                 // let go right after loading
        EXPECT_TRUE(canOpen(path, GENERIC_WRITE));
        ini.SetValue("Main", "Name", "Changed");
        ini.SetValue("Other", "k", "v");
        EXPECT_TRUE(ini.Modified);
        // For a read-only object Flush clears Modified but leaves the file alone.
        ini.Flush();
        EXPECT_FALSE(ini.Modified);
        // Makes a change after the Flush, so the destructor also meets unsaved data and must drop
        // it.
        ini.SetValue("Main", "Name", "Again");
    }
    EXPECT_EQ(ReadBytes(path), kHandWritten);

    // Here neither the folder nor the file exists, and a read-only object must not create the
    // file.
    const std::string missing = folder / "sub\\none.ini";
    {
        TcvIniFile ini(missing, true);
        ini.SetValue("S", "k", "v");
    }
    EXPECT_FALSE(e2e::fileExists(missing));
}

TEST(IniFileWriteBack, LfOnlyFileIsNeverDamaged)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "unix.ini";
    // Lines split at CR, so this whole text is one line that starts with ";" and counts as a
    // comment.
    const std::string lfOnly = "; from elsewhere\n[S]\na=1\nb=2\n";
    e2e::writeFile(path, lfOnly);
    {
        TcvIniFile ini(path, false);   // reads as one line: empty
        EXPECT_EQ(ini.Sections.Count(), 0);
    }
    EXPECT_EQ(ReadBytes(path), lfOnly);
    {
        TcvIniFile ini(path, false);
        // The reader knows no [S] here, so the value goes into a new section instead of replacing
        // a=1.
        ini.SetValue("S", "a", "9");
    }
    // The old text has no CR at its end, so a line break comes first. Without it the new header
    // would join the comment line and be lost on the next load.
    EXPECT_EQ(ReadBytes(path), lfOnly + "\r\n[S]\r\na=9\r\n\r\n");
    TcvIniFile again(path, true);
    EXPECT_EQ(again.GetValue("S", "a", ""), "9");
}

TEST(IniFileOpening, WindowsFolderForBareNames)
{
    const std::string windows = AddTrailingBackslash(WindowsFolder());
    // Makes sure a real folder came back before paths are built on it.
    ASSERT_GT(windows.size(), 1u);
    EXPECT_EQ(IniFilePath("win.ini"), windows + "win.ini");
    EXPECT_EQ(IniFilePath(""), windows);
    // A drive or a backslash in the name is enough to leave it unchanged; only a bare name goes to
    // the Windows folder.
    EXPECT_EQ(IniFilePath("C:win.ini"), "C:win.ini");
    EXPECT_EQ(IniFilePath("sub\\x.ini"), "sub\\x.ini");

    TcvIniFile none("vlm_no_such_file.ini", true);
    EXPECT_EQ(none.FileName, windows + "vlm_no_such_file.ini");
    EXPECT_EQ(none.Sections.Count(), 0);
    EXPECT_EQ(none.GetValue("S", "k", "default"), "default");
    // An empty name gives the folder itself as the path, and even a writable object must be
    // constructed without an exception.
    TcvIniFile empty("", false);
    EXPECT_EQ(empty.FileName, windows);
}

TEST(IniFileOpening, CannotOpenFile)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "held.ini";
    e2e::writeFile(path, "[S]\r\nk=1\r\n");
    // Stays alive to the end of the test, so its handle blocks the second writer and is still open
    // when the reader loads.
    TcvIniFile holder(path, false);
    try {
        TcvIniFile second(path, false);
        FAIL() << "a second writable object opened the file";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), ("Cannot open file " + path).c_str());
    }
    // A read-only object shares with the writer.
    TcvIniFile reader(path, true);
    EXPECT_EQ(reader.GetValue("S", "k", ""), "1");

    const std::string locked = folder / "locked.ini";
    e2e::writeFile(locked, "[S]\r\nk=1\r\n");
    // Share mode 0 refuses every other open, even for reading, so the read-only object fails too
    // until this handle is closed.
    HANDLE exclusive = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_THROW(TcvIniFile(locked, true), EInOutError);
    CloseHandle(exclusive);
    EXPECT_NO_THROW(TcvIniFile(locked, true));
}

TEST(IniFileOpening, OpenWritesBackTheFileBefore)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string a = folder / "a.ini";
    const std::string b = folder / "b.ini";
    e2e::writeFile(a, "[S]\r\nk=1\r\n");
    e2e::writeFile(b, "[T]\r\nx=2\r\n");
    TcvIniFile ini(a, false);
    ini.SetValue("S", "k", "5");
    // Open has to save the pending k=5 to the first file and release it before the object takes
    // over the second. Afterwards the sections of the first file are gone from memory.
    ini.Open(b);
    EXPECT_EQ(ReadBytes(a), "[S]\r\nk=5\r\n");
    EXPECT_TRUE(canOpen(a, GENERIC_WRITE));
    EXPECT_FALSE(canOpen(b, GENERIC_WRITE));
    EXPECT_EQ(ini.GetValue("S", "k", "gone"), "gone");
    EXPECT_EQ(ini.GetValue("T", "x", ""), "2");
    EXPECT_FALSE(ini.Modified);
}

TEST(IniFileReading, ReadFailureEndsTheReading)
{
    // Two blocks arrive, then the read fails: no endless loop, no garbage.
    int calls = 0;
    std::string bytes;
    bool complete = ReadAllBlocks(
        [&](char* buffer, DWORD size, DWORD& got) {
            // Calls 1 and 2 each fill a whole block and call 3 fails, which gives calls == 3 and 2
            // * 64 * 1024 bytes kept.
            if (++calls > 2)
                return false;
            std::fill(buffer, buffer + size, 'x');
            got = size;
            return true;
        },
        bytes);
    EXPECT_FALSE(complete);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(bytes, std::string(2 * 64 * 1024, 'x'));

    std::string small;
    int reads = 0;
    EXPECT_TRUE(ReadAllBlocks(
        [&](char* buffer, DWORD, DWORD& got) {
            // The first read delivers 3 bytes and the next one 0 with success, which marks the
            // normal end as opposed to a failure.
            got = ++reads == 1 ? 3 : 0;
            std::copy_n("abc", got, buffer);
            return true;
        },
        small));
    EXPECT_EQ(small, "abc");
}

// ---- handle line I/O ----

std::vector<std::string> readAllLines(const std::string& path, std::vector<int32_t>* positions = nullptr)
{
    std::vector<std::string> lines;
    HANDLE h = OpenFileHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FileHandleIsOpen(h));
    std::string line;
    while (!AtEndOfFile(h)) {
        EXPECT_TRUE(ReadTextLine(h, line));
        lines.push_back(line);
        // The position is taken after each line, which shows how far ReadTextLine moved the file.
        if (positions)
            positions->push_back(FilePosition(h));
    }
    CloseFileHandle(h);
    EXPECT_EQ(h, nullptr);
    return lines;
}

TEST(IniHandleLines, ReadTextLineSplitsAtCr)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "lines.txt";
    const std::string longLine(250, 'L');
    // A line ends right after its CR, and LF bytes are dropped wherever they stand. So "a" ends at
    // 2, the LF at offset 2 is read with "b" up to 5, and "c\n\nd" becomes "cd", ending at 10. The
    // byte 0x1A is ordinary data, not an end mark.
    e2e::writeFile(path, "a\r\nb\rc\n\nd\r" + longLine + "\r\n\x1a");
    std::vector<int32_t> positions;
    EXPECT_EQ(readAllLines(path, &positions), (std::vector<std::string>{"a", "b", "cd", longLine, "\x1a"}));
    EXPECT_EQ(positions, (std::vector<int32_t>{2, 5, 10, 261, 263}));

    e2e::writeFile(path, "x\r");   // a CR as the last byte adds no empty line
    EXPECT_EQ(readAllLines(path), (std::vector<std::string>{"x"}));
}

TEST(IniHandleLines, ReadTextLineAgreesWithTheBlockSplit)
{
    // The loader reads in blocks; its lines must be those of ReadTextLine (empty lines
    // aside, which the reader skips either way).
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "random.txt";
    // The fixed seed repeats the same texts on each run, so a reported round can be reproduced.
    std::mt19937 random(7);
    // CR and LF stand in twice so that line ends come up more often.
    const char alphabet[] = "ab=\r\n\r\n\x1a ;[]";
    for (int round = 0; round < 60; ++round) {
        std::string text;
        int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        e2e::writeFile(path, text);
        std::vector<std::string> expected;
        for (const TIniRawLine& raw : SplitIniRawLines(text))
            if (!IniRawLineText(raw).empty())
                expected.push_back(IniRawLineText(raw));
        std::vector<std::string> read;
        for (const std::string& line : readAllLines(path))
            if (!line.empty())
                read.push_back(line);
        ASSERT_EQ(read, expected) << "round " << round;
    }
}

TEST(IniHandleLines, FailedReadAndWriteTextLine)
{
    e2e::TempFolder folder{"vlmini"};
    const std::string path = folder / "out.txt";
    // Opened for writing only, which the failing read below depends on, and with no sharing, so
    // the handle must be closed before ReadBytes can open the file.
    HANDLE h = OpenFileHandle(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(FileHandleIsOpen(h));
    WriteTextLine(h, "first");
    WriteTextLine(h, "");
    WriteTextLine(h, "last");
    std::string line = "stale";
    EXPECT_FALSE(ReadTextLine(h, line));   // no read access: the read fails
    CloseFileHandle(h);
    EXPECT_EQ(ReadBytes(path), "first\r\n\r\nlast\r\n");

    // A failed open and a null handle must both count as not open.
    HANDLE none = OpenFileHandle(folder / "missing\\x.txt", GENERIC_READ, 0, OPEN_EXISTING, 0);
    EXPECT_FALSE(FileHandleIsOpen(none));
    EXPECT_FALSE(FileHandleIsOpen(nullptr));
}

}  // namespace
