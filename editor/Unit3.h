// The about box.
#pragma once

#include "forms/controls.h"

class TAboutBox : public forms::TForm {
public:
    TAboutBox();
    // Creates the about box, shows it modally over the main window and frees it when it
    // closes (also when showing fails).
    static void ShowAboutBox();

    HWND Panel1 = nullptr;
    HWND ProgramIcon = nullptr;
    HWND ProductName = nullptr;
    HWND Version = nullptr;
    HWND Copyright = nullptr;
    HWND buildDate = nullptr;
    HWND support1 = nullptr;
    HWND support2 = nullptr;
};
