// Registry access by path text, on keys that each test makes under its own scratch key
// and removes again. Set-up and checks use the registry API directly.
#include "cvRegIni.h"

#include "sysTestUtil.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// HKCU\Software\VellumarkTests\<unique>, made for one test and deleted with its subkeys.
class RegistryTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, while TearDown still runs and removes
    // what was created.
    void SetUp() override
    {
        // The suffix gives the fixture object its own key, so values left by one test cannot
        // satisfy the checks of another.
        subKey_ = "Software\\VellumarkTests\\reg-" + systest::UniqueSuffix();
        base_ = "HKCU\\" + subKey_;
        HKEY key;
        // RegCreateKeyA opens the key if it exists and creates missing parents, so the shared
        // VellumarkTests key needs no step of its own. The handle is closed at once because the
        // helpers open the key again by name.
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, subKey_.c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        // The wide entry point, which also reaches subkeys without an ANSI name.
        std::wstring subKey(subKey_.begin(), subKey_.end());
        // SHDeleteKeyW takes the scratch key with everything below it. The shared parent
        // VellumarkTests stays, since other tests may have keys there.
        SHDeleteKeyW(HKEY_CURRENT_USER, subKey.c_str());
    }

    // Path text and subkey (under HKCU) of a key below the scratch key.
    std::string Path(const std::string& relative) const { return base_ + "\\" + relative; }
    // Set-up and checks go through this form, without the root prefix, and straight to the
    // registry API. They therefore do not depend on ParseRegPath, which is itself under test.
    std::string SubKey(const std::string& relative) const { return subKey_ + "\\" + relative; }

    // Missing parents are created too: "tree\\one\\deep\\deeper" makes four keys below the scratch
    // key. The ASSERT returns from this helper alone; the calling test records the failure and
    // goes on.
    void MakeKey(const std::string& relative) const
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SubKey(relative).c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Any failure to open counts as absent, not just a missing key.
    bool KeyExists(const std::string& relative) const
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, SubKey(relative).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Stores exactly the bytes given and adds no terminator, so a test can set up values that a
    // normal writer would not produce, such as a REG_DWORD of eight bytes or a REG_MULTI_SZ of one
    // NUL. The key is created if needed.
    void SetRaw(const std::string& relative, const std::string& name, DWORD type, const Bytes& data) const
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SubKey(relative).c_str(), &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The stored type and bytes; false when the value is missing.
    bool GetRaw(const std::string& relative, const std::string& name, DWORD& type, Bytes& data) const
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, SubKey(relative).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        // The first query, without a buffer, yields the type and the size; the second fetches the
        // bytes. An empty value is complete after the first query, so the second is skipped and
        // data stays empty.
        DWORD size = 0;
        bool found = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
        data.assign(size, '\0');
        if (found && size)
            found = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) ==
                    ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }

    // The scratch key relative to HKEY_CURRENT_USER, for direct API calls.
    std::string subKey_;
    // The same key as path text with its "HKCU\\" prefix, for the functions under test.
    std::string base_;
};

// The length is explicit because the data holds NULs: B("a\0b\0\0", 5) keeps all five bytes,
// whereas a string built from the bare literal would stop after "a". The count leaves out the NUL
// that the compiler appends to the literal.
Bytes B(const char* data, size_t size) { return Bytes(data, size); }

