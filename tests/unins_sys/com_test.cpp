// COM unregistration with test servers of our own: libraries whose DllUnregisterServer
// succeeds, gives S_FALSE or fails (that one holds a type library), an executable server
// in a folder with blanks, a type library file, and missing files.
#include "cvUtils2.h"

#include "sysTestUtil.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlwapi.h>

#include <string>

namespace {

const char kTypeLibKey[] = "TypeLib\\{6F1D2C8E-3B7A-4E59-9A41-0C5E7D2B9F13}";
const char kTypeLibVersionKey[] = "TypeLib\\{6F1D2C8E-3B7A-4E59-9A41-0C5E7D2B9F13}\\1.2";

std::string UnregisteredBy()
{
    char buffer[64] = "";
    DWORD n = GetEnvironmentVariableA("VLM_UNREGISTERED", buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool ClassesKeyExists(const char* subKey)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Registers the type library that the file holds, as an installation would have.
bool RegisterTypeLibOf(const std::string& path)
{
    std::wstring wide(path.begin(), path.end());
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(wide.c_str(), REGKIND_REGISTER, &library);
    if (library)
        library->Release();
    return SUCCEEDED(hr);
}

class ComUnregisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        SetEnvironmentVariableA("VLM_UNREGISTERED", nullptr);
        SHDeleteKeyA(HKEY_CLASSES_ROOT, kTypeLibKey);
    }
    void TearDown() override
    {
        SHDeleteKeyA(HKEY_CLASSES_ROOT, kTypeLibKey);
        CoUninitialize();
    }
};

TEST_F(ComUnregisterTest, EntryPointResultsDecideTheRoute)
{
    const struct {
        const char* file;
        bool expected;
    } cases[] = {
        {"unins_com_ok.dll", true},
        {"unins_com_false.dll", true},   // S_FALSE counts as success
        {"unins_com_fail.dll", false},
    };
    for (const auto& c : cases) {
        SetEnvironmentVariableA("VLM_UNREGISTERED", nullptr);
        std::string path = systest::HelperPath(c.file);
        ASSERT_TRUE(e2e::fileExists(path)) << path;
        EXPECT_EQ(UnregisterViaEntry(path), c.expected) << c.file;
        EXPECT_FALSE(UnregisteredBy().empty()) << c.file << ": entry point not called";
        // The library is freed again.
        EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << c.file;
    }
    EXPECT_TRUE(UnregisterComFile(systest::HelperPath("unins_com_ok.dll")));
    EXPECT_TRUE(UnregisterComFile(systest::HelperPath("unins_com_false.dll")));
}

TEST_F(ComUnregisterTest, FailingServerFallsBackToItsTypeLibrary)
{
    std::string path = systest::HelperPath("unins_com_fail.dll");
    ASSERT_TRUE(RegisterTypeLibOf(path));
    ASSERT_TRUE(ClassesKeyExists(kTypeLibVersionKey));

    EXPECT_FALSE(UnregisterServerFile(path));
    EXPECT_EQ(UnregisteredBy(), "fail");
    EXPECT_TRUE(ClassesKeyExists(kTypeLibVersionKey));

    EXPECT_TRUE(UnregisterComFile(path));
    EXPECT_FALSE(ClassesKeyExists(kTypeLibVersionKey));
    EXPECT_FALSE(ClassesKeyExists(kTypeLibKey));
}

TEST_F(ComUnregisterTest, TypeLibraryFileIsUnregistered)
{
    // Relative to the current folder, as a bare log entry may name it.
    e2e::TempFolder folder("vlm-tlb");
    std::string path = folder / "test library.tlb";
    ASSERT_TRUE(CopyFileA(systest::HelperPath("testTypeLib.tlb").c_str(), path.c_str(), FALSE));
    ASSERT_TRUE(RegisterTypeLibOf(path));
    ASSERT_TRUE(ClassesKeyExists(kTypeLibVersionKey));

    bool unregistered = false;
    {
        e2e::CurrentFolderScope inFolder(folder.path());
        unregistered = UnregisterComFile("test library.tlb");
    }

    EXPECT_TRUE(unregistered);
    EXPECT_FALSE(ClassesKeyExists(kTypeLibVersionKey));
    // Unregistering what is no longer registered fails.
    EXPECT_FALSE(UnregisterTypeLibFile(path));
}

TEST_F(ComUnregisterTest, ExecutableServerGetsTheSwitch)
{
    e2e::TempFolder folder("vlm com server");
    std::string serverFolder = folder / "Server Files";
    ASSERT_TRUE(CreateDirectoryA(serverFolder.c_str(), nullptr));
    std::string server = serverFolder + "\\My Server.EXE";
    ASSERT_TRUE(CopyFileA(systest::HelperPath("unins_exe_server.exe").c_str(), server.c_str(), FALSE));
    std::string record = serverFolder + "\\unregserver.txt";

    EXPECT_FALSE(UnregisterViaEntry(server));
    EXPECT_TRUE(UnregisterComFile(server));
    ASSERT_TRUE(systest::WaitFor([&] { return e2e::fileExists(record); })) << "the server did not run";
    EXPECT_EQ(e2e::readFileOr(record, ""), "\"" + server + "\" /UNREGSERVER");
    // The server ends by itself; wait for it so that the folder can go.
    systest::WaitFor([&] { return DeleteFileA(server.c_str()) != FALSE; });
}

TEST_F(ComUnregisterTest, MissingFilesFailEveryRoute)
{
    e2e::TempFolder folder("vlm-com-missing");
    for (const char* name : {"missing.dll", "missing.exe", "missing.tlb"}) {
        std::string path = folder / name;
        EXPECT_FALSE(UnregisterComFile(path)) << name;
        EXPECT_FALSE(UnregisterViaSwitch(path)) << name;
    }
    EXPECT_TRUE(UnregisteredBy().empty());
}

}  // namespace
