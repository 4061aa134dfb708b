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

// ---- shared-file question DLG_DELSHARED: controls ----
#define IDC_DELSHARED_QUESTION 101
#define IDC_DELSHARED_NAME_LABEL 103
#define IDC_DELSHARED_NAME 104
#define IDC_DELSHARED_FOLDER_LABEL 105
#define IDC_DELSHARED_FOLDER 106
#define IDC_DELSHARED_YES 107
#define IDC_DELSHARED_YESTOALL 108
#define IDC_DELSHARED_NO 109
#define IDC_DELSHARED_NOTOALL 110
