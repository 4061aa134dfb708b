// Program block of the menu editor.
#include "Unit1.h"

#include <commctrl.h>

#include <memory>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    forms::Application.initialize(instance);
    forms::Application.title = "Vellumark";
    forms::guarded([] {
        auto form = std::make_unique<TmainForm>();
        mainForm = form.get();
        forms::Application.mainWindow = form->handle();
        form->show();
        forms::Application.run();
        mainForm = nullptr;
    });
    return 0;
}
