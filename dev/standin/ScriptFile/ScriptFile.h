// Stand-in for the script file until the real one (with code generation) lands: writes the notes
// and the worksheet's data area, and reads them back.
#pragma once

#include <wx/string.h>

class Block;
class ToolInfo;

bool SaveScript(const wxString& path, const wxString& target, Block* root, const ToolInfo* tools,
                const wxString& text, const wxString& notes);
wxString LoadScript(const wxString& path, wxString* notes);
