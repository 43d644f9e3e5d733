#include "cfgKit.h"

#include "ReplacingFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// One line buffer serves each call; a line is at most LineSize - 1 bytes, line feed included.
constexpr int LineSize = 512;
// Limits of the lines written, before the line feed.
constexpr int MaxKeyWritten = 508;
constexpr int MaxKeyLineWritten = 509;
constexpr int MaxSectionWritten = 507;

bool IsBlank(char c)
{
    const unsigned char u = (unsigned char)c;
    return u >= 1 && u <= 32;
}

char* SkipBlanks(char* s)
{
    while (IsBlank(*s))
        ++s;
    return s;
}

const char* SkipBlanks(const char* s)
{
    while (IsBlank(*s))
        ++s;
    return s;
}

// The end of [begin, end) without its trailing blanks.
const char* TrimEnd(const char* begin, const char* end)
{
    while (end > begin && IsBlank(end[-1]))
        --end;
    return end;
}

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// A name inside a line buffer (not terminated).
struct Name {
    const char* text = nullptr;
    int length = 0;
};

bool SameName(const Name& name, const char* wanted)
{
    if ((int)strlen(wanted) != name.length)
        return false;
    for (int i = 0; i < name.length; ++i)
        if (FoldCase(name.text[i]) != FoldCase(wanted[i]))
            return false;
    return true;
}

// Copies a name into a caller's buffer of size >= 1 bytes; returns the length copied.
int CopyName(char* buffer, int size, const Name& name)
{
    const int n = name.length < size - 1 ? name.length : size - 1;
    memcpy(buffer, name.text, n);
    buffer[n] = '\0';
    return n;
}

// Reads one line into buf (at most size - 1 bytes, the line feed included) and terminates it;
// returns the number of bytes read, 0 at the end of the file. Bytes are kept as they are (zero
// bytes included), so counts match the file even where the text stops early.
int ReadLine(FILE* f, char* buf, int size)
{
    int n = 0;
    while (n < size - 1) {
        const int c = getc_unlocked(f);
        if (c == EOF)
            break;
        buf[n++] = (char)c;
        if (c == '\n')
            break;
    }
    buf[n] = '\0';
    return n;
}

bool StartsSection(const char* line)
{
    return *SkipBlanks(line) == '[';
}

// A section header: first non-blank "[" and a "]" somewhere; the name lies between that "[" and
// the last "]".
bool HeaderName(const char* line, Name* name)
{
    const char* p = SkipBlanks(line);
    if (*p != '[')
        return false;
    const char* close = strrchr(p, ']');
    if (!close)
        return false;
    const char* begin = SkipBlanks(p + 1);
    name->text = begin;
    name->length = (int)(TrimEnd(begin, close) - begin);
    return true;
}

// A key line: no comment, and an "=" or, lacking one, a ":". Gives the key and the separator.
bool KeyLine(char* line, Name* key, char** separator)
{
    char* p = SkipBlanks(line);
    if (*p == ';' || *p == '#')
        return false;
    char* sep = strchr(p, '=');
    if (!sep)
        sep = strchr(p, ':');
    if (!sep)
        return false;
    key->text = p;
    key->length = (int)(TrimEnd(p, sep) - p);
    *separator = sep;
    return true;
}

// Cleans a value in place (leading blanks already skipped): cuts the trailing comment and blanks
// and takes off enclosing double quotes. Returns where the value starts; *quoted tells that it
// was enclosed and still needs unescaping.
char* CleanValue(char* value, bool* quoted)
{
    bool inside = false;
    char* p = value;
    for (; *p; ++p) {
        if ((p[0] == '"' || p[0] == '\\') && p[1] == '"') {
            ++p; // an escaped quote: passed over as a pair
            continue;
        }
        if (*p == '"')
            inside = !inside;
        else if (!inside && (*p == ';' || *p == '#'))
            break;
    }
    *p = '\0';
    const size_t n = TrimEnd(value, p) - value;
    value[n] = '\0';
    *quoted = n >= 2 && value[0] == '"' && value[n - 1] == '"';
    if (!*quoted)
        return value;
    value[n - 1] = '\0';
    return value + 1;
}

// The cleaned value of a key line whose separator is given, unescaped in place.
char* ValueOf(char* separator)
{
    bool quoted = false;
    char* value = CleanValue(SkipBlanks(separator + 1), &quoted);
    if (quoted)
        ini_strncpy(value, value, LineSize, INI_COPY_UNESCAPE); // never runs ahead of its source
    return value;
}

