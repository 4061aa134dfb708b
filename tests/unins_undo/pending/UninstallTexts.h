/*
 * Declares the lookup of display texts and their application to a page.
 */
#pragma once
#include <windows.h>
#include <string>
std::string LogText(const std::string& section, const std::string& key, const std::string& defaultText);
std::string UiText(int number);
void ApplyPageTexts(HWND page, const std::string& pageName);
