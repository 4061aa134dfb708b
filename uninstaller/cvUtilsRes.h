// Resource ids of unit cvUtils: the controls of its input box, whose template
// DLG_INPUTQUERYSTR is in cvUtils.rc. A program that asks for text includes that script
// in its own, and its resource header includes this one.
#pragma once

// ---- input box DLG_INPUTQUERYSTR: controls ----
#define IDC_INPUT_PROMPT 100
#define IDC_INPUT_VALUE 101
#define IDC_INPUT_OK 102
#define IDC_INPUT_CANCEL 103