// Opens a file for reading once it is whole: a write of it in place that is under way is waited
// for, and one that was interrupted is finished first.
FILE* OpenReading(const char* file)
{
    const int fd = file ? OpenWhole(file, nullptr) : -1;
    FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f && fd >= 0)
        close(fd);
    return f;
}

// Reads a file line by line and knows where each line starts.
struct Reader {
    FILE* f;
    long pos = 0;   // offset of the next line
    long start = 0; // offset of the line in `line`
    int length = 0;
    char line[LineSize];

    explicit Reader(const char* file) : f(OpenReading(file)) { line[0] = '\0'; }
    explicit Reader(FILE* file) : f(file) { line[0] = '\0'; }
    ~Reader() { Close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Next()
    {
        start = pos;
        length = ReadLine(f, line, LineSize);
        pos += length;
        return length > 0;
    }
    void Close()
    {
        if (f)
            fclose(f);
        f = nullptr;
    }
};

// Reads up to and including the header of section; true at once when no section is named.
// Only the first section of a name counts.
bool FindSection(Reader& r, const char* section)
{
    if (!section || !*section)
        return true;
    Name name;
    while (r.Next())
        if (HeaderName(r.line, &name) && SameName(name, section))
            return true;
    return false;
}

// Reads the keys of the current section until key; the line stays in r.line.
bool FindKey(Reader& r, const char* key, char** separator)
{
    Name name;
    while (r.Next()) {
        if (StartsSection(r.line))
            return false;
        if (KeyLine(r.line, &name, separator) && SameName(name, key))
            return true;
    }
    return false;
}

bool LookUp(Reader& r, const char* section, const char* key, char** separator)
{
    return r.f && FindSection(r, section) && FindKey(r, key, separator);
}

bool HasLineBreak(const char* text)
{
    return text && strpbrk(text, "\r\n") != nullptr;
}

bool NeedsQuotes(const char* value)
{
    const size_t n = strlen(value);
    return strpbrk(value, "\";#") != nullptr || (n > 0 && value[n - 1] == ' ');
}

// key=value and a line feed; returns the length.
int FormatKeyLine(char* buf, const char* key, const char* value)
{
    ini_strncpy(buf, key, MaxKeyWritten + 1, INI_COPY_PLAIN);
    int n = (int)strlen(buf);
    buf[n++] = '=';
    ini_strncpy(buf + n, value, MaxKeyLineWritten - n + 1,
                NeedsQuotes(value) ? INI_COPY_QUOTE : INI_COPY_PLAIN);
    n += (int)strlen(buf + n);
    buf[n++] = '\n';
    buf[n] = '\0';
    return n;
}

int FormatHeader(char* buf, const char* section)
{
    buf[0] = '[';
    ini_strncpy(buf + 1, section, MaxSectionWritten + 1, INI_COPY_PLAIN);
    int n = 1 + (int)strlen(buf + 1);
    buf[n++] = ']';
    buf[n++] = '\n';
    buf[n] = '\0';
    return n;
}

bool WriteAll(FILE* f, const char* data, int n)
{
    return n == 0 || fwrite(data, 1, n, f) == (size_t)n;
}

// Copies the file into the temporary file. Unchanged lines are gathered into runs that are read
// again from the source and written at once.
struct Rewriter {
    Reader src;
    ReplacingFile& dst;
    long runStart = 0;
    int runLength = 0;
    bool ok = true;

    Rewriter(FILE* old, ReplacingFile& out) : src(old), dst(out) {}

