// Resource ids of the uninstaller. Dialog templates are named by text in Uninstall.rc
// (their names are not defined here, so that they stay text names).
#pragma once

// ---- icons ----
// MAINICON is a text name as well.

// ---- input box DLG_INPUTQUERYSTR (cvUtils.rc): controls ----
#include "cvUtilsRes.h"

// ---- wizard pages: controls every page shares ----
#define IDC_PAGE_BANNER 100
#define IDC_PAGE_BACK 101
#define IDC_PAGE_NEXT 102
#define IDC_PAGE_CANCEL 103
#define IDC_PAGE_BODY 104
#define IDC_PAGE_BANNER_LINE 150
#define IDC_PAGE_BUTTON_LINE 151
#define IDC_PAGE_TITLE 400
#define IDC_PAGE_SUBTITLE 401

// ---- first page DLG_START ----
#define IDC_START_HEADING 104
#define IDC_START_INTRO 105
#define IDC_START_UNINSTALL 106
#define IDC_START_REPAIR 107
#define IDC_START_UNINSTALL_TEXT 109
#define IDC_START_REPAIR_TEXT 110

// ---- browse page DLG_BROWSEFORSETUP ----
#define IDC_BROWSE_LABEL 105
#define IDC_BROWSE_FOLDER 106
#define IDC_BROWSE_PICK 107

// ---- progress page DLG_UNINSTALL: stage k has label 200 + k, marks 300 + 2k and 301 + 2k ----
#define IDC_PROGRESS_STATUS 105
#define IDC_PROGRESS_BAR 106
#define IDC_PROGRESS_FIRST_STAGE 200
#define IDC_PROGRESS_FIRST_MARK 300
#define IDC_PROGRESS_LAST_MARK 313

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
