// The INI-file library: plain C functions that read or change one entry of an INI file per call
// (each call opens the file, works on it and closes it again, reading with fixed buffers), and the
// thin class cfgKit through which the designer does all its INI work.
//
// Format as read: a line is at most 511 bytes (longer lines are read in pieces); a blank is any
// byte from 1 to 32. "[name]" starts a section (the first section of a name wins), lines starting
// with ";" or "#" are comments, and other lines with "=" (or, lacking one, ":") are key lines.
// Keys before the first section header are addressed with a null or empty section name. Names
// match ignoring ASCII letter case. A value loses a trailing comment (";" or "#" outside double
// quotes) and trailing blanks; a value enclosed in double quotes is unquoted, with "" and \" each
// read as one double quote.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>

// Modes of ini_strncpy.
enum {
    INI_COPY_PLAIN = 0,
    INI_COPY_UNESCAPE = 1, // "" and \" become one double quote
    INI_COPY_QUOTE = 2,    // enclosed in double quotes, a backslash before every double quote
};

// Copies source into dest of size bytes: at most size - 1 bytes, always zero-terminated (nothing
// is written when size < 1). The quote mode cuts a text that does not fit so that the closing
// quote still fits, never splitting an escape pair, and falls back to the plain copy when size
// is 2 or less. Returns dest.
char* ini_strncpy(char* dest, const char* source, int size, int mode);

// Reading. A file that cannot be opened counts as empty. A file is read once it is whole (see
// OpenWhole): a write of it in place that is under way is waited for, one that was interrupted
// is finished first, and one that cannot be finished counts as a file that cannot be opened.

// The value of key in section (at most size - 1 bytes), or def (the empty text when null) when
// the key is missing; returns the length copied. Returns 0 and leaves buffer alone when size < 1
// or key or buffer is null.
int ini_gets(const char* section, const char* key, const char* def, char* buffer, int size,
             const char* file);
// The name of key number index (0-based, key lines only) of section; returns its length, 0 with
// an empty buffer when there is no such key. Returns 0 and leaves buffer alone when size <= 0,
// index < 0 or buffer is null.
int ini_getkey(const char* section, int index, char* buffer, int size, const char* file);
// The name of section header number index (0-based); guards and results as ini_getkey.
int ini_getsection(int index, char* buffer, int size, const char* file);
// A whole number: base 16 when the value's second character is "x" or "X", else base 10; def
// when the key is null or the value missing or empty.
long ini_getl(const char* section, const char* key, long def, const char* file);
// A floating-point number, rounded as text is read into a float (beyond its range: infinity);
// def when the key is null or the value missing or empty.
float ini_getf(const char* section, const char* key, float def, const char* file);
// 1 for a value starting with "1", "Y" or "T", 0 for "0", "N" or "F" (any case), else def.
int ini_getbool(const char* section, const char* key, int def, const char* file);
// 1 when the section exists and holds at least one key line.
int ini_hassection(const char* section, const char* file);
// 1 when the key exists in the section.
int ini_haskey(const char* section, const char* key, const char* file);

// Called by ini_browse for every key line; returning 0 stops the walk.
typedef int (*INI_CALLBACK)(const char* section, const char* key, const char* value,
                            void* userdata);
// Calls callback for every key line in file order with the last section header's name (empty
// before the first), the key and the value. Returns 1, or 0 when callback is null or the file
// cannot be opened. Section name and line share one 512-byte buffer, so a long section name
// shortens the lines read after it.
int ini_browse(INI_CALLBACK callback, void* userdata, const char* file);

// Writing: 1 for success, 0 for failure (the file is then as it was).

// Sets key in section to value (a null or empty section addresses the keys before the first
// header). A null value deletes the key; a null key deletes the whole section (with a null or
// empty section: every key line before the first header). A value containing a double quote,
// ";" or "#", or ending with a space, is written in double quotes. A section, key or value
// holding a carriage return or line feed is refused. A rewrite goes through ReplacingFile: the
// new content is complete and on the disk before it reaches the file, and the file keeps its
// links, owner, group, permissions, ACL and extended attributes. A file that is a symbolic link is
// written through it where ReplacingFile follows links (never one that another user planted in a
// sticky folder open to all).
int ini_puts(const char* section, const char* key, const char* value, const char* file);
int ini_putl(const char* section, const char* key, long value, const char* file);
int ini_putf(const char* section, const char* key, float value, const char* file);
// Writes "true" or "false".
int ini_putbool(const char* section, const char* key, int value, const char* file);

// One INI file, read and written through UTF-8. A text that cannot be converted to UTF-8 is
// passed on as the empty text; a value read that is not valid UTF-8 gives the empty text.
class cfgKit
{
public:
    explicit cfgKit(const wxString& path) : m_path(path) {}

    // The value, or def when the key is missing.
    wxString gets(const wxString& section, const wxString& key, const wxString& def) const;
    // The name of key number index of section, or the empty text.
    wxString getkey(const wxString& section, int index) const;
    // Set a value; true on success. These never delete.
    bool put(const wxString& section, const wxString& key, const wxString& value) const;
    bool put(const wxString& section, const wxString& key, int value) const;

    // The bytes of a new INI file of one section (none when section is empty) and these keys
    // (distinct) with their values, in order: what ini_puts leaves when it creates the file and
    // then adds each key. For a file that is put in its place in one step (the playlist on a
    // memory card). Empty when a name or value holds a line break.
    static std::string text(const wxString& section, const wxArrayString& keys,
                            const wxArrayString& values);

private:
    wxString m_path;
};
