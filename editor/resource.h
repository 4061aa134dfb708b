// Resource and control ids of the menu editor. The end-to-end tests use them too: they
// post WM_COMMAND with the command ids and find controls by the control ids.
#pragma once

// ---- commands: the menu item, tool button and shortcut of one action share its id ----
#define IDM_FILE_NEW            101
#define IDM_FILE_OPEN           102
#define IDM_FILE_OPENDLG        103   // the open dialog; bound to no menu item or button
#define IDM_FILE_SAVE           104
#define IDM_FILE_SAVEAS         105
#define IDM_FILE_CLOSE          106
#define IDM_FILE_EXIT           107
#define IDM_EDIT_UNDO           111
#define IDM_EDIT_CUT            112
#define IDM_EDIT_COPY           113
#define IDM_EDIT_PASTE          114
#define IDM_ACTION_CREATEITEM   121
#define IDM_ACTION_SORT         122
#define IDM_ACTION_PREVIEW      123
#define IDM_ACTION_RUN          124   // starts the browser; bound to no menu item or button
#define IDM_HTML_INSERT         131
#define IDM_HTML_READ           132
#define IDM_HTML_REMOVE         133
#define IDM_HELP_CONTENT        141
#define IDM_HELP_ABOUT          142

// ---- controls of the main window ----
#define IDC_TOOLBAR             1001
#define IDC_STATUSBAR           1002
#define IDC_PANEL               1003
#define IDC_MEMO                1004   // hidden; the menu code of the document
#define IDC_LABEL_INDEX         1005
#define IDC_LABEL_CAPTION       1006
#define IDC_LABEL_URL           1007

// ---- controls of an item row (window class "TiFrame", text = the frame's name) ----
#define IDC_ROW_FRAME           1100
#define IDC_ITEM_INDEX          1101
#define IDC_ITEM_NAME           1102
#define IDC_ITEM_URL            1103
#define IDC_ITEM_UPDOWN         1104
#define IDC_ITEM_DELETE         1105

// ---- controls of the about box (window class "TAboutBox") ----
#define IDC_ABOUT_PANEL         1200
#define IDC_ABOUT_ICON          1201
#define IDC_ABOUT_PRODUCT       1202
#define IDC_ABOUT_VERSION       1203
#define IDC_ABOUT_COPYRIGHT     1204
#define IDC_ABOUT_BUILDDATE     1205
#define IDC_ABOUT_SUPPORT1      1206
#define IDC_ABOUT_SUPPORT2      1207

// ---- bitmaps ----
#define IDB_ACTIONS             201   // the action pictures, 16 x 16 each, by image index
#define IDB_DELETE              202   // the row's delete button
