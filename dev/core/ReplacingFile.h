// Writing a file that may replace another, so that nothing is lost and nothing else is touched.
// Every file the designer and its tools write goes through here: scripts, the settings and other
// INI files, the help compiler's output, and everything an export puts onto a memory card.
//
// - The new content goes into a temporary file beside the file first, and reaches the file only
//   when it is complete and on the disk: the file holds its old content or the whole new one.
// - The file stays what it was. The temporary file takes the file's place by a rename only when
//   the file has a single link and the temporary file could be given its owner, group,
//   permissions and every extended attribute (its ACL among them). Otherwise the new content is
//   written into the file itself, so that its other names, owner and ACL stay. Before the file is
//   touched, the complete new content and a copy of the old one stand beside it under names that
//   say so ("a.zlk.tessel-new_" and "a.zlk.tessel-old_", then six characters that tie them to this
//   very file), readable by whoever may read the file. They go once the file is whole again. While
//   they stand, the file may be mixed: whoever next opens it here (OpenWhole) or writes it first
//   copies the new content in again, or, where that fails, puts the old one back; a write that
//   fails and cannot put the old content back leaves both copies and names them. Only copies made
//   by a user who may write the file anyway are copied into it.
// - A file that can be written in a folder that takes no new file (a group's file in a folder of
//   another user) is written in place the same way, its temporary files and copies kept in the
//   system's temporary folder ($TMPDIR or /tmp), where only the same user's programs find them.
// - Writers of one file take turns: the file is locked (flock) while it is written in place or
//   replaced, and readers that open it through OpenWhole wait for that.
// - A link is followed only where the user could have made it: not when it lies in a folder that
//   everyone may write to and that is sticky (/tmp), unless the link belongs to the writer or to
//   the folder's owner (the kernel's rule for such folders). Below a WriteFolder (a memory card)
//   no link is ever followed: a link in a file's place is replaced by the file, and a link in a
//   folder's place is refused, so that nothing outside the chosen folder is written.
// - Temporary files are named after their file: its name (cut where needed, so that the whole
//   never passes 255 bytes, whatever the file system reports), ".tessel-" and six characters, the
//   last two a check of the file's name and the first four. They are locked while in use; a later
//   write of the same file removes those that no one holds (left by a write that was killed), and
//   a write whose new temporary file was taken for such a one before it could lock it makes
//   another. The copies of a write in place are never removed that way.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <sys/types.h>

// What is put between a file's name and the unique characters of its temporary files.
#define TESSEL_TEMP_MARKER ".tessel-"

// The part of a temporary file's name before its six unique characters, for the file `name` in a
// folder whose longest name is `reportedLimit` bytes as pathconf gives it (0 or less: not known).
// The name is cut where needed, never inside a UTF-8 character.
std::string TemporaryPrefix(const std::string& name, long reportedLimit);

// Whether `entry` of a folder is a temporary file of the file `name` by its form alone: its
// prefix, four characters and their check.
bool IsTemporaryOf(const std::string& entry, const std::string& name, long reportedLimit);

// A folder that files are written into without following any link below it: the export folder
// (memory card) and its media folder.
class WriteFolder
{
public:
    WriteFolder() = default;
    ~WriteFolder();
    WriteFolder(const WriteFolder&) = delete;
    WriteFolder& operator=(const WriteFolder&) = delete;

    // The folder the user chose; links on the way to it are followed as the user's own.
    bool Open(const wxString& path);
    // The folder `name` inside `parent`, made (permissions 0777, as the process's mask allows)
    // when it is missing. A link of that name is refused, never followed.
    bool Open(const WriteFolder& parent, const wxString& name);

    // Removes the file `name` from the folder (a link itself, never what it names); a name that
    // is not there is no failure.
    bool Remove(const wxString& name);

