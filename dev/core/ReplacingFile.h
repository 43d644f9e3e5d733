// A file's new content, written beside it under a temporary name and put in its place in one
// step only when it is complete and on the disk, so that the file holds either its old content or
// the whole new one, never a part; a failure leaves the old file as it was and no new file.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

class ReplacingFile
{
public:
    ReplacingFile() = default;
    // Removes the temporary file unless it took the file's place.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the temporary file in the folder of path: path's name cut to fit the longest name the
    // folder allows, with a unique suffix. A symbolic link at path is followed, so that the link
    // stays and the file it names gets the content. False, with Error() set, when nothing can be
    // made there (a missing folder, a file where a folder should be, a folder at path).
    bool Create(const wxString& path);

    // Appends bytes to the new content.
    bool Write(const void* data, size_t size);

    // For a writer that makes the new content's file itself (the INI writer does): the temporary
    // file is removed again, and the writer creates a file of TempName() anew, exclusively, so
    // that nothing planted there in the meantime is ever followed. Write and CopyFrom are then
    // not used; Commit puts the writer's file in place, and a failure removes it.
    void HandOver();
    const std::string& TempName() const { return m_temp; }

    // Puts the new content on the disk and in the file's place, with the permissions of the file
    // it replaces (a new file has those the process's mask allows).
    bool Commit();

    // Why the last step failed, as a sentence: "Could not write the file '/card/startup.vxe': No
    // space left on device."
    const wxString& Error() const { return m_error; }

private:
    bool Fail(const char* what, int error);
    bool KeepMode(int fd) const;

    wxString m_path;
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_replaces = false; // a file is at the path
    unsigned m_mode = 0;     // its permissions
    wxString m_error;
};

// Copies the file at source to destination through a ReplacingFile. The source is opened first,
// so that one that cannot be read leaves nothing at the destination. False, with the reason as a
// sentence in *error, when the copy is not complete at the destination.
bool CopyReplacing(const wxString& source, const wxString& destination, wxString* error);