    void Write(const char* data, int n)
    {
        if (ok && n > 0 && !dst.Write(data, (size_t)n))
            ok = false;
    }
    // Writes the pending run; returns its last byte (0 when none was pending).
    char Flush()
    {
        if (runLength <= 0)
            return 0;
        const int n = runLength;
        runLength = 0;
        if (!ok)
            return 0;
        // pread leaves the reading stream where it is.
        if (pread(fileno(src.f), src.line, n, runStart) != n) {
            ok = false;
            return 0;
        }
        Write(src.line, n);
        return src.line[n - 1];
    }
    // Adds the current line to the run.
    void Keep()
    {
        if (runLength > 0 && runLength + src.length >= LineSize)
            Flush();
        if (runLength == 0)
            runStart = src.start;
        runLength += src.length;
    }
    void CopyRest()
    {
        while (src.Next())
            Keep();
        Flush();
    }
    // Before text is added at the end: a line feed unless the pending run (at least two bytes)
    // ends with one; with no run pending a line feed is written, leaving an empty line.
    void EndLine()
    {
        const int n = runLength;
        const char last = Flush();
        if (n < 2 || last != '\n')
            Write("\n", 1);
    }
    void WriteKeyLine(const char* key, const char* value)
    {
        const int n = FormatKeyLine(src.line, key, value);
        Write(src.line, n);
    }
    void WriteHeader(const char* section)
    {
        const int n = FormatHeader(src.line, section);
        Write(src.line, n);
    }
    // Puts the new content in the file's place (ReplacingFile: complete and on the disk first,
    // the file's identity kept); on any failure the file stays as it was.
    int Finish()
    {
        Flush();
        const bool good = ok && !ferror(src.f);
        src.Close();
        return good && dst.Commit() ? 1 : 0;
    }
};

// Rewrites file through the temporary file: sets key (value given), deletes it (value null), or
// deletes the section (key null).
int Rewrite(const char* section, const char* key, const char* value, const char* path)
{
    ReplacingFile out;
    if (!out.CreateBytes(path))
        return 0;
    const int old = out.OpenOld();
    FILE* in = old >= 0 ? fdopen(old, "rb") : nullptr;
    if (!in) {
        if (old >= 0)
            close(old);
        return 0;
    }
    Rewriter w(in, out);
    Reader& r = w.src;

    if (section && *section) {
        bool found = false;
        Name name;
        while (r.Next()) {
            if (HeaderName(r.line, &name) && SameName(name, section)) {
                found = true;
                break;
            }
            w.Keep();
        }
        if (!found) {
            if (key && value) {
                w.EndLine();
                w.WriteHeader(section);
                w.WriteKeyLine(key, value);
            }
            return w.Finish();
        }
        if (!key) {
            // The header goes, and every line of the section with it.
            w.Flush();
            while (r.Next())
                if (StartsSection(r.line)) {
                    w.Keep();
                    break;
                }
            w.CopyRest();
            return w.Finish();
        }
        w.Keep();
        w.Flush();
    } else if (!key) {
        // No section named: only the key lines before the first header go.
        Name name;
        char* sep = nullptr;
        while (r.Next()) {
            if (StartsSection(r.line)) {
                w.Keep();
                break;
            }
            if (KeyLine(r.line, &name, &sep))
                w.Flush();
            else
                w.Keep();
        }
        w.CopyRest();
        return w.Finish();
    }

    Name name;
    char* sep = nullptr;
    while (r.Next()) {
        if (StartsSection(r.line)) {
            // A new key goes last in its section, after any closing empty or comment lines.
            if (value) {
                w.Flush();
                w.WriteKeyLine(key, value);
            }
            w.Keep();
            w.CopyRest();
            return w.Finish();
        }
        if (KeyLine(r.line, &name, &sep) && SameName(name, key)) {
            w.Flush();
            if (value)
                w.WriteKeyLine(key, value);
            w.CopyRest();
            return w.Finish();
        }
        w.Keep();
    }
    if (value) {
        w.EndLine();
        w.WriteKeyLine(key, value);
    }
    return w.Finish();
}

// Writes a line of the same length over the old one.
int Overwrite(const char* file, long start, const char* line, int n)
{
    const int fd = OpenFollowingOwnLinks(file, O_RDWR, 0);
    FILE* f = fd >= 0 ? fdopen(fd, "r+b") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    bool good = fseek(f, start, SEEK_SET) == 0 && WriteAll(f, line, n);
    if (fclose(f) != 0)
        good = false;
    return good ? 1 : 0;
}

// Creates a missing file with the section header (when named) and the key line. Exclusive, so
// that a file that exists but could not be read is never emptied.
int Create(const char* section, const char* key, const char* value, const char* file)
{
    const int fd = OpenFollowingOwnLinks(file, O_WRONLY | O_CREAT | O_EXCL, 0666);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    char buf[LineSize];
    bool good = true;
    if (section && *section)
        good = WriteAll(f, buf, FormatHeader(buf, section));
    good = good && WriteAll(f, buf, FormatKeyLine(buf, key, value));
    if (fclose(f) != 0)
        good = false;
    if (!good)
        remove(file);
    return good ? 1 : 0;
}

} // namespace

char* ini_strncpy(char* dest, const char* source, int size, int mode)
{
    if (!dest || size < 1)
        return dest;
    if (!source)
        source = "";
    int n = 0;
    if (mode == INI_COPY_QUOTE && size > 2) {
        dest[n++] = '"';
        // Room is left for the closing quote and the terminator; a pair is never split.
        for (const char* s = source; *s; ++s) {
            const int need = *s == '"' ? 2 : 1;
            if (n + need > size - 2)
                break;
            if (*s == '"')
                dest[n++] = '\\';
            dest[n++] = *s;
        }
        dest[n++] = '"';
    } else if (mode == INI_COPY_UNESCAPE) {
        const char* s = source;
        while (n < size - 1 && *s) {
            if ((s[0] == '"' || s[0] == '\\') && s[1] == '"') {
                dest[n++] = '"';
                s += 2;
            } else {
                dest[n++] = *s++;
            }
        }
    } else {
        while (n < size - 1 && source[n]) {
            dest[n] = source[n];
            ++n;
        }
    }
    dest[n] = '\0';
    return dest;
}

