// Installs the sample product for the README's uninstaller command:
//   undo_sample_install.exe ROOT UNINSTALL_EXE
// ROOT is made (emptied first); the helpers are taken from this program's folder, the
// stand-in program from the build's tests\standin folder beside it. Prints the
// uninstaller's path, which the command then starts.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "e2eDriver.h"
#include "sampleProduct.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: undo_sample_install ROOT UNINSTALL_EXE\n");
        return 2;
    }
    try {
        char path[MAX_PATH];
        const std::string self(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
        sample::TSampleOptions options;
        options.Root = argv[1];
        options.HelperFolder = self.substr(0, self.find_last_of('\\'));
        const std::string tests = options.HelperFolder.substr(0, options.HelperFolder.find_last_of('\\'));
        options.StandIn = tests + "\\standin\\test_standin.exe";
        options.UninstallExe = argv[2];
        options.Id = "Demo";
        e2e::removeTree(options.Root);
        CreateDirectoryA(options.Root.c_str(), nullptr);
        const sample::TSampleProduct product = sample::InstallSampleProduct(options);
        std::printf("%s\n", product.Uninstaller.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot install the sample product: %s\n", error.what());
        return 1;
    }
}
