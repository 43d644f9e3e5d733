// Choosers of test and benchmark programs: a replacement answers while one is installed, the
// toolkit's dialogs otherwise. Never built into the shipped designer.
#include "ReplaceableChooser.h"

namespace
{

FileChooserFunc& Replacement()
{
    static FileChooserFunc chooser;
    return chooser;
}

} // namespace

void SetFileChooser(FileChooserFunc chooser)
{
    Replacement() = std::move(chooser);
}

wxArrayString AnswerChooserRequest(const FileChooserRequest& request)
{
    return Replacement() ? Replacement()(request) : ShowChooserDialog(request);
}
