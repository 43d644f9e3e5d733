#include "ScriptFile.h"

#include "Blocks.h"
#include "CodeGen.h"

#include <wx/debug.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* const notice[] = {
    "// NOTE: The lines below are required for Tessel Designer.",
    "// If you edit or remove this comment, you will longer be able",
    "// to edit this program with Tessel Designer.",
};

// The notes as comment lines: split at every carriage return and line feed, each line trimmed;
// empty lines at the end are dropped, and notes of nothing but line breaks give one "//" line.
void AddNotes(wxTextFile& file, const wxString& notes)
{
    if (notes.empty())
        return;
    wxArrayString lines;
    size_t start = 0;
    for (size_t i = 0; i <= notes.length(); ++i) {
        if (i == notes.length() || notes[i] == '\r' || notes[i] == '\n') {
            wxString line = notes.substr(start, i - start);
            line.Trim(true).Trim(false);
            lines.Add(line);
            start = i + 1;
        }
    }
    while (!lines.empty() && lines.Last().empty())
        lines.RemoveAt(lines.GetCount() - 1);
    if (lines.empty())
        lines.Add(wxString());
    for (const wxString& line : lines)
        file.AddLine(line.empty() ? wxString("//") : "// " + line);
}

// Empties the line list but keeps its room and its strings' buffers for the next pass.
void DiscardLines(wxTextFile& file)
{
    for (size_t n = file.GetLineCount(); n > 0; --n)
        file.RemoveLine(n - 1);
}

void AddDeclarations(wxTextFile& file)
{
    const wxArrayString& varnames = StoreFieldNames();
    const wxArrayInt& varflags = StoreFieldFlags();
    for (size_t n = 0; n < varnames.GetCount(); ++n) {
        if (varflags[n] & VARFLAG_NUMBER)
            file.AddLine("var n_" + varnames[n]);
        if (varflags[n] & VARFLAG_TEXT)
            file.AddLine("var a_" + varnames[n] + "{100}");
    }
}

// UTF-8 of the text from `begin` to `end`; code points that UTF-8 cannot carry (surrogates,
// beyond U+10FFFF) become U+FFFD, so that one odd character never costs the whole file.
void AppendUtf8(std::string& out, const wxString& text, size_t begin = 0,
                size_t end = wxString::npos)
{
    const wchar_t* chars = text.wc_str();
    if (end > text.length())
        end = text.length();
    for (size_t i = begin; i < end; ++i) {
        unsigned long c = (unsigned long)(wint_t)chars[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += (size_t)n;
    }
    return true;
}

// The file a save replaces: a symbolic link is followed to the file it names, so that the link
// stays and that file gets the new content.
bool ResolveTarget(const std::string& path, std::string* target)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        *target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    *target = resolved;
    return true;
}

// Makes the rename in the folder of path durable.
void SyncFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes data to a new file beside `path` and renames it over `path` in one step, so that the
// script file holds either its old or its new content, never a part. The new file keeps the
// permissions of the old one.
bool ReplaceFile(const wxString& path, const std::string& data)
{
    const std::string name(path.fn_str());
    std::string target;
    if (name.empty() || !ResolveTarget(name, &target)) {
        wxLogSysError("Cannot write the file '%s'", path);
        return false;
    }
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        wxLogSysError("Cannot create a temporary file for '%s'", path);
        return false;
    }
    struct stat st;
    mode_t mode = 0666;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (ok)
        SyncFolder(target);
    if (!ok) {
        wxLogSysError("Cannot write the file '%s'", path);
        ::unlink(temp.c_str());
    }
    return ok;
}

} // namespace

