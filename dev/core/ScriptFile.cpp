#include "ScriptFile.h"

#include "Blocks.h"
#include "CodeGen.h"
#include "ReplacingFile.h"

#include <wx/convauto.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/textfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

void AddDeclarations(wxTextFile& file, const StoreFieldTable& fields)
{
    const wxArrayString& varnames = fields.Names();
    const wxArrayInt& varflags = fields.Flags();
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

// The system's text for an error number, as a sentence ends it.
wxString Reason(int error)
{
    return wxSysErrorMsgStr((unsigned long)error);
}

// A text file read piece by piece and decoded as the toolkit's automatic conversion decodes a
// whole file: a byte-order mark chooses UTF-8, UTF-16 or UTF-32; without one the file is UTF-8
// when all of it is, and otherwise single-byte (ISO 8859-1, the toolkit's fallback). Only a
// piece is held at a time, so a file of any size takes the same memory.
class ScriptText
{
public:
    ~ScriptText()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // False, with the reason logged, when the file cannot be read. Only regular files are read:
    // a device or a pipe could deliver bytes for ever. A save of the file that is under way is
    // waited for, and one that was interrupted is finished first.
    bool Open(const wxString& path)
    {
        m_path = path;
        const std::string name(path.fn_str());
        wxString unfinished;
        m_fd = name.empty() ? -1 : OpenWhole(name.c_str(), &unfinished);
        if (m_fd < 0) {
            if (!unfinished.empty())
                wxLogError("%s", unfinished);
            else
                wxLogError("Could not open the file '%s': %s.", path,
                           Reason(name.empty() ? ENOENT : errno));
            return false;
        }
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return ReadError(errno);
        if (!S_ISREG(st.st_mode)) {
            wxLogError(S_ISDIR(st.st_mode) ? "Could not open '%s': it is a folder, not a file."
                                           : "Could not open '%s': it is not a regular file.",
                       path);
            return false;
        }
        unsigned char head[4];
        size_t got = 0;
        while (got < sizeof head) {
            const ssize_t n = ::read(m_fd, head + got, sizeof head - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ReadError(errno);
            if (n == 0)
                break;
            got += (size_t)n;
        }
        m_bom = wxConvAuto::DetectBOM((const char*)head, got);
        size_t skip = 0;
        if (m_bom != wxBOM_None && m_bom != wxBOM_Unknown)
            wxConvAuto::GetBOMChars(m_bom, &skip);
        switch (m_bom) {
        case wxBOM_UTF32BE:
            m_conv.reset(new wxMBConvUTF32BE);
            m_unit = 4;
            break;
        case wxBOM_UTF32LE:
            m_conv.reset(new wxMBConvUTF32LE);
            m_unit = 4;
            break;
        case wxBOM_UTF16BE:
            m_conv.reset(new wxMBConvUTF16BE);
            m_unit = 2;
            break;
        case wxBOM_UTF16LE:
            m_conv.reset(new wxMBConvUTF16LE);
            m_unit = 2;
            break;
        default:
            // Too short to tell holds no line that matters; it reads as UTF-8.
            m_conv.reset(new wxMBConvStrictUTF8);
            m_unit = 1;
            break;
        }
        m_start = (off_t)skip;
        return Seek(m_start);
    }

    // The next piece of text; false at the end or when the file fails to read or decode.
    bool Next(const wchar_t** text, size_t* length)
    {
        while (!m_failed && !m_end) {
            if (!Fill())
                return false;
            const size_t cut = m_eof ? m_bytes.size() : Cut();
            if (cut == 0)
                continue;
            if (!Decode(cut))
                return false;
            if (m_decoded == 0)
                continue;
            *text = m_wide.data();
            *length = m_decoded;
            return true;
        }
        return false;
    }

    // Decodes what is left of the file without handing it out: a file that turns out not to be
    // UTF-8 further on is read in the fallback after all.
    void CheckRest()
    {
        if (m_latin1)
            return;
        const wchar_t* text;
        size_t length;
        while (Next(&text, &length)) {
        }
    }

    bool Failed() const { return m_failed; }

    // After a decoding failure of a file without a byte-order mark: reads it again from its
    // start in the fallback encoding. False when there is nothing else to try.
    bool Rewind()
    {
        if (m_readError || m_latin1 || m_bom != wxBOM_None)
            return false;
        m_latin1 = true;
        m_conv.reset();
        return Seek(m_start);
    }

private:
    bool ReadError(int error)
    {
        wxLogError("Could not read the file '%s': %s.", m_path, Reason(error));
        m_readError = true;
        m_failed = true;
        return false;
    }

    bool Seek(off_t at)
    {
        if (::lseek(m_fd, at, SEEK_SET) != at)
            return ReadError(errno);
        m_bytes.clear();
        m_eof = m_end = m_failed = false;
        return true;
    }

    // Reads more bytes behind those carried over from the last piece.
    bool Fill()
    {
        if (m_eof) {
            m_end = true;
            return m_bytes.size() > 0;
        }
        const size_t have = m_bytes.size();
        m_bytes.resize(have + Piece);
        ssize_t n;
        do
            n = ::read(m_fd, &m_bytes[have], Piece);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            m_bytes.resize(have);
            return ReadError(errno);
        }
        m_bytes.resize(have + (size_t)n);
        if (n == 0)
            m_eof = true;
        return true;
    }

    // How many of the bytes read form whole characters; the rest waits for the next piece.
    size_t Cut() const
    {
        const size_t n = m_bytes.size();
        if (m_latin1)
            return n;
        if (m_unit == 1) {
            // Back over at most three continuation bytes to the lead byte of the last character.
            size_t cut = n;
            while (cut > 0 && n - cut < 3 && ((unsigned char)m_bytes[cut - 1] & 0xC0) == 0x80)
                --cut;
            if (cut > 0 && (unsigned char)m_bytes[cut - 1] >= 0xC0)
                --cut;
            else if (cut > 0 && ((unsigned char)m_bytes[cut - 1] & 0xC0) != 0x80)
                cut = n; // the last character is complete (or not UTF-8 at all)
            return cut;
        }
        size_t cut = n - n % m_unit;
        if (m_unit == 2 && cut >= 2) {
            // A leading surrogate waits for its partner.
            const bool big = m_bom == wxBOM_UTF16BE;
            const unsigned char high = (unsigned char)m_bytes[cut - (big ? 2 : 1)];
            if ((high & 0xFC) == 0xD8)
                cut -= 2;
        }
        return cut;
    }

    bool Decode(size_t cut)
    {
        m_wide.resize(cut + 1);
        if (m_latin1) {
            for (size_t i = 0; i < cut; ++i)
                m_wide[i] = (wchar_t)(unsigned char)m_bytes[i];
            m_decoded = cut;
        } else {
            m_decoded = m_conv->ToWChar(m_wide.data(), m_wide.size(), m_bytes.data(), cut);
            if (m_decoded == wxCONV_FAILED) {
                m_failed = true;
                return false;
            }
        }
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + (std::ptrdiff_t)cut);
        return true;
    }

    // Small enough that its buffers come from the heap and serve the next load again, instead of
    // being mapped afresh (and their pages faulted in) for every file.
    static const size_t Piece = 16 * 1024;

    wxString m_path;
    int m_fd = -1;
    wxBOM m_bom = wxBOM_None;
    std::unique_ptr<wxMBConv> m_conv;
    size_t m_unit = 1;
    bool m_latin1 = false;
    off_t m_start = 0;
    std::vector<char> m_bytes;
    std::vector<wchar_t> m_wide;
    size_t m_decoded = 0;
    bool m_eof = false;
    bool m_end = false;
    bool m_failed = false;
    bool m_readError = false;
};

