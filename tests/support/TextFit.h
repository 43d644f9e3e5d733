// Whether a control shows its text whole on screen, as the toolkit has laid it out: a text field
// whose text is wider than its text area scrolls it, a list control given less than the width its
// longest item needs cuts the item.
#pragma once

#include <string>

class wxWindow;

namespace guitest
{

// True when the control (a text field, a combo box with a field, or a list control) shows all of
// its text; `why` gets the measures either way. A window of another kind is reported as false.
bool ShowsWholeText(wxWindow* control, std::string* why = nullptr);

} // namespace guitest
