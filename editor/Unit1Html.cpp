// The HTML commands of the main window: insert, read and remove the menu block.
#include "Unit1.h"

void TmainForm::applyInsertExecute(void*) {}

void TmainForm::applyReadExecute(void*) {}

void TmainForm::applyRemoveExecute(void*) {}

bool promptHtmlFile(std::string&, const std::string&) { return false; }
