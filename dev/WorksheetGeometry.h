// Geometry helpers of the main window's worksheet that are not commands of their own.
#pragma once

class BXFrame;

// Sets the worksheet's scrollable size so that scrolling reaches every script, moving nothing
// (used after the worksheet is rebuilt from text).
void UpdateWorksheetVirtualSize(BXFrame& frame);
