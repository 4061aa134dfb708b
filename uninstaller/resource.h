// Resource ids of the uninstaller. Dialog templates are named by text in Uninstall.rc
// (their names are not defined here, so that they stay text names).
#pragma once

// ---- icons ----
// MAINICON is a text name as well.

// ---- input box DLG_INPUTQUERYSTR: controls ----
#define IDC_INPUT_PROMPT 100
#define IDC_INPUT_VALUE 101
#define IDC_INPUT_OK 102
#define IDC_INPUT_CANCEL 103