bool IsBlank(wchar_t c)
{
    // The white space that trimming a text removes.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the notes and the data area from the text of a script file, line by line as it comes.
// Of a line it holds only the first few characters, unless the line may be kept (a notes line,
// the opening of the data area, a data line): memory grows with what is kept, not with the file.
class ScriptReader
{
public:
    ScriptReader(const wxString& expected, bool wantNotes)
        : m_expected(expected.wc_str(), expected.length()), m_notesOn(wantNotes)
    {
        // The failure function of the file name, to find it in the first line however long.
        m_fail.assign(m_expected.size() + 1, 0);
        for (size_t i = 1, k = 0; i < m_expected.size(); ++i) {
            while (k > 0 && m_expected[i] != m_expected[k])
                k = m_fail[k];
            if (m_expected[i] == m_expected[k])
                ++k;
            m_fail[i + 1] = k;
        }
        StartLine();
    }

    // Takes the next piece of text. A line ends at a line feed, a carriage return, or both.
    void Feed(const wchar_t* text, size_t length)
    {
        size_t i = 0;
        if (m_afterCR && length > 0 && text[0] == '\n')
            i = 1;
        m_afterCR = false;
        while (i < length && !m_stopped) {
            size_t end = i;
            while (end < length && text[end] != '\n' && text[end] != '\r')
                ++end;
            Add(text + i, end - i);
            if (end == length)
                break;
            FinishLine();
            if (text[end] == '\r') {
                if (end + 1 == length)
                    m_afterCR = true;
                else if (text[end + 1] == '\n')
                    ++end;
            }
            i = end + 1;
        }
    }

    // The end of the file: a last line without a line end still counts.
    void End()
    {
        if (!m_stopped && m_length > 0)
            FinishLine();
    }

    bool Stopped() const { return m_stopped; }
    // The notes and the data area hold more than a script can: reading stopped there.
    bool TooLarge() const { return m_tooLarge; }
    const wxString& Result() const { return m_result; }
    const wxString& Notes() const { return m_notes; }

private:
    // Characters of a line held while it may still turn out to be kept: enough for every prefix
    // that decides about it ("//-Begin [" is the longest).
    static const size_t Head = 16;

    void StartLine()
    {
        m_line.clear();
        m_length = 0;
        m_trimmed = 0;
        m_keep = false;
        m_decided = false;
        m_matched = 0;
        m_nameEnd = wxString::npos;
        m_matching = m_notesOn && !m_nameSeen && !m_expected.empty();
    }

    bool Starts(const wchar_t* prefix, size_t end) const
    {
        const size_t n = wcslen(prefix);
        return end >= n && m_line.compare(0, n, prefix) == 0;
    }

    // Whether the line that begins with the held characters may be kept whole.
    bool MayKeep() const
    {
        const size_t end = m_line.size();
        if (!Starts(L"//", end))
            return false;
        if (m_notesOn && m_nameSeen)
            return true;
        if (Starts(L"//-Begin", end) && end > 9 && m_line[9] == '[')
            return true;
        return m_dataOn && Starts(L"//- ", end);
    }

    void Add(const wchar_t* text, size_t n)
    {
        if (n == 0)
            return;
        if (m_matching)
            Match(text, n);
        for (size_t i = n; i > 0; --i) {
            if (!IsBlank(text[i - 1])) {
                m_trimmed = m_length + i;
                break;
            }
        }
        if (m_keep) {
            m_line.append(text, n);
        } else if (!m_decided) {
            const size_t take = std::min(n, Head - m_line.size());
            m_line.append(text, take);
            if (m_line.size() == Head) {
                m_decided = true;
                m_keep = MayKeep();
                if (m_keep)
                    m_line.append(text + take, n - take);
            }
        }
        m_length += n;
        CheckSize();
    }

    // What is kept may not pass the bound; the line being read counts when it is kept whole.
    void CheckSize()
    {
        const size_t kept = m_notes.length() + m_result.length() + (m_keep ? m_line.size() : 0);
        if (kept > MaxScriptKeptChars) {
            m_tooLarge = true;
            m_stopped = true;
        }
    }

    // Finds the end of the first occurrence of the expected file name in the line.
    void Match(const wchar_t* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            while (m_matched > 0 && text[i] != m_expected[m_matched])
                m_matched = m_fail[m_matched];
            if (text[i] == m_expected[m_matched])
                ++m_matched;
            if (m_matched == m_expected.size()) {
                m_nameEnd = m_length + i + 1;
                m_matching = false;
                return;
            }
        }
    }

    // The rules of a whole line, trailing white space removed.
    void FinishLine()
    {
        const size_t end = std::min(m_trimmed, m_line.size());
        const wchar_t* line = m_line.data();
        if (m_trimmed < 2 || !Starts(L"//", end)) {
            m_notesOn = false;
            m_dataOn = false;
            StartLine();
            return;
        }
        if (m_notesOn) {
            if (!m_nameSeen) {
                // The name must stand in the line after its start, which is "//".
                if (m_nameEnd != wxString::npos && m_nameEnd <= m_trimmed &&
                    m_nameEnd > m_expected.size())
                    m_nameSeen = true;
                else
                    m_notesOn = false;
            } else {
                size_t from = 2;
                while (from < end && IsBlank(line[from]))
                    ++from;
                if (!m_notes.empty())
                    m_notes += '\n';
                m_notes.append(line + from, end - from);
            }
        }
        if (m_trimmed >= 8 && Starts(L"//-Begin", end)) {
            m_dataOn = true;
            if (m_trimmed > 9 && line[9] == '[') {
                m_result.assign(line + 9, end - 9);
                m_result += '\n';
            }
        } else if (m_trimmed == 6 && Starts(L"//-End", end)) {
            m_stopped = true;
        } else if (m_dataOn) {
            if (!Starts(L"//- ", end)) {
                m_result.clear();
                m_stopped = true;
            } else {
                m_result.append(line + 4, end - 4);
                m_result += '\n';
            }
        }
        StartLine();
        CheckSize();
    }

    std::wstring m_expected;
    std::vector<size_t> m_fail;
    bool m_notesOn;
    bool m_nameSeen = false;
    bool m_dataOn = false;
    bool m_stopped = false;
    bool m_tooLarge = false;
    bool m_afterCR = false;
    wxString m_result;
    wxString m_notes;

    std::wstring m_line;  // the held characters of the current line
    size_t m_length = 0;  // its length so far
    size_t m_trimmed = 0; // its length without trailing white space
    bool m_keep = false;  // held whole
    bool m_decided = false;
    bool m_matching = false;
    size_t m_matched = 0;
    size_t m_nameEnd = wxString::npos;
};

} // namespace

