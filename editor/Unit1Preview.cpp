// The preview of the menu in the browser and the clean-up of its page.
#include "Unit1.h"

void TmainForm::APreviewExecute(void*) {}

void TmainForm::delFileTimer(forms::TTimer*) {}