bool SaveScript(const wxString& path, const wxString& target, Block* root, const ToolInfo* tools,
                const wxString& text, const wxString& notes)
{
    // An existing file must be readable, a new one is created at once, so that a path where nothing
    // can be made fails before any work. The text-file object only gathers the lines.
    wxTextFile file(path);
    if (wxFileExists(path)) {
        wxFile existing;
        if (!existing.Open(path, wxFile::read))
            return false;
    } else if (!file.Create(path)) {
        return false;
    }

    ResetStoreFields(root);
    const wxArrayInt& varflags = StoreFieldFlags();
    const wxString name = wxFileName(path).GetFullName();
    for (;;) {
        const wxArrayInt before = varflags;
        DiscardLines(file);
        file.AddLine("// " + name);
        file.AddLine("//");
        AddNotes(file, notes);
        file.AddLine(wxString());
        AddDeclarations(file);
        file.AddLine(wxString());
        genProgram(file, root, tools);

        // The declarations come before the program, so a pass is final only when it declared
        // every field as it ends up; otherwise its line numbers would not match.
        bool added = false;
        bool untyped = false;
        for (size_t n = 0; n < varflags.GetCount(); ++n) {
            if (varflags[n] != before[n])
                added = true;
            if (!(varflags[n] & (VARFLAG_NUMBER | VARFLAG_TEXT)))
                untyped = true;
        }
        if (!added && !untyped)
            break;
        if (!added)
            for (size_t n = 0; n < varflags.GetCount(); ++n)
                if (!(varflags[n] & (VARFLAG_NUMBER | VARFLAG_TEXT)))
                    AddStoreFieldFlags((int)n, VARFLAG_NUMBER);
    }

    std::string data;
    data.reserve(text.length() * 2 + file.GetLineCount() * 40);
    for (size_t n = 0; n < file.GetLineCount(); ++n) {
        AppendUtf8(data, file.GetLine(n));
        data += '\n';
    }
    file.Close();

    // The data area goes straight to the output: it is written once, after the last pass.
    data += '\n';
    for (const char* line : notice) {
        data += line;
        data += '\n';
    }
    data += "//\n//-Begin [";
    AppendUtf8(data, target);
    data += "]\n";
    size_t start = 0;
    while (start < text.length()) {
        size_t lf = text.find('\n', start);
        if (lf == wxString::npos)
            lf = text.length();
        if (lf > start) {
            data += "//- ";
            const size_t at = data.size();
            AppendUtf8(data, text, start, lf);
            // A carriage return would end the line when the file is read again.
            std::replace(data.begin() + at, data.end(), '\r', ' ');
            data += '\n';
        }
        start = lf + 1;
    }
    data += "//-End\n";
    return ReplaceFile(path, data);
}

wxString LoadScript(const wxString& path, wxString* notes)
{
    wxString result;
    wxString found;
    if (notes)
        notes->clear();
    wxTextFile file;
    if (!wxFileExists(path) || !file.Open(path))
        return result;

    const wxString expected = path.AfterLast('/');
    bool notesOn = notes != nullptr;
    bool nameSeen = false;
    bool dataOn = false;
    for (size_t n = 0; n < file.GetLineCount(); ++n) {
        wxString line = file.GetLine(n);
        line.Trim(true);
        if (line.length() < 2 || !line.StartsWith("//")) {
            notesOn = false;
            dataOn = false;
            continue;
        }
        if (notesOn) {
            if (!nameSeen) {
                if (line.Find(expected) > 0)
                    nameSeen = true;
                else
                    notesOn = false;
            } else {
                wxString text = line.Mid(2);
                text.Trim(false);
                if (found.empty())
                    found = text;
                else
                    found += "\n" + text;
            }
        }
        if (line.StartsWith("//-Begin")) {
            dataOn = true;
            if (line.length() > 9 && line[9] == '[')
                result = line.Mid(9) + "\n";
        } else if (line == "//-End") {
            break;
        } else if (dataOn) {
            if (!line.StartsWith("//- ")) {
                result.clear();
                break;
            }
            result += line.Mid(4) + "\n";
        }
    }
    file.Close();
    if (notes)
        *notes = found;
    return result;
}