    bool Ok() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    const wxString& Path() const { return m_path; }
    // The file `name` of this folder as the user reads it.
    wxString PathOf(const wxString& name) const;
    // Why the last step failed, as a sentence.
    const wxString& Error() const { return m_error; }
    // Why nothing can be written into the folder, as the end of a sentence about one of its
    // files ("Not a directory"); empty while it is open.
    const wxString& Reason() const { return m_reason; }

private:
    bool Fail(const wxString& sentence, const wxString& reason);

    int m_fd = -1;
    wxString m_path;
    wxString m_error;
    wxString m_reason;
};

class ReplacingFile
{
public:
    ReplacingFile() = default;
    // Removes the temporary file unless it took the file's place.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the new content of the file at `path`, following links by the rule above. False,
    // with Error() set, when nothing can be written there: a missing folder, a file where a
    // folder should be, a folder or anything but a regular file at path, a refused link.
    bool Create(const wxString& path);
    // The same for a path given as the bytes the file system takes (the INI writer's).
    bool CreateBytes(const char* path);
    // Starts the new content of the file `name` in `folder`; no link is followed.
    bool Create(const WriteFolder& folder, const wxString& name);

    // Appends bytes to the new content.
    bool Write(const void* data, size_t size);

    // The file as it is now, opened for reading (-1 when there is none or it cannot be read): a
    // writer that builds the new content from the old one reads exactly the file it replaces.
    int OpenOld() const;

    // Puts the new content on the disk and in the file's place, keeping the file's identity as
    // described above. On failure the file keeps its old content.
    bool Commit();

    // Why the last step failed, as a sentence: "Could not write the file '/card/startup.vxe': No
    // space left on device."; and its system error number.
    const wxString& Error() const { return m_error; }
    int ErrorNumber() const { return m_errno; }

private:
    bool Open(const std::string& path);
    bool Start(int folder, const std::string& name);
    bool UseTemporaryFolder(int error);
    bool FinishInterrupted(int old, const struct stat& st);
    bool Fail(const char* what, int error);
    bool FailBecause(const wxString& reason, int error);
    bool Replace();
    bool WriteInPlace(int old, const struct stat& st);

    wxString m_path; // as the caller named it, for the messages
    int m_dir = -1;  // the folder that holds the file
    std::string m_name;
    int m_aside = -1;   // the folder of the temporary file: m_dir, or the system's temporary one
    std::string m_temp; // the temporary file's name in m_aside; empty when there is none
    int m_fd = -1;      // the temporary file
    bool m_old = false; // a regular file is there to be replaced
    wxString m_error;
    int m_errno = 0;
};

// Copies the file at source to destination through a ReplacingFile (links followed by the rule
// above), or to the file `name` of folder (no link followed). The source is opened first, so that
// one that cannot be read leaves nothing at the destination; only a regular file is copied. False,
// with the reason as a sentence in *error, when the copy is not complete at the destination.
bool CopyReplacing(const wxString& source, const wxString& destination, wxString* error);
bool CopyReplacing(const wxString& source, const WriteFolder& folder, const wxString& name,
                   wxString* error);

// Opens the file at path (bytes as the file system takes them) for reading, as open(2) with
// O_RDONLY | O_CLOEXEC | O_NONBLOCK does, once it is whole: a write of it that is under way is
// waited for, and one that was interrupted is finished first (see above). The descriptor holds a
// shared lock until it is closed, so that no write in place begins while it is read (a process
// closes it before it writes the same file). -1 with errno set when the file cannot be opened;
// -1 with *error set to a sentence that says where its content is kept when an interrupted write
// of it cannot be finished (*error stays empty otherwise).
int OpenWhole(const char* path, wxString* error);

// Opens the file at path (bytes as the file system takes them) as open(2) does, links followed by
// the rule above and the last name never through a link: for writers that change a file in place
// or make a new one. -1 with errno set (EACCES for a refused link).
int OpenFollowingOwnLinks(const char* path, int flags, mode_t mode);
