/*
 * Builds on disk and in the registry the state that an installer would leave, together with the
 * install.log from which the uninstaller undoes it. InstallSampleProduct first derives the paths
 * and key names, then makes files, INI file, registry values and shared files, and finally writes
 * the log whose sections name them. The fields of the returned TSampleProduct tell a test what to
 * look for, and RemoveSampleRegistry needs the same object to clean up. Files and log must stay in
 * step: what is added to one side has to be added to the other, unless it is meant to survive.
 */
#include "sampleProduct.h"

#include <windows.h>

#include <stdexcept>

#include "e2eDriver.h"

namespace sample {

const char kSharedDllsPath[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// Ends in a backslash because key names are appended directly; kSharedDllsPath is used whole and
// has none.
const char kUninstallRoot[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

namespace {

const char kNtFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char k9xFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// Writes raw bytes under a path such as HKLM\SOFTWARE\X, making missing keys on the way. The
// root's name and its backslash must take five characters, and whatever is not HKLM counts as
// HKCU.
void SetValue(const std::string& keyPath, const std::string& name, DWORD type, const std::string& bytes)
{
    HKEY root = keyPath.compare(0, 5, "HKLM\\") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::string subKey = keyPath.substr(5);
    HKEY key;
    if (RegCreateKeyA(root, subKey.c_str(), &key) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create the key " + keyPath);
    const LONG result = RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                       static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        throw std::runtime_error("cannot set " + keyPath + "\\" + name);
}

void SetText(const std::string& keyPath, const std::string& name, const std::string& text)
{
    // The stored size of a REG_SZ value includes the closing zero: "1" is written as two bytes.
    SetValue(keyPath, name, REG_SZ, text + '\0');
}

void SetNumber(const std::string& keyPath, const std::string& name, DWORD value)
{
    SetValue(keyPath, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

void MakeFolder(const std::string& path)
{
    // An existing folder is fine, but a missing parent is not, as CreateDirectoryA makes one
    // level; callers list parents first.
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot make the folder " + path);
}


// A PreRunApp or RunApp value that starts the stand-in with its record file and words.
std::string StandInEntry(const std::string& standIn, const std::string& record, const std::string& words,
                         const std::string& windowState, const std::string& status, const std::string& wait)
{
    // Fields are program, arguments, working folder (left empty), window state, status text, wait
    // and check. With words "run", state 1, status Finishing and wait 1, the entry ends in:
    // run,,1,"Finishing",1,1. The closing 1 asks for the check, so exit code 3 counts as a
    // failure.
    return "\"" + standIn + "\",\"record=" + record + "\" " + words + ",," + windowState + ",\"" + status + "\"," +
           wait + ",1";
}

}  // namespace

// A copy of the test font whose face is called `face` (8 letters, as "Webdings"), so
// that it is no face that the system has already.
void WriteRenamedFont(const std::string& source, const std::string& path, const std::string& face)
{
    const std::string from = "Webdings";
    std::string bytes = e2e::readFile(source);
    auto replaceAll = [&bytes](const std::string& what, const std::string& with) {
        for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + with.size()))
            bytes.replace(at, what.size(), with);
    };
    auto utf16 = [](const std::string& text) {
        std::string wide;
        for (char c : text) {
            // High byte first, as the font's name table stores its Windows names: W becomes 00 57.
            wide += '\0';
            wide += c;
        }
        return wide;
    };
    // The name can stand in the file as plain bytes and as UTF-16, so both forms are replaced.
    // Equal length keeps the tables' offsets and lengths right.
    replaceAll(from, face);
    replaceAll(utf16(from), utf16(face));
    e2e::writeFile(path, bytes);
}

TSampleProduct InstallSampleProduct(const TSampleOptions& o)
{
    TSampleProduct p;
    p.Root = o.Root;
    p.Product = o.Root + "\\Sample Product";
    p.Uninstaller = p.Product + "\\" + o.UninstallerName;
    p.Log = p.Product + "\\install.log";
    p.Companion = p.Product + "\\install.sss";
    p.Common = o.Root + "\\Common";
    p.Busy = p.Common + "\\busy.dll";
    p.Menu = o.Root + "\\Menu";
    p.Ini = o.Root + "\\settings.ini";
    p.RegBase = "HKCU\\Software\\VellumarkTests\\Sample-" + o.Id;
    p.FontsKey = o.Win9xFonts ? k9xFontsKey : kNtFontsKey;
    p.FontFace = "Sample Face " + o.Id + " (TrueType)";
    p.FontFile = p.Product + "\\samplefont.ttf";
    p.Server = p.Product + "\\sampleserver.dll";
    p.ServerMark = o.Root + "\\sampleserver.dll.unregistered";
    p.UninstallKey = std::string(kUninstallRoot) + "VellumarkSample-" + o.Id;
    p.OtherKey = std::string(kUninstallRoot) + "VellumarkOther-" + o.Id;
    p.PreRunRecord = o.Root + "\\prerun.txt";
    p.RunAppRecord = o.Root + "\\runapp.txt";
    p.GacRecord = o.Root + "\\gacutil.txt";
    p.Assembly = "Sample.Assembly, Version=1.0.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef";

    // ---- files ----
    for (const std::string& folder : {p.Product, p.Product + "\\data", p.Product + "\\help", p.Common,
                                      p.Common + "\\Shared", p.Menu})
        MakeFolder(folder);
    e2e::copyFile(o.UninstallExe, p.Uninstaller);
    e2e::copyFile(o.StandIn, p.Product + "\\gacutil.exe");
    e2e::copyFile(o.HelperFolder + "\\undo_mark_server.dll", p.Server);
    WriteRenamedFont(o.HelperFolder + "\\undoTestFont.ttf", p.FontFile, "SmplFace");
    e2e::writeFile(p.Companion, "");
    for (const char* name : {"app.exe", "data\\one.dat", "data\\two.dat", "help\\sample.hlp", "help\\sample.gid",
                             "help\\sample.fts"})
        e2e::writeFile(p.Product + "\\" + name, "sample");
    e2e::writeFile(p.Busy, "busy");
    e2e::writeFile(p.Common + "\\notes.txt", "not the product's");
    for (const char* name : {"Sample.lnk", "Sample.pif", "Sample Help.lnk", "Sample Help.pif", "Other.lnk"})
        e2e::writeFile(p.Menu + "\\" + name, "shortcut");
    // DeleteFileA refuses a read-only file, so this shortcut goes only if the attribute is cleared
    // first.
    SetFileAttributesA((p.Menu + "\\Sample.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    // Paths that must be gone after a full removal. The .gid and .fts files have no log line of
    // their own and go with sample.hlp; busy.dll, the shared files, the log and the uninstaller
    // are not in the list and need their own checks.
    p.ProductFiles = {p.Product + "\\app.exe",        p.Product + "\\data\\one.dat",   p.Product + "\\data\\two.dat",
                      p.Product + "\\help\\sample.hlp", p.Product + "\\help\\sample.gid",
                      p.Product + "\\help\\sample.fts", p.FontFile,                     p.Server,
                      p.Product + "\\gacutil.exe",      p.Menu + "\\Sample.lnk",         p.Menu + "\\Sample.pif",
                      p.Menu + "\\Sample Help.lnk",     p.Menu + "\\Sample Help.pif"};

    // ---- INI file: the installation changed Colour, added Added and Section [New] ----
    e2e::writeFile(p.Ini,
                   "; Sample settings, kept by hand\r\n"
                   "[Display]\r\n"
                   "Colour=red\r\n"
                   "  ; the size is in points\r\n"
                   "Size = 10\r\n"
                   "Added=by the product\r\n"
                   "\r\n"
                   "[New]\r\n"
                   "Key=1\r\n");
    // Colour goes back to green, while Added and Key vanish as their logged old text is empty. The
    // emptied [New] keeps its header, and the comments and the spacing of Size stay as they were.
    p.IniAfterUndo = "; Sample settings, kept by hand\r\n"
                     "[Display]\r\n"
                     "Colour=green\r\n"
                     "  ; the size is in points\r\n"
                     "Size = 10\r\n"
                     "\r\n"
                     "[New]\r\n";

    // ---- registry: the values as the installation left them ----
    const std::string settings = p.RegBase + "\\Settings";
    // These values are stored as REG_SZ, whatever type the log gives for them, so the undo has to
    // bring back the type as well as the data.
    SetText(settings, "Str", "new text");
    SetText(settings, "Exp", "new");
    SetText(settings, "Bin", "new");
    SetText(settings, "Num", "new");
    SetText(settings, "Multi", "new");
    SetText(settings, "Added", "new");
    SetText(settings, "Untouched", "stays");
    for (const char* key : {"\\Created", "\\Created\\Sub", "\\Created\\Sub\\Deep"})
        SetText(p.RegBase + key, "v", "1");
    SetText(p.FontsKey, p.FontFace, p.FontFile);
    SetText(p.UninstallKey, "DisplayName", "Sample Product");
    SetText(p.UninstallKey + "\\Extra", "v", "1");
    SetText(p.OtherKey, "DisplayName", "Another product");

    // ---- shared files ----
    if (o.SharedFiles) {
        for (const char* name : {"s0", "s1", "s2", "s3", "sn", "sx"}) {
            p.SharedFiles.push_back(p.Common + "\\Shared\\" + name + ".dll");
            e2e::writeFile(p.SharedFiles.back(), "shared");
        }
        // The counter is the index too: s0 to s3 get 0 to 3. sn gets no counter at all, and sx
        // gets 1 below.
        for (DWORD counter = 0; counter <= 3; ++counter)
            SetNumber(kSharedDllsPath, p.SharedFiles[counter], counter);
        SetNumber(kSharedDllsPath, p.SharedFiles[SX], 1);
    }

    // ---- the install log ----
    std::string log;
    auto section = [&log](const std::string& name, const std::vector<std::string>& lines) {
        log += "[" + name + "]\r\n";
        for (const std::string& line : lines)
            log += line + "\r\n";
        // The blank line closes the section; RemoveLogSection in productRun.cpp searches for it.
        log += "\r\n";
    };
    // AppID must match the last part of UninstallKey. The texts 10 to 19 take the handled item at
    // %s.
    section("Strings", {"1=Sample Product", "AppID=VellumarkSample-" + o.Id, "10=Deleting file %s",
                        "11=Restoring registry value %s", "12=Removing registry key %s", "13=Restoring settings in %s",
                        "14=Removing shortcut %s", "15=Removing folder %s", "16=Unregistering %s",
                        "17=Removing font %s", "18=Checking shared file %s", "19=Removing assembly %s"});
    section("Dialog.DLG_START", {"Caption=Sample Product - Welcome", "104=Sample Product",
                                 "105=This program removes Sample Product or repairs it.", "106=&Remove",
                                 "107=R&epair", "109=Removes every part of Sample Product.",
                                 "110=Installs missing parts again.", "102=&Next >", "103=Cancel", "101=< &Back"});
    section("Dialog.DLG_BEFOREUNINSTALL", {"Caption=Sample Product - Ready", "Title=Ready to remove",
                                           "Subtitle=Sample Product is about to be removed.",
                                           "104=Press Next to remove Sample Product.", "102=&Next >", "103=Cancel",
                                           "101=< &Back"});
    section("Dialog.DLG_UNINSTALL", {"Caption=Sample Product - Removing", "Title=Removing Sample Product",
                                     "Subtitle=Please wait.", "104=Progress:", "200=Running the preparation",
                                     "201=Removing shortcuts", "202=Restoring registry and settings",
                                     "203=Removing fonts", "204=Unregistering components", "205=Deleting files",
                                     "206=Finishing", "102=&Next >", "103=Cancel", "101=< &Back"});
    section("Dialog.DLG_UNINSTALLSUCCEEDED", {"Caption=Sample Product - Done", "Title=Done",
                                              "Subtitle=Sample Product has been removed.",
                                              "104=Sample Product has been removed from your computer.",
                                              "102=&Finish"});
    section("Dialog.DLG_DELSHARED", {"Caption=Shared file",
                                     "101=No other program seems to use the shared file below any more. "
                                     "Do you want to delete it?",
                                     "103=File:", "105=Folder:", "107=&Yes", "108=Yes to &all", "109=&No",
                                     "110=N&o to all"});
    std::string preRunWords = "pre";
    if (o.PreRunFails)
        preRunWords += " exit=3";
    if (!o.PreRunWait.empty())
        preRunWords += " \"wait=" + o.PreRunWait + "\"";
    section("PreRunApp", {"1=" + StandInEntry(o.StandIn, p.PreRunRecord, preRunWords, "0", "Preparing", "1")});
    if (o.SharedFiles) {
        std::vector<std::string> shared;
        for (const std::string& file : p.SharedFiles)
            shared.push_back(file + "=1");
        section("SharedFiles", shared);
    }
    section("SharedAssemblies", {"1=" + p.Assembly});
    // Two lines cover four files, since a logged shortcut goes both as .lnk and as .pif. Other.lnk
    // is not listed.
    section("Shortcuts", {p.Menu + "\\Sample.lnk=1", p.Menu + "\\Sample Help.pif=1"});
    // The digit is the registry type of the old data: 1 text, 2 expandable text, 3 binary, 4
    // number, 7 list; 0 marks a value that was new and is to be deleted. 3000000000 lies above the
    // signed 32-bit limit of 2147483647, so it must be read as unsigned.
    section("AddReg", {settings + "\\Str=1,'old text'", settings + "\\Exp=2,%SystemRoot%\\old",
                       settings + "\\Bin=3,00 01 FE FF", settings + "\\Num=4,3000000000", settings + "\\Multi=7,a||b",
                       settings + "\\Added=0,"});
    // The order is not by depth, so the uninstaller has to sort: Created can go only after Sub,
    // and Sub after Deep.
    section("CreateKeys", {p.RegBase + "\\Created\\Sub=1", p.RegBase + "\\Created=1",
                           p.RegBase + "\\Created\\Sub\\Deep=1"});
    section("AddIni", {p.Ini + ",Display,Colour=green", p.Ini + ",Display,Added=", p.Ini + ",New,Key="});
    section("RegFonts", {p.FontFace + "=" + p.FontFile});
    section("RegServers", {p.Server + "=1"});
    std::vector<std::string> copied = {p.Product + "\\app.exe=1",        p.Product + "\\data\\*.dat=1",
                                       p.Product + "\\help\\sample.hlp=1", p.FontFile + "=1",
                                       p.Server + "=1",                   p.Product + "\\gacutil.exe=1",
                                       p.Busy + "=1"};
    // sx stands in the SharedFiles section but not here: i < SX takes s0 to sn, and with no shared
    // files the loop does nothing.
    for (size_t i = 0; i < p.SharedFiles.size() && i < SX; ++i)
        copied.push_back(p.SharedFiles[i] + "=1");
    section("CopyFiles", copied);
    p.CreatedFolders = {p.Product, p.Product + "\\help", p.Product + "\\data"};
    std::vector<std::string> created;
    for (const std::string& folder : p.CreatedFolders)
        created.push_back(folder + "=1");
    section("CreateDirs", created);
    std::string runWords = "run";
    if (o.RunAppFails)
        runWords += " exit=3";
    if (!o.RunAppWait.empty())
        runWords += " \"wait=" + o.RunAppWait + "\"";
    // Both entries name the same record file. The second has wait 0, so the uninstaller can go on
    // while it still runs.
    section("RunApp", {"1=" + StandInEntry(o.StandIn, p.RunAppRecord, runWords, "1", "Finishing", "1"),
                       "2=" + StandInEntry(o.StandIn, p.RunAppRecord, "nowait", "0", "Cleaning up", "0")});
    e2e::writeFile(p.Log, log);
    return p;
}

// Takes the product's own keys as whole trees but deletes single values in the Fonts and
// SharedDLLs keys, which other programs share. The results of the deletions are not looked at,
// because an uninstaller that ran may have removed the entries already.
void RemoveSampleRegistry(const TSampleProduct& p)
{
    e2e::deleteRegistryTree(p.RegBase);
    e2e::deleteRegistryTree(p.UninstallKey);
    e2e::deleteRegistryTree(p.OtherKey);
    HKEY key;
    const std::string fonts = p.FontsKey.substr(5);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, fonts.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, p.FontFace.c_str());
        RegCloseKey(key);
    }
    const std::string shared = std::string(kSharedDllsPath).substr(5);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, shared.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        for (const std::string& file : p.SharedFiles)
            RegDeleteValueA(key, file.c_str());
        RegCloseKey(key);
    }
}

}  // namespace sample
