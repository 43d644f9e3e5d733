// Choosers that a test or benchmark program answers itself (chooser/Replaceable.cpp, built only
// into such programs): native choosers cannot be answered in a headless run.
#pragma once

#include "FileChooser.h"

#include <functional>

// Returns the chosen paths; an empty list means the user cancelled.
using FileChooserFunc = std::function<wxArrayString(const FileChooserRequest&)>;

// Installs a replacement; an empty function restores the toolkit's dialogs.
void SetFileChooser(FileChooserFunc chooser);
