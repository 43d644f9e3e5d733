// The shipped designer's choosers: the toolkit's dialogs, always.
#include "FileChooser.h"

wxArrayString AnswerChooserRequest(const FileChooserRequest& request)
{
    return ShowChooserDialog(request);
}
