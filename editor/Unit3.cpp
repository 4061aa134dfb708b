/*
 * Builds the about box as a form with a bevelled panel that holds the icon and the text labels,
 * and shows it modally. The controls are children of the panel, so their positions count from its
 * corner, not from the form's.
 */
#include "Unit3.h"

#include "forms/application.h"
#include "resource.h"

#include <memory>

TAboutBox::TAboutBox()
{
    HWND owner = forms::Application.mainWindow;
    // The last argument makes 192 by 183 the client area; the frame and caption come on top.
    createWindow("TAboutBox", "About", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME,
                 192, 183, owner, nullptr, true);
    Panel1 = forms::createPanel(handle(), IDC_ABOUT_PANEL, 8, 8, 175, 164);
    ProgramIcon = forms::createChild("STATIC", "", WS_VISIBLE | SS_ICON | SS_REALSIZECONTROL, 12, 12, 32, 32, Panel1,
                                     IDC_ABOUT_ICON);
    // A shared icon: the system frees it.
    HANDLE icon = LoadImageA(forms::Application.instance(), "MAINICON", IMAGE_ICON, 32, 32, LR_SHARED);
    SendMessageA(ProgramIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    // Setting an icon can resize a static control, so its place and size are set again.
    SetWindowPos(ProgramIcon, nullptr, 12, 12, 32, 32, SWP_NOZORDER | SWP_NOACTIVATE);
    ProductName = forms::createLabel(Panel1, IDC_ABOUT_PRODUCT, "Vellumark", 60, 12);
    Version = forms::createLabel(Panel1, IDC_ABOUT_VERSION, "Version 1.2", 60, 32);
    Copyright = forms::createLabel(Panel1, IDC_ABOUT_COPYRIGHT, "Copyright (C) 2026 Vellumark", 8, 56);
    buildDate = forms::createLabel(Panel1, IDC_ABOUT_BUILDDATE, "Build on 17th August, 2002", 8, 76, 153,
                                   SS_EDITCONTROL);
    support1 = forms::createLabel(Panel1, IDC_ABOUT_SUPPORT1, "Technical support :", 8, 96, 159, SS_CENTER);
    support2 = forms::createLabel(Panel1, IDC_ABOUT_SUPPORT2, "support@vellumark.example", 8, 110, 159, SS_CENTER);
}

void TAboutBox::ShowAboutBox()
{
    // showModal merely hides the window when it ends; the destructor at the end of this scope
    // destroys it.
    auto box = std::make_unique<TAboutBox>();
    box->showModal(forms::Application.mainWindow);
}