// A short root name counts in any letter case, but only as the whole first part of the path:
// "HKCUX\\a" and the long name HKEY_LOCAL_MACHINE are taken as ordinary subkeys of
// HKEY_CURRENT_USER. One trailing backslash is dropped, so "HKLM\\a\\\\" leaves "a\\" with one
// backslash still on it.
TEST(ParseRegPath, RootAndSubkeyOfPathTexts)
{
    const struct {
        const char* path;
        HKEY root;
        const char* subKey;
    } cases[] = {
        {"HKLM\\SOFTWARE\\Classes\\", HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"},
        {"hklm\\Software", HKEY_LOCAL_MACHINE, "Software"},
        {"HKEY_LOCAL_MACHINE\\Software", HKEY_CURRENT_USER, "HKEY_LOCAL_MACHINE\\Software"},
        {"Software\\Classes", HKEY_CURRENT_USER, "Software\\Classes"},
        {"HKU", HKEY_USERS, ""},
        {"", HKEY_CURRENT_USER, ""},
        {"HkCr\\.txt", HKEY_CLASSES_ROOT, ".txt"},
        {"HKCU\\", HKEY_CURRENT_USER, ""},
        {"HKCUX\\a", HKEY_CURRENT_USER, "HKCUX\\a"},
        {"HKLM\\a\\\\", HKEY_LOCAL_MACHINE, "a\\"},
    };
    for (const auto& c : cases) {
        // Both outputs start with wrong values, so a case such as "HKU", whose subkey is empty,
        // passes only if the function really writes the empty text.
        HKEY root = nullptr;
        std::string subKey = "stale";
        ParseRegPath(c.path, root, subKey);
        EXPECT_EQ(root, c.root) << c.path;
        EXPECT_EQ(subKey, c.subKey) << c.path;
    }
}

TEST_F(RegistryTest, ReadsEachTypeAsText)
{
    // A multi-string becomes lines joined by CR LF without a final break: the bytes a, NUL, NUL,
    // b, NUL, NUL read as "a", an empty line and "b". A REG_DWORD is shown unsigned, so the bytes
    // 00 00 00 80 give 2147483648 and not a negative number. REG_EXPAND_SZ text keeps its %WINDIR%
    // unexpanded, and types without a text form give the default.
    const struct {
        const char* name;
        DWORD type;
        Bytes data;
        const char* expected;
    } cases[] = {
        {"sz", REG_SZ, B("abc\0", 4), "abc"},
        {"sz empty", REG_SZ, B("", 0), ""},
        {"expand", REG_EXPAND_SZ, B("%WINDIR%\\x\0", 11), "%WINDIR%\\x"},
        {"binary", REG_BINARY, B("\x0a\xff\x00", 3), "0AFF00"},
        {"binary empty", REG_BINARY, B("", 0), ""},
        {"dword max", REG_DWORD, B("\xff\xff\xff\xff", 4), "4294967295"},
        {"dword high bit", REG_DWORD, B("\x00\x00\x00\x80", 4), "2147483648"},
        {"multi", REG_MULTI_SZ, B("a\0b\0\0", 5), "a\r\nb"},
        {"multi empty middle", REG_MULTI_SZ, B("a\0\0b\0\0", 6), "a\r\n\r\nb"},
        {"multi two NULs", REG_MULTI_SZ, B("\0\0", 2), ""},
        {"multi one NUL", REG_MULTI_SZ, B("\0", 1), ""},
        {"big endian", REG_DWORD_BIG_ENDIAN, B("\0\0\0\1", 4), "default"},
        {"link", REG_LINK, B("x\0", 2), "default"},
    };
    for (const auto& c : cases)
        SetRaw("values", c.name, c.type, c.data);
    // The default differs from the text expected of the readable values, so an empty value that
    // reads as "" is told apart from one that could not be read.
    for (const auto& c : cases)
        EXPECT_EQ(ReadRegAsText(Path("values"), c.name, "default"), c.expected) << c.name;
}

TEST_F(RegistryTest, StringStoredWithoutItsNulLosesItsLastByteOnly)
{
    // The wide entry point stores the three characters without a NUL. How many bytes the
    // ANSI read then reports differs between Wines: 32-bit Wine gives the three bytes as
    // stored, 64-bit Wine adds a NUL in the conversion. Either way the reader drops the
    // last byte it gets, so a real character is lost only when no NUL came with them.
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, SubKey("values").c_str(), &key), ERROR_SUCCESS);
    // No terminator follows the three characters, and sizeof text passes exactly those six bytes
    // to the wide call.
    const wchar_t text[] = {L'a', L'b', L'c'};
    ASSERT_EQ(RegSetValueExW(key, L"sz without NUL", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD size = 0;
    // A null buffer asks for the size alone; that size decides which of the two results below is
    // right.
    ASSERT_TRUE(ReadRegRaw(Path("values"), "sz without NUL", nullptr, size));
    const std::string read = ReadRegAsText(Path("values"), "sz without NUL", "default");
    if (size == 3)
        EXPECT_EQ(read, "ab") << "three bytes without a NUL lose the last character";
    else if (size == 4)
        EXPECT_EQ(read, "abc") << "the NUL added by the conversion is the byte dropped";
    else
        ADD_FAILURE() << "unexpected size " << size;
}

TEST_F(RegistryTest, ReadAsTextFallsBackToTheDefault)
{
    // Eight bytes do not fit the four of a DWORD, so the value exists with the right type and
    // still cannot be read.
    SetRaw("values", "long dword", REG_DWORD, B("\1\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(ReadRegAsText(Path("values"), "missing", "dflt"), "dflt");
    EXPECT_EQ(ReadRegAsText(Path("no such key"), "missing", "dflt"), "dflt");
    // A REG_DWORD that cannot be read gives the default as a number.
    EXPECT_EQ(ReadRegAsText(Path("values"), "long dword", "42"), "42");
    // On this path the default goes through a number conversion, so text that is no number becomes
    // "0". For a missing value the default comes back unchanged, as "dflt" shows above.
    EXPECT_EQ(ReadRegAsText(Path("values"), "long dword", "not a number"), "0");
    EXPECT_EQ(ReadRegAsText(Path("values"), "long dword", ""), "0");
}

TEST_F(RegistryTest, TextReadBackWritesTheSameData)
{
    // The rewritten bytes equal the stored ones except for the multi-string of two NULs: it reads
    // as empty text, and empty text is written as a single NUL.
    const struct {
        const char* name;
        DWORD type;
        Bytes stored;
        Bytes rewritten;
    } cases[] = {
        {"multi", REG_MULTI_SZ, B("a\0b\0\0", 5), B("a\0b\0\0", 5)},
        {"multi empty middle", REG_MULTI_SZ, B("a\0\0b\0\0", 6), B("a\0\0b\0\0", 6)},
        {"multi two NULs", REG_MULTI_SZ, B("\0\0", 2), B("\0", 1)},
        {"sz", REG_SZ, B("x y\0", 4), B("x y\0", 4)},
        {"expand", REG_EXPAND_SZ, B("%TEMP%\0", 7), B("%TEMP%\0", 7)},
        {"binary", REG_BINARY, B("\x0a\x1b\xff", 3), B("\x0a\x1b\xff", 3)},
        {"dword", REG_DWORD, B("\xfe\xff\xff\xff", 4), B("\xfe\xff\xff\xff", 4)},
    };
    for (const auto& c : cases) {
        // Source and target are separate keys, so the bytes checked at the end can come only from
        // WriteRegFromText.
        SetRaw("from", c.name, c.type, c.stored);
        std::string text = ReadRegAsText(Path("from"), c.name, "unread");
        // The default serves as a marker here: getting it back would mean the value was not read,
        // and the round trip would prove nothing.
        ASSERT_NE(text, "unread") << c.name;
        ASSERT_TRUE(WriteRegFromText(Path("to"), c.name, c.type, text)) << c.name;
        DWORD type = 0;
        Bytes data;
        ASSERT_TRUE(GetRaw("to", c.name, type, data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.rewritten) << c.name;
    }
}

TEST_F(RegistryTest, WritesValuesFromTheirTextForms)
{
    // Hex text is taken in pairs with blanks skipped: "ABC" stores AB and drops the odd digit, and
    // "zz12" stores 00 12 because a bad pair counts as zero. In multi-string text CR, LF and CR LF
    // each end a line and a final break adds no empty one, so "a\rb\nc\r\nd\r\n" gives four
    // strings: four times two bytes plus the closing NUL, nine in all. The text column is Bytes
    // because one case has a NUL inside, where the text ends.
    const struct {
        const char* name;
        DWORD type;
        Bytes text;
        Bytes stored;
    } cases[] = {
        {"dword max", REG_DWORD, "4294967295", B("\xff\xff\xff\xff", 4)},
        {"dword high bit", REG_DWORD, "2147483648", B("\x00\x00\x00\x80", 4)},
        {"dword text", REG_DWORD, "twelve", B("\0\0\0\0", 4)},
        {"binary pairs", REG_BINARY, "0a 1B", B("\x0a\x1b", 2)},
        {"binary odd", REG_BINARY, "ABC", B("\xab", 1)},
        {"binary empty", REG_BINARY, "", B("", 0)},
        {"binary bad pair", REG_BINARY, "zz12", B("\x00\x12", 2)},
        {"multi empty", REG_MULTI_SZ, "", B("\0", 1)},
        {"multi breaks", REG_MULTI_SZ, "a\rb\nc\r\nd\r\n", B("a\0b\0c\0d\0\0", 9)},
        {"multi NUL ends", REG_MULTI_SZ, B("a\r\nb\0c", 6), B("a\0b\0\0", 5)},
        {"sz", REG_SZ, "plain", B("plain\0", 6)},
        {"expand", REG_EXPAND_SZ, "%WINDIR%", B("%WINDIR%\0", 9)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteRegFromText(Path("w"), c.name, c.type, c.text)) << c.name;
        DWORD type = 0;
        Bytes data;
        ASSERT_TRUE(GetRaw("w", c.name, type, data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.stored) << c.name;
    }
    // Types without a text form must be refused before anything is stored, so the value has to be
    // absent afterwards. The casts give the list one element type, which its deduction needs.
    for (DWORD type : {DWORD(REG_NONE), DWORD(REG_DWORD_BIG_ENDIAN), DWORD(REG_RESOURCE_LIST)}) {
        EXPECT_FALSE(WriteRegFromText(Path("w"), "untyped", type, "1")) << type;
        DWORD stored = 0;
        Bytes data;
        EXPECT_FALSE(GetRaw("w", "untyped", stored, data)) << type;
    }
}

TEST_F(RegistryTest, MultiStringFromLinesKeepsEmptyLines)
{
    // The empty line becomes a lone NUL between the strings: two bytes for "a", one for the empty
    // line, two for "b" and one to close the list make six. An empty list is stored as the closing
    // NUL alone.
    ASSERT_TRUE(WriteRegMultiText(Path("m"), "three", {"a", "", "b"}));
    ASSERT_TRUE(WriteRegMultiText(Path("m"), "none", {}));
    DWORD type = 0;
    Bytes data;
    ASSERT_TRUE(GetRaw("m", "three", type, data));
    EXPECT_EQ(data, B("a\0\0b\0\0", 6));
    ASSERT_TRUE(GetRaw("m", "none", type, data));
    EXPECT_EQ(data, B("\0", 1));
}

TEST_F(RegistryTest, WritingCreatesTheMissingParents)
{
    // Confirms that the parents are really missing, as otherwise the writes below would not show
    // that they create them.
    ASSERT_FALSE(KeyExists("a"));
    EXPECT_TRUE(WriteRegText(Path("a\\b\\c"), "v", "x"));
    // Writing accepts a trailing backslash and means the same key, which the read without it
    // confirms.
    EXPECT_TRUE(WriteRegDword(Path("d\\e") + "\\", "n", 7));
    EXPECT_EQ(ReadRegAsText(Path("a\\b\\c"), "v", ""), "x");
    EXPECT_EQ(ReadRegDword(Path("d\\e"), "n", 0), 7u);
    // The default value has the empty name.
    EXPECT_TRUE(WriteRegText(Path("a"), "", "default value"));
    EXPECT_EQ(ReadRegAsText(Path("a"), "", ""), "default value");
}

TEST_F(RegistryTest, ReadsRawValuesAndSizes)
{
    SetRaw("r", "bin", REG_BINARY, B("\1\2\3", 3));
    EXPECT_EQ(GetRegValueType(Path("r"), "bin"), DWORD(REG_BINARY));
    EXPECT_EQ(GetRegValueSize(Path("r"), "bin"), 3u);
    // Zero is also the number of REG_NONE, so a type of 0 does not by itself tell a missing value
    // from an untyped one.
    EXPECT_EQ(GetRegValueType(Path("r"), "missing"), 0u);
    EXPECT_EQ(GetRegValueSize(Path("nokey"), "bin"), 0u);

    char buffer[3];
    DWORD size = 0;
    EXPECT_TRUE(ReadRegRaw(Path("r"), "bin", nullptr, size));
    EXPECT_EQ(size, 3u);
    // The size goes in as the capacity of the buffer and comes out as the byte count, so it is set
    // anew before each call that passes a buffer.
    size = 2;
    EXPECT_FALSE(ReadRegRaw(Path("r"), "bin", buffer, size));   // buffer too small
    size = sizeof buffer;
    ASSERT_TRUE(ReadRegRaw(Path("r"), "bin", buffer, size));
    EXPECT_EQ(Bytes(buffer, size), B("\1\2\3", 3));

    // The old content must not survive: success replaces it, and failure leaves the vector empty.
    std::vector<unsigned char> data = {9};
    ASSERT_TRUE(ReadRegAlloc(Path("r"), "bin", data));
    EXPECT_EQ(data, (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_FALSE(ReadRegAlloc(Path("r"), "missing", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(ReadRegBinaryAsHex(Path("r"), "bin", "d"), "010203");
}

TEST_F(RegistryTest, DwordAndBoolReads)
{
    // The names describe the stored bytes, lowest byte first. The binary values show that the
    // readers go by the data and not by the type REG_DWORD.
    SetRaw("n", "zero", REG_DWORD, B("\0\0\0\0", 4));
    SetRaw("n", "one", REG_DWORD, B("\1\0\0\0", 4));
    SetRaw("n", "two", REG_DWORD, B("\2\0\0\0", 4));
    SetRaw("n", "one as binary", REG_BINARY, B("\1\0\0\0", 4));
    SetRaw("n", "short", REG_BINARY, B("\x34\x12", 2));
    SetRaw("n", "long", REG_BINARY, B("\1\0\0\0\0", 5));

    // Just the number 1 is true. "two" gives false even though its default is true, so the default
    // stands in for a missing value and not for an unexpected number.
    const struct {
        const char* name;
        bool defaultValue;
        bool expected;
    } bools[] = {
        {"zero", true, false}, {"one", false, true},     {"two", true, false},
        {"missing", true, true}, {"missing", false, false}, {"one as binary", false, true},
    };
    for (const auto& c : bools)
        EXPECT_EQ(ReadRegBool(Path("n"), c.name, c.defaultValue), c.expected) << c.name << " " << c.defaultValue;

    // Two bytes are enough: 34 12 fill the low half and the rest is zero, giving 0x1234. Five
    // bytes do not fit, so the next read gives the default.
    EXPECT_EQ(ReadRegDword(Path("n"), "short", 99), 0x1234u);
    EXPECT_EQ(ReadRegDword(Path("n"), "long", 99), 99u);
    EXPECT_EQ(ReadRegDword(Path("nokey"), "one", 99), 99u);
}

TEST_F(RegistryTest, SubKeyNamesAndValueDeletion)
{
    MakeKey("p\\x");
    MakeKey("p\\y:z");
    SetRaw("p", "v", REG_SZ, B("1\0", 2));
    // The list is replaced and not appended to; for a missing key it ends up empty.
    std::vector<std::string> names = {"stale"};
    GetSubKeyNames(Path("p"), names);
    // The colon is part of the name and must not split it. The comparison also fixes the order in
    // which the names are returned.
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y:z"}));
    GetSubKeyNames(Path("no such key"), names);
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(DeleteRegValue(Path("p"), "v"));
    // Deleting a value that is already gone reports failure, so a false result does not mean the
    // value is still there.
    EXPECT_FALSE(DeleteRegValue(Path("p"), "v"));
    EXPECT_FALSE(DeleteRegValue(Path("no such key"), "v"));
}

TEST_F(RegistryTest, DeletesKeysByName)
{
    // With "a", "b" and "a:b" side by side, a deletion that treated the colon as a separator would
    // hit the wrong keys, and the checks below would show it.
    MakeKey("a");
    MakeKey("a:b");
    MakeKey("b");
    MakeKey("parent\\child");

    EXPECT_TRUE(DeleteRegKey(Path("a:b"), false));
    EXPECT_FALSE(KeyExists("a:b"));
    EXPECT_TRUE(KeyExists("a"));
    EXPECT_TRUE(KeyExists("b"));

    // Without the recursive flag a key with subkeys stays (the NT family's rule).
    EXPECT_FALSE(DeleteRegKey(Path("parent"), false));
    EXPECT_TRUE(KeyExists("parent\\child"));
    // Deleted from the bottom up, both keys go without the flag; a further call for the missing
    // parent then fails.
    EXPECT_TRUE(DeleteRegKey(Path("parent\\child"), false));
    EXPECT_TRUE(DeleteRegKey(Path("parent"), false));
    EXPECT_FALSE(KeyExists("parent"));
    EXPECT_FALSE(DeleteRegKey(Path("parent"), false));
}

TEST_F(RegistryTest, RecursiveDeletionTakesTheWholeTree)
{
    MakeKey("tree\\one\\deep\\deeper");
    MakeKey("tree\\two");
    MakeKey("tree\\three\\x");
    // A sibling of the tree, to show that the recursion does not reach above the key it was given.
    MakeKey("neighbour");
    EXPECT_TRUE(DeleteRegKey(Path("tree"), true));
    EXPECT_FALSE(KeyExists("tree"));
    EXPECT_TRUE(KeyExists("neighbour"));
}

TEST_F(RegistryTest, RecursiveDeletionGoesOnPastAFailingBranch)
{
    // A subkey whose name has no ANSI form comes back from the enumeration with a "?"
    // in its place, so it cannot be named and deleted: that branch stays.
    MakeKey("tree\\a\\a1");
    // "fine" lies beside the key that cannot be deleted, so its removal shows that the work goes
    // on within the failing branch as well as in the branches around it.
    MakeKey("tree\\bad\\fine");
    MakeKey("tree\\z\\z1");
    std::wstring unnameable;
    for (char c : SubKey("tree\\bad\\"))
        unnameable += static_cast<wchar_t>(c);
    // The test needs an ANSI code page without this Cyrillic letter; under one that has it, the
    // name would convert and the branch could be deleted.
    unnameable += L"\x0416";
    HKEY key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, unnameable.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);

    // The result covers the whole tree: one key left over makes it false, although all that could
    // be deleted is gone.
    EXPECT_FALSE(DeleteRegKey(Path("tree"), true));
    EXPECT_FALSE(KeyExists("tree\\a"));
    EXPECT_FALSE(KeyExists("tree\\z"));
    EXPECT_FALSE(KeyExists("tree\\bad\\fine"));
    std::vector<std::string> left;
    GetSubKeyNames(Path("tree\\bad"), left);
    // The number of names is checked and not the name itself, since the ANSI enumeration cannot
    // return the real one.
    EXPECT_EQ(left.size(), 1u);
    EXPECT_TRUE(KeyExists("tree\\bad"));   // still has a subkey
    EXPECT_TRUE(KeyExists("tree"));
}

TEST_F(RegistryTest, RefusesAPathThatEndsInABackslash)
{
    // As "...\Uninstall\" followed by an empty product id.
    MakeKey("Uninstall\\Product A");
    MakeKey("Uninstall\\Product B");
    // If the empty last name were taken to mean its parent, this call would delete the entries of
    // all products.
    EXPECT_FALSE(DeleteRegKey(Path("Uninstall") + "\\", true));
    // Without the flag one trailing backslash is ignored, so this call fails for another reason:
    // Uninstall has subkeys.
    EXPECT_FALSE(DeleteRegKey(Path("Uninstall") + "\\", false));
    EXPECT_FALSE(DeleteRegKey(Path("Uninstall\\Product A") + "\\\\", true));
    EXPECT_TRUE(KeyExists("Uninstall\\Product A"));
    EXPECT_TRUE(KeyExists("Uninstall\\Product B"));
    // The same key without the backslashes is deleted, so the refusal above came from the form of
    // the path.
    EXPECT_TRUE(DeleteRegKey(Path("Uninstall\\Product A"), true));
    EXPECT_FALSE(KeyExists("Uninstall\\Product A"));
    EXPECT_TRUE(KeyExists("Uninstall\\Product B"));
}

TEST(DeleteRegKey, RefusesARootKey)
{
    // Read naively, "HKU" would be the key HKU under HKEY_CURRENT_USER's root and "" the
    // root itself; a key of that name shows that nothing was deleted.
    const char* decoy = "HKU";
    HKEY key;
    // Remembers whether the user already had a key of this name, so that the end of the test
    // removes it only if the test created it.
    LONG existed = RegOpenKeyExA(HKEY_CURRENT_USER, decoy, 0, KEY_READ, &key);
    if (existed == ERROR_SUCCESS)
        RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, decoy, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    // The roots are refused bare, in lower case and with a trailing backslash, and so is the empty
    // path, which stands for HKEY_CURRENT_USER itself.
    for (const char* path : {"HKU", "hku", "HKCU", "HKLM", "HKCR", "", "HKCU\\", "HKU\\"})
        EXPECT_FALSE(DeleteRegKey(path, false)) << path;

    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, decoy, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    if (existed != ERROR_SUCCESS)
        RegDeleteKeyA(HKEY_CURRENT_USER, decoy);
}

// The 9x family's RegDeleteKey: the key goes with all its subkeys.
LONG WINAPI DeleteKeyAsWin9x(HKEY parent, LPCSTR name) { return SHDeleteKeyA(parent, name); }

TEST_F(RegistryTest, WithoutTheRecursiveFlagAKeyWithSubkeysStaysOnEitherFamily)
{
    MakeKey("Vendor\\Other");  // another product's key below the one this product made
    MakeKey("Ours");
    // The deleter is passed in so that both behaviours can be tried on one system.
    // DeleteKeyAsWin9x would take Vendor\Other along, so the refusal cannot be left to the
    // deleter: DeleteRegKeyWith has to find the subkey before it calls it.
    for (TRegKeyDeleter deleter : {TRegKeyDeleter(RegDeleteKeyA), TRegKeyDeleter(DeleteKeyAsWin9x)}) {
        EXPECT_FALSE(DeleteRegKeyWith(Path("Vendor"), false, deleter));
        EXPECT_FALSE(DeleteRegKeyWith(Path("Vendor") + "\\", false, deleter));
        EXPECT_TRUE(KeyExists("Vendor\\Other"));
    }
    // A key without subkeys is still deleted, so the check for subkeys does not block the normal
    // case.
    EXPECT_TRUE(DeleteRegKeyWith(Path("Ours"), false, DeleteKeyAsWin9x));
    EXPECT_FALSE(KeyExists("Ours"));
    // The deletion of the uninstall key still takes its whole tree.
    EXPECT_TRUE(DeleteRegKeyWith(Path("Vendor"), true, DeleteKeyAsWin9x));
    EXPECT_FALSE(KeyExists("Vendor"));
}

TEST_F(RegistryTest, WithoutTheRecursiveFlagOneTrailingBackslashIsIgnored)
{
    MakeKey("Created");
    MakeKey("Twice");
    // Product has no subkeys, so its refusal below comes from the backslash together with the
    // recursive flag.
    MakeKey("Uninstall\\Product");
    EXPECT_TRUE(DeleteRegKey(Path("Created") + "\\", false));
    EXPECT_FALSE(KeyExists("Created"));
    // A second backslash leaves an empty key name, which never means its parent.
    EXPECT_FALSE(DeleteRegKey(Path("Twice") + "\\\\", false));
    EXPECT_TRUE(KeyExists("Twice"));
    // The recursive deletion keeps refusing a trailing backslash.
    EXPECT_FALSE(DeleteRegKey(Path("Uninstall\\Product") + "\\", true));
    EXPECT_TRUE(KeyExists("Uninstall\\Product"));
}

}  // namespace