int ini_gets(const char* section, const char* key, const char* def, char* buffer, int size,
             const char* file)
{
    if (size < 1 || !key || !buffer)
        return 0;
    Reader r(file);
    char* sep = nullptr;
    if (LookUp(r, section, key, &sep))
        ini_strncpy(buffer, ValueOf(sep), size, INI_COPY_PLAIN);
    else
        ini_strncpy(buffer, def ? def : "", size, INI_COPY_PLAIN);
    return (int)strlen(buffer);
}

int ini_getkey(const char* section, int index, char* buffer, int size, const char* file)
{
    if (size <= 0 || index < 0 || !buffer)
        return 0;
    buffer[0] = '\0';
    Reader r(file);
    if (!r.f || !FindSection(r, section))
        return 0;
    Name name;
    char* sep = nullptr;
    int count = 0;
    while (r.Next()) {
        if (StartsSection(r.line))
            break;
        if (KeyLine(r.line, &name, &sep) && count++ == index)
            return CopyName(buffer, size, name);
    }
    return 0;
}

int ini_getsection(int index, char* buffer, int size, const char* file)
{
    if (size <= 0 || index < 0 || !buffer)
        return 0;
    buffer[0] = '\0';
    Reader r(file);
    if (!r.f)
        return 0;
    Name name;
    int count = 0;
    while (r.Next())
        if (HeaderName(r.line, &name) && count++ == index)
            return CopyName(buffer, size, name);
    return 0;
}

long ini_getl(const char* section, const char* key, long def, const char* file)
{
    char buf[64];
    if (!key || ini_gets(section, key, "", buf, sizeof buf, file) == 0)
        return def;
    const int base = buf[1] == 'x' || buf[1] == 'X' ? 16 : 10;
    return strtol(buf, nullptr, base);
}

float ini_getf(const char* section, const char* key, float def, const char* file)
{
    char buf[64];
    if (!key || ini_gets(section, key, "", buf, sizeof buf, file) == 0)
        return def;
    // Read as a float directly: narrowing a double would round twice, and the shortest text of
    // the largest float lies just above it as a double.
    return strtof(buf, nullptr);
}

int ini_getbool(const char* section, const char* key, int def, const char* file)
{
    char buf[2];
    if (!key || ini_gets(section, key, "", buf, sizeof buf, file) == 0)
        return def;
    switch (buf[0]) {
    case '1':
    case 'y':
    case 'Y':
    case 't':
    case 'T':
        return 1;
    case '0':
    case 'n':
    case 'N':
    case 'f':
    case 'F':
        return 0;
    default:
        return def;
    }
}

int ini_hassection(const char* section, const char* file)
{
    Reader r(file);
    if (!r.f || !FindSection(r, section))
        return 0;
    Name name;
    char* sep = nullptr;
    while (r.Next()) {
        if (StartsSection(r.line))
            return 0;
        if (KeyLine(r.line, &name, &sep))
            return 1;
    }
    return 0;
}

int ini_haskey(const char* section, const char* key, const char* file)
{
    if (!key)
        return 0;
    Reader r(file);
    char* sep = nullptr;
    return LookUp(r, section, key, &sep) ? 1 : 0;
}

int ini_browse(INI_CALLBACK callback, void* userdata, const char* file)
{
    if (!callback || !file)
        return 0;
    FILE* f = OpenReading(file);
    if (!f)
        return 0;
    // The section name sits at the start of the buffer and each line is read behind it.
    char buf[LineSize];
    buf[0] = '\0';
    for (;;) {
        const int sectionLength = (int)strlen(buf);
        char* line = buf + sectionLength + 1;
        const int room = LineSize - sectionLength - 1;
        if (room < 2 || ReadLine(f, line, room) == 0)
            break;
        const char* first = SkipBlanks(line);
        if (*first == '\0' || *first == ';' || *first == '#')
            continue;
        Name name;
        if (HeaderName(line, &name)) {
            memmove(buf, name.text, name.length);
            buf[name.length] = '\0';
            continue;
        }
        char* sep = nullptr;
        if (!KeyLine(line, &name, &sep))
            continue;
        const char* value = ValueOf(sep);
        const_cast<char*>(name.text)[name.length] = '\0'; // at most the separator itself
        if (!callback(buf, name.text, value, userdata))
            break;
    }
    fclose(f);
    return 1;
}

