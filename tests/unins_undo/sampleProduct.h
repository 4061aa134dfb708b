// A small installed product, as an installation would leave it: files, a file mask, a
// help file with its companions, shortcuts, registry values and keys, INI entries, a
// font, a COM server, shared files with their counters, PreRunApp and RunApp stand-ins,
// an uninstall key beside another product's, and its install log with the uninstaller
// beside it. The end-to-end tests and the sample command of the README both make it.
#pragma once

#include <string>
#include <vector>

namespace sample {

struct TSampleOptions {
    std::string Root;          // folder that receives the product (exists, empty)
    std::string HelperFolder;  // where the built helpers are (server, font)
    std::string StandIn;       // the tests' stand-in program
    std::string UninstallExe;  // the uninstaller to put beside the log
    std::string UninstallerName = "Uninstall.exe";  // its name there
    std::string Id;            // makes the product's keys and names its own
    bool Win9xFonts = false;   // register the font under the 9x family's Fonts key
    bool SharedFiles = true;   // shared files s0 to s3, sn and sx with their counters
    std::string RunAppWait;    // when set, the first RunApp entry waits for this file
    std::string PreRunWait;    // when set, the PreRunApp entry waits for this file
    bool PreRunFails = false;  // the PreRunApp entry ends with exit code 3
    bool RunAppFails = false;  // the first RunApp entry ends with exit code 3
};

struct TSampleProduct {
    std::string Root;
    std::string Product;       // Root\Sample Product
    std::string Uninstaller;   // Product\Uninstall.exe
    std::string Log;           // Product\install.log
    std::string Companion;     // Product\install.sss
    std::string Common;        // Root\Common: files outside the product's folder
    std::string Busy;          // Common\busy.dll, listed in CopyFiles
    std::string Menu;          // Root\Menu: the shortcuts
    std::string Ini;           // Root\settings.ini
    std::string IniAfterUndo;  // the INI file's bytes once its entries are restored
    std::string RegBase;       // HKCU\Software\VellumarkTests\Sample-<id>
    std::string FontsKey;
    std::string FontFace;
    std::string FontFile;
    std::string Server;        // Product\sampleserver.dll
    std::string ServerMark;    // Root\sampleserver.dll.unregistered
    std::string UninstallKey;  // HKLM\...\Uninstall\VellumarkSample-<id>
    std::string OtherKey;      // HKLM\...\Uninstall\VellumarkOther-<id>
    std::string PreRunRecord;  // Root\prerun.txt
    std::string RunAppRecord;  // Root\runapp.txt
    std::string GacRecord;     // Root\gacutil.txt (when VLM_STANDIN_RECORD names it)
    std::vector<std::string> SharedFiles;  // s0, s1, s2, s3, sn, sx
    std::vector<std::string> ProductFiles; // every file of the product that goes
    std::string Assembly;      // the SharedAssemblies value
    std::vector<std::string> CreatedFolders;  // the CreateDirs folders, the product's own first
};

// Counter names of the shared files, in the order of SharedFiles.
enum { S0, S1, S2, S3, SN, SX };

// Installs the product; throws std::runtime_error when a part cannot be made.
TSampleProduct InstallSampleProduct(const TSampleOptions& options);
// Removes what the product left in the registry (for the end of a test).
void RemoveSampleRegistry(const TSampleProduct& product);

// Writes to `path` a copy of the font file `source` (a face of 8 letters, "Webdings")
// whose face is called `face`, of the same length: the system refuses a second font of a
// face that it has already.
void WriteRenamedFont(const std::string& source, const std::string& path, const std::string& face);

extern const char kSharedDllsPath[];
extern const char kUninstallRoot[];

}  // namespace sample