bool SaveScript(const wxString& path, const wxString& target, Block* root, const ToolInfo* tools,
                const SystemNames& system, const wxString& text, const wxString& notes)
{
    // An existing file must be readable; the new content's file is made before any work, so that
    // a path where nothing can be written fails at once. No file is made at the path itself: a
    // save that fails leaves no new file behind.
    const std::string bytes(path.fn_str());
    struct stat st;
    if (!bytes.empty() && ::stat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const int fd = ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            wxLogError("Could not read the file '%s': %s.", path, Reason(errno));
            return false;
        }
        ::close(fd);
    }
    ReplacingFile out;
    if (!out.Create(path)) {
        wxLogError("%s", out.Error());
        return false;
    }

    // The text-file object only gathers the lines.
    wxTextFile file;
    Generation gen(system);
    gen.fields.Reset(root, system);
    const wxArrayInt& varflags = gen.fields.Flags();
    const wxString name = wxFileName(path).GetFullName();
    for (;;) {
        const wxArrayInt before = varflags;
        DiscardLines(file);
        file.AddLine("// " + name);
        file.AddLine("//");
        AddNotes(file, notes);
        file.AddLine(wxString());
        AddDeclarations(file, gen.fields);
        file.AddLine(wxString());
        genProgram(gen, file, root, tools);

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
                    gen.fields.AddFlags((int)n, VARFLAG_NUMBER);
    }

    std::string data;
    data.reserve(text.length() * 2 + file.GetLineCount() * 40);
    for (size_t n = 0; n < file.GetLineCount(); ++n) {
        const size_t at = data.size();
        AppendUtf8(data, file.GetLine(n));
        // A line break in the file's own name or in a store field's name would split its line.
        std::replace(data.begin() + at, data.end(), '\r', ' ');
        std::replace(data.begin() + at, data.end(), '\n', ' ');
        data += '\n';
    }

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
    if (!out.Write(data.data(), data.size()) || !out.Commit()) {
        wxLogError("%s", out.Error());
        return false;
    }
    return true;
}

wxString LoadScript(const wxString& path, wxString* notes)
{
    if (notes)
        notes->clear();
    ScriptText file;
    if (!file.Open(path))
        return wxString();

    // Decoded as UTF-8 until a piece fails; then, for a file without a byte-order mark, the
    // whole file again in the single-byte fallback.
    for (int round = 0; round < 2; ++round) {
        ScriptReader reader(path.AfterLast('/'), notes != nullptr);
        const wchar_t* text = nullptr;
        size_t length = 0;
        while (!reader.Stopped() && file.Next(&text, &length))
            reader.Feed(text, length);
        if (reader.TooLarge()) {
            wxLogError("The file '%s' holds more than %u MiB of notes and blocks, more than any "
                       "script; it is not read.",
                       path, (unsigned)(MaxScriptKeptChars >> 20));
            return wxString();
        }
        // Where reading stopped early, the rest must still decode for the choice to stand.
        if (!file.Failed() && reader.Stopped())
            file.CheckRest();
        if (file.Failed()) {
            if (file.Rewind())
                continue;
            return wxString();
        }
        reader.End();
        if (notes)
            *notes = reader.Notes();
        return reader.Result();
    }
    return wxString();
}