int ini_puts(const char* section, const char* key, const char* value, const char* file)
{
    if (!file)
        return 0;
    // A line break inside a name or value would start lines of its own in the file.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return 0;
    if (key && value) {
        Reader r(file);
        if (!r.f)
            return Create(section, key, value, file);
        char* sep = nullptr;
        if (FindSection(r, section) && FindKey(r, key, &sep)) {
            if (strcmp(ValueOf(sep), value) == 0)
                return 1;
            const long start = r.start;
            const int oldLength = r.length;
            const int n = FormatKeyLine(r.line, key, value);
            if (n == oldLength) {
                r.Close();
                return Overwrite(file, start, r.line, n);
            }
        }
        r.Close();
        return Rewrite(section, key, value, file);
    }
    {
        Reader r(file);
        if (!r.f)
            return 1; // nothing to delete
        char* sep = nullptr;
        if (key && !(FindSection(r, section) && FindKey(r, key, &sep)))
            return 1;
    }
    return Rewrite(section, key, nullptr, file);
}

int ini_putl(const char* section, const char* key, long value, const char* file)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%ld", value);
    return ini_puts(section, key, buf, file);
}

int ini_putf(const char* section, const char* key, float value, const char* file)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%f", (double)value);
    return ini_puts(section, key, buf, file);
}

int ini_putbool(const char* section, const char* key, int value, const char* file)
{
    return ini_puts(section, key, value ? "true" : "false", file);
}

// ---- cfgKit

namespace
{

bool IsScalarValue(wxUint32 c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(const char* text, int length)
{
    const unsigned char* s = (const unsigned char*)text;
    for (int i = 0; i < length;) {
        const unsigned char b = s[i];
        int more;
        wxUint32 c;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        if (length - i <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        static const wxUint32 least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[more] || !IsScalarValue(c))
            return false;
        i += more + 1;
    }
    return true;
}

// The UTF-8 form of a text, or the empty text when it has none (a lone surrogate, say).
wxCharBuffer ToUtf8(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        if (!IsScalarValue((*it).GetValue()))
            return wxCharBuffer("");
    wxCharBuffer utf8 = text.utf8_str();
    if (!utf8.data())
        return wxCharBuffer("");
    return utf8;
}

// Bytes that are not valid UTF-8 give the empty text.
wxString FromUtf8(const char* text, int length)
{
    if (length <= 0 || !IsValidUtf8(text, length))
        return wxString();
    return wxString::FromUTF8(text, length);
}

} // namespace

wxString cfgKit::gets(const wxString& section, const wxString& key, const wxString& def) const
{
    char buf[LineSize];
    const int n = ini_gets(ToUtf8(section).data(), ToUtf8(key).data(), ToUtf8(def).data(), buf,
                           sizeof buf, ToUtf8(m_path).data());
    return FromUtf8(buf, n);
}

wxString cfgKit::getkey(const wxString& section, int index) const
{
    char buf[LineSize];
    const int n = ini_getkey(ToUtf8(section).data(), index, buf, sizeof buf, ToUtf8(m_path).data());
    return FromUtf8(buf, n);
}

bool cfgKit::put(const wxString& section, const wxString& key, const wxString& value) const
{
    return ini_puts(ToUtf8(section).data(), ToUtf8(key).data(), ToUtf8(value).data(),
                    ToUtf8(m_path).data()) != 0;
}

bool cfgKit::put(const wxString& section, const wxString& key, int value) const
{
    return ini_putl(ToUtf8(section).data(), ToUtf8(key).data(), value, ToUtf8(m_path).data()) != 0;
}

std::string cfgKit::text(const wxString& section, const wxArrayString& keys,
                         const wxArrayString& values)
{
    const wxCharBuffer name = ToUtf8(section);
    if (keys.GetCount() != values.GetCount() || HasLineBreak(name.data()))
        return std::string();
    char buf[LineSize];
    std::string out;
    if (*name.data())
        out.append(buf, (size_t)FormatHeader(buf, name.data()));
    for (size_t n = 0; n < keys.GetCount(); ++n) {
        const wxCharBuffer key = ToUtf8(keys[n]);
        const wxCharBuffer value = ToUtf8(values[n]);
        if (HasLineBreak(key.data()) || HasLineBreak(value.data()))
            return std::string();
        out.append(buf, (size_t)FormatKeyLine(buf, key.data(), value.data()));
    }
    return out;
}
