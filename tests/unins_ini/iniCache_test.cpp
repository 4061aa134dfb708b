// The cache of INI files by name, on real files, from one thread and from two.
#include "cvFileUtils.h"
#include "cvIniFile.h"
#include "cvRegIni.h"
#include "cvUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "iniTestFiles.h"

namespace {

// Each test starts and ends with an empty cache.
class IniCache : public ::testing::Test {
protected:
    // The cache is shared by the whole program, so entries from an earlier test could otherwise
    // answer reads here.
    void SetUp() override { FlushAllIni(); }
    // Runs before the folder member is destroyed, so files still held for writing are written and
    // closed while their folder exists.
    void TearDown() override { FlushAllIni(); }
    e2e::TempFolder folder{"vlmini"};
};

std::string upper(std::string text)
{
    // Converts in place with an explicit length, by the system's rules for letters, so accented
    // letters in a path change too.
    CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::string lower(std::string text)
{
    CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Tells whether someone holds the file against writing. The probe shares reading and writing
// itself, so it fails because of what another handle forbids; a missing file also gives false.
bool writableByOthers(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Closed at once, or the probe itself would get in the way of later opens.
    CloseHandle(h);
    return true;
}

DWORD WINAPI runWork(LPVOID work)
{
    auto* owned = static_cast<std::function<void()>*>(work);
    // An exception that left a thread function would end the whole program. It is swallowed here,
    // so work that can fail has to note its failure itself.
    try {
        (*owned)();
    } catch (...) {
    }
    // Stands after the catch so that the copy is also freed when the work threw.
    delete owned;
    return 0;
}

// Starts the work in another thread; the thread owns its copy of the work.
HANDLE startThread(const std::function<void()>& work)
{
    // The copy lives on the heap because the thread may run on after the caller has returned. What
    // the work captures by reference is not copied and must outlive the thread.
    auto* copy = new std::function<void()>(work);
    HANDLE thread = CreateThread(nullptr, 0, runWork, copy, 0, nullptr);
    // No thread took the copy over, so it is freed here.
    if (!thread)
        delete copy;
    return thread;
}

// Runs the work in another thread and waits for it at most `limitMs`; false when it did
// not end by then.
bool runInThread(const std::function<void()>& work, DWORD limitMs)
{
    HANDLE thread = startThread(work);
    if (!thread)
        return false;
    // Closing the handle doesn't stop the thread: after a timeout it runs on.
    bool ended = WaitForSingleObject(thread, limitMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

TEST_F(IniCache, ReadsParseOnceForAnyLetterCase)
{
    const std::string path = folder / "Mixed.ini";
    e2e::writeFile(path, "[S]\r\nk=1\r\n");
    EXPECT_EQ(ReadIniText(path, "S", "k", "d"), "1");
    e2e::writeFile(path, "[S]\r\nk=2\r\n");   // the read-only object let go of the file
    // The disk holds 2 by now, so the 1 proves that the answer comes from the cache. Section, key
    // and file name are found in other letter cases as well.
    EXPECT_EQ(ReadIniText(path, "s", "K", "d"), "1");
    EXPECT_EQ(ReadIniText(upper(path), "S", "k", "d"), "1");
    EXPECT_EQ(ReadIniText(lower(path), "S", "k", "d"), "1");
    // Dropping the entries is what makes the next read parse the file again.
    FlushAllIni();
    EXPECT_EQ(ReadIniText(lower(path), "S", "k", "d"), "2");
}

TEST_F(IniCache, WriteReplacesTheReadOnlyObject)
{
    const std::string path = folder / "w.ini";
    e2e::writeFile(path, "[S]\r\nk=1\r\n");
    EXPECT_EQ(ReadIniText(path, "S", "k", ""), "1");
    // Changed behind the cache's back: the next write has to start from this text and not from the
    // older one already parsed.
    e2e::writeFile(path, "[S]\r\nk=2\r\n; keep me\r\n");
    EXPECT_TRUE(WriteIniText(path, "S", "n", "4"));
    EXPECT_EQ(ReadIniText(path, "S", "k", ""), "2");   // parsed again, writable
    EXPECT_EQ(ReadIniText(path, "S", "n", ""), "4");   // before it reaches the disk
    // The new key exists in memory alone until the flush, and meanwhile the file is kept closed to
    // other writers.
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=2\r\n; keep me\r\n");
    EXPECT_FALSE(writableByOthers(path));
    FlushAllIni();
    // The new key goes behind the section's last key, in front of the comment.
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=2\r\nn=4\r\n; keep me\r\n");
    EXPECT_TRUE(writableByOthers(path));
}

TEST_F(IniCache, MissingFileIsCreatedAtTheFlush)
{
    // The folder "new" doesn't exist either; the flush has to make it.
    const std::string path = folder / "new\\made.ini";
    // Reading a missing file gives the default and leaves the list empty, and neither read creates
    // the file.
    EXPECT_EQ(ReadIniText(path, "S", "k", "default"), "default");
    TTextList lines;
    ReadIniSectionLines(path, "S", lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(WriteIniText(path, "S", "k", "v"));
    EXPECT_FALSE(e2e::fileExists(path));
    EXPECT_EQ(ReadIniText(path, "S", "k", ""), "v");
    FlushAllIni();
    // A section made from nothing is written with an empty line behind it.
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=v\r\n\r\n");
}

TEST_F(IniCache, RestoreKeepsTheRestOfTheFile)
{
    const std::string path = folder / "app.ini";
    const std::string text = "; settings\r\n"
                             "[Main]\r\n"
                             "Title = \"My App\"\r\n"
                             "no equals here\r\n"
                             "Size\t=\t10\r\n"
                             "Old=1\r\n"
                             "\r\n"
                             "[Empty]\r\n"
                             "[main]\r\n"
                             "Size=20\r\n";
    e2e::writeFile(path, text);
    TTextList keys;
    // The file has two sections that differ in letter case only. The first is the one found, so
    // the later Size=20 doesn't show up, and the line without an equals sign is no key.
    ReadIniKeys(path, "MAIN", keys);
    EXPECT_EQ(keys, (TTextList{"Title", "Size", "Old"}));
    // The list is not empty beforehand, which shows that the section's lines go in front of what
    // it holds. Blanks around the equals sign and the quotes around the value are gone in what is
    // read.
    TTextList lines{"Extra=1"};
    ReadIniSectionLines(path, "main", lines);
    EXPECT_EQ(lines, (TTextList{"Title=My App", "Size=10", "Old=1", "Extra=1"}));

    // Changes the first of the two sections; the second keeps its Size=20.
    EXPECT_TRUE(WriteIniText(path, "Main", "Size", "11"));
    EXPECT_TRUE(DeleteIniKey(path, "Main", "old"));
    // False because the call before has already removed the key.
    EXPECT_FALSE(DeleteIniKey(path, "Main", "old"));
    EXPECT_FALSE(WriteIniText(path, "Main", "", "would drop the section"));
    FlushAllIni();
    // Just the changed line is written in the plain form, Size=11 without its tabs. Title keeps
    // its blanks and quotes, and the comment and the line without an equals sign stay in place.
    EXPECT_EQ(ReadBytes(path), "; settings\r\n"
                               "[Main]\r\n"
                               "Title = \"My App\"\r\n"
                               "no equals here\r\n"
                               "Size=11\r\n"
                               "\r\n"
                               "[Empty]\r\n"
                               "[main]\r\n"
                               "Size=20\r\n");
}

TEST_F(IniCache, DropCachedIniWritesBackAndForgets)
{
    const std::string path = folder / "drop.ini";
    e2e::writeFile(path, "[S]\r\nk=1\r\n");
    EXPECT_TRUE(WriteIniText(path, "S", "k", "2"));
    // The other letter case must reach the same entry, or the change would still be waiting in
    // memory.
    DropCachedIni(upper(path));
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=2\r\n");
    EXPECT_TRUE(writableByOthers(path));
    e2e::writeFile(path, "[S]\r\nk=3\r\n");
    // The 3 written from outside is seen, so the entry was forgotten as well as saved.
    EXPECT_EQ(ReadIniText(path, "S", "k", ""), "3");
    // Dropping a name that isn't cached must pass without an exception.
    DropCachedIni(folder / "never-cached.ini");
}

// The program ends without FlushAllIni: the cache's end writes the file back.
TEST_F(IniCache, ProgramEndWritesBack)
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string writer(self, n);
    // Keeps the folder with its backslash, so the writer program is expected beside this one.
    writer = writer.substr(0, writer.find_last_of('\\') + 1) + "unins_ini_exit_writer.exe";
    const std::string path = folder / "exit.ini";
    e2e::writeFile(path, "; kept\r\n[S]\r\nk=1\r\n");
    // Both paths are quoted because they may hold blanks; the rest names section, key and value.
    std::string command = "\"" + writer + "\" \"" + path + "\" S k 2";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcess takes the command line as a writable buffer, so c_str() would not do.
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << writer;
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    // Preset to a value other than 0, so a failed query can't pass for success.
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadBytes(path), "; kept\r\n[S]\r\nk=2\r\n");
}

TEST_F(IniCache, EmptyKeyWritesNothing)
{
    const std::string path = folder / "keep.ini";
    e2e::writeFile(path, "[S]\r\nk=1\r\n");
    EXPECT_FALSE(WriteIniText(path, "S", "", "x"));
    // The empty key decides, whatever the section and the value are.
    EXPECT_FALSE(WriteIniText(path, "", "", ""));
    EXPECT_TRUE(writableByOthers(path));   // not even opened for writing
    FlushAllIni();
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=1\r\n");
    EXPECT_EQ(ReadIniText(path, "S", "k", ""), "1");
}

TEST_F(IniCache, BareNameAndFullPathAreTwoEntries)
{
    // A bare name means a file in the Windows folder, but the cache keeps entries by the name as
    // given, so the two spellings are separate entries for one file. The process number keeps test
    // programs running side by side apart.
    const std::string bare = "vlmcache" + std::to_string(GetCurrentProcessId()) + ".ini";
    const std::string full = AddTrailingBackslash(WindowsFolder()) + bare;
    e2e::writeFile(full, "[S]\r\nk=disk\r\n");
    EXPECT_EQ(ReadIniText(full, "S", "k", ""), "disk");
    EXPECT_TRUE(WriteIniText(bare, "S", "k", "bare"));   // holds the file from here on
    try {
        // The bare name's entry already holds the file for writing, so a second writer for it has
        // to fail.
        WriteIniText(full, "S", "k", "full");
        ADD_FAILURE() << "the second writer opened the file";
    } catch (const EInOutError& e) {
        // The message shows the path in capitals.
        EXPECT_STREQ(e.what(), ("Cannot open file " + upper(full)).c_str());
    }
    // The failed request left the lock free for another thread, and dropped the full
    // path's read-only entry: a read parses the file again.
    std::string seen;
    // The time limit turns a lock that is still held into a failed check instead of a hang. The
    // value read is the one on disk, as the bare name's change hasn't been flushed.
    EXPECT_TRUE(runInThread([&] { seen = ReadIniText(full, "S", "k", ""); }, 10000));
    EXPECT_EQ(seen, "disk");
    EXPECT_EQ(ReadIniText(bare, "S", "k", ""), "bare");
    FlushAllIni();
    EXPECT_EQ(ReadBytes(full), "[S]\r\nk=bare\r\n");
    // This file lies in the Windows folder, outside the temporary one, so the test removes it
    // itself.
    DeleteFileA(full.c_str());
}

TEST_F(IniCache, TwoThreadsHammeringReadsAndWrites)
{
    const std::string shared = folder / "shared.ini";
    const std::string other = folder / "other.ini";
    e2e::writeFile(shared, "; shared\r\n[W]\r\nk0=start\r\n");
    const int keys = 40;
    const DWORD runMs = 3000;
    const DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick counter wraps around during the run.
    auto running = [&] { return GetTickCount() - start < runMs; };
    // Atomic because both threads count. The thread that finds 0 is the one that stores its
    // message, so the text needs no lock and is read after both have ended.
    std::atomic<int> failures{0};
    // -1 means not written yet. Each of the two lists is filled by one thread and read after both
    // have ended.
    std::vector<int> lastWritten(keys, -1);
    std::vector<int> lastOther(keys, -1);
    std::string firstFailure;

    auto note = [&](const std::string& what) {
        if (failures++ == 0)
            firstFailure = what;
    };
    auto writer = [&] {
        try {
            for (int i = 0; running(); ++i) {
                // The keys repeat after 40 rounds, so round 83 writes k3 again and existing keys
                // are replaced as well as added.
                int k = i % keys;
                std::string key = "k" + std::to_string(k);
                WriteIniText(shared, "W", key, std::to_string(i));
                lastWritten[k] = i;
                // No other thread writes to this section, so the value must come back even when
                // the other thread has flushed the cache in between.
                if (ReadIniText(shared, "w", key, "") != std::to_string(i))
                    note("lost write of " + key);
            }
        } catch (const std::exception& e) {
            note(e.what());
        }
    };
    auto reader = [&] {
        try {
            for (int i = 0; running(); ++i) {
                TTextList lines;
                ReadIniSectionLines(shared, "W", lines);
                // The file starts with one key in this section, so an empty list means a read met
                // a half-written or lost file.
                if (lines.empty())
                    note("section W gone");
                int k = i % keys;
                WriteIniText(other, "R", "r" + std::to_string(k), std::to_string(i));
                lastOther[k] = i;
                // The key doesn't exist; the call is there to mix failing deletes in with the
                // writes.
                if (i % 7 == 0)
                    DeleteIniKey(other, "R", "none");
                // Writes back and drops the entries while the writer is at work, so its next call
                // has to open the file again.
                if (i % 25 == 0)
                    FlushAllIni();
            }
        } catch (const std::exception& e) {
            note(e.what());
        }
    };
    HANDLE threads[2] = {startThread(writer), startThread(reader)};
    ASSERT_TRUE(threads[0] && threads[1]);
    // The threads stop by themselves after the run time; the 30 seconds on top are for a slow
    // machine.
    DWORD ended = WaitForMultipleObjects(2, threads, TRUE, runMs + 30000);
    CloseHandle(threads[0]);
    CloseHandle(threads[1]);
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the threads did not end: deadlock";
    EXPECT_EQ(failures.load(), 0) << firstFailure;

    // Has to come before the files are opened below, since the last values may still be in memory.
    // Reading through new objects then checks the disk and not the cache.
    FlushAllIni();
    TcvIniFile sharedFile(shared, true);
    TcvIniFile otherFile(other, true);
    for (int k = 0; k < keys; ++k) {
        if (lastWritten[k] >= 0) {
            EXPECT_EQ(sharedFile.GetValue("W", "k" + std::to_string(k), ""), std::to_string(lastWritten[k]));
        }
        if (lastOther[k] >= 0) {
            EXPECT_EQ(otherFile.GetValue("R", "r" + std::to_string(k), ""), std::to_string(lastOther[k]));
        }
    }
    // The last key is first reached in round 39, so this shows that the writer got through the
    // keys at least once.
    EXPECT_GT(lastWritten[keys - 1], 0) << "the writer hardly ran";
    EXPECT_EQ(ReadBytes(shared).substr(0, 15), "; shared\r\n[W]\r\n");
}

// The install log as the uninstaller uses it with two threads: the object opened at
// start-up is handed to the worker (made before the worker starts, freed after it ended)
// and counts section lines there, while the pages on the main thread read texts of the
// same file through the cache; the worker's own reads of the lines go through the cache.
TEST_F(IniCache, InstallLogObjectIsTheWorkersWhileBothThreadsReadThroughTheCache)
{
    const std::string log = folder / "install.log";
    std::string text = "[Texts]\r\nTitle=Demo 1.0\r\n[Files]\r\n";
    for (int i = 0; i < 30; ++i)
        text += "f" + std::to_string(i) + "=C:\\Demo\\f" + std::to_string(i) + ".dll\r\n";
    text += "[Registry]\r\nHKCU\\Software\\Demo=1\r\n; note\r\nbare line\r\n";
    e2e::writeFile(log, text);

    // Opened for reading only, so the cache can open the same file beside it.
    auto logIni = std::make_unique<TcvIniFile>(log, true);
    std::atomic<bool> workerDone{false};
    std::string workerFailure;
    int counted = 0;
    HANDLE worker = startThread([&] {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 1000) {
            for (const char* section : {"Files", "registry", "Missing"}) {
                // A missing section gives a negative index, which must not be passed on; its count
                // is taken as 0.
                const int index = logIni->Sections.SectionIndexOf(section);
                const int count = index < 0 ? 0 : logIni->Sections.SectionLinesAt(index).Count();
                TTextList lines;
                ReadIniSectionLines(log, section, lines);
                // The object's count and the lines read through the cache must agree: for "Files"
                // both are 30.
                if (static_cast<int>(lines.size()) != count && workerFailure.empty())
                    workerFailure = std::string(section) + ": " + std::to_string(count) + " counted, " +
                                    std::to_string(lines.size()) + " read";
                counted += count;
            }
        }
        // Set after the last change to the worker's results, as it ends the loop of the main
        // thread.
        workerDone = true;
    });
    ASSERT_TRUE(worker);
    int pageReads = 0;
    std::string pageFailure;
    while (!workerDone) {
        if (ReadIniText(log, "texts", "title", "") != "Demo 1.0" && pageFailure.empty())
            pageFailure = "the title read wrong";
        ++pageReads;
    }
    // The flag is set a little before the thread is over, so the thread itself is waited for
    // before its object and results are touched.
    ASSERT_EQ(WaitForSingleObject(worker, 10000), WAIT_OBJECT_0);
    CloseHandle(worker);
    logIni.reset();   // only after the worker has ended

    EXPECT_EQ(workerFailure, "");
    EXPECT_EQ(pageFailure, "");
    // Guards against a run in which nothing was counted and the comparisons passed on zeros.
    EXPECT_GT(counted, 0);
    EXPECT_GT(pageReads, 0);
}

}  // namespace
