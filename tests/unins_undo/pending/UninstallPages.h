/*
 * Declares the wizard page call, which takes a page's name and returns an int.
 */
#pragma once
#include <string>
int ShowWizardPage(const std::string& name);
