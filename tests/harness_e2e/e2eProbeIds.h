// Window, control and command ids of the probe program, shared with the tests that drive it.
#pragma once

namespace probe {

const char kWindowClass[] = "E2EProbeWindow";
const char kWindowTitle[] = "E2E Probe";
const char kSaveTitle[] = "Probe Save";
const char kOpenTitle[] = "Probe Open";
const char kBoxTitle[] = "Probe Box";
const char kBoxQuestion[] = "Keep the probe going?";
const char kNoteText[] = "Just a note";

// Controls
const int kResultEdit = 101;   // the last command's outcome, e.g. "save:C:\x.txt"
const int kStatusBar = 102;
const int kToolBar = 103;
const int kUpDown = 104;
const int kUpDownBuddy = 105;
const int kTypingEdit = 106;
const int kClickButton = 107;
const int kListBox = 108;
const int kComboBox = 109;
const int kCheckBox = 110;
const int kProgressBar = 111;

// Status bar parts
const char kStatusPart0[] = "Ready";
const char kStatusPart1[] = "Line 7, Column 3";
const char kStatusPart2[] = "";
const char kStatusPart3[] = "Last part \xE9";

// Commands (tool buttons share their command's id)
const int kCmdOpen = 201;
const int kCmdSave = 202;
const int kCmdDisabled = 203;
const int kCmdQuestion = 204;
const int kCmdNote = 205;
const int kCmdAccelerator = 206;   // Ctrl+K
const int kCmdSimpleStatus = 207;  // the status bar turns simple, showing kSimpleStatus

const char kSimpleStatus[] = "Simple status";

const char kOpenTip[] = "Open a probe file";
const char kSaveTip[] = "Save the probe file";

const int kUpDownStart = 42;
const char* const kListItems[] = {"alpha", "beta", "gamma & d\xE9lta"};
const int kListSelection = 1;
const char* const kComboItems[] = {"one", "two"};
const int kProgressLow = 10;
const int kProgressHigh = 200;
const int kProgressStart = 75;

}  // namespace probe
