// The relay configurator's application object.
#pragma once

#include <wx/app.h>

class K5194Config : public wxApp
{
public:
    bool OnInit() override;
    // Opens the help window beside parent; topic -1 keeps the document's first page.
    bool ShowHelp(wxWindow* parent, int topic);
};

// The application object, set by OnInit: the main window reaches ShowHelp through it.
extern K5194Config* theApp;

wxDECLARE_APP(K5194Config);
