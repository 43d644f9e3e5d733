// A file's bytes as they are on disk ("" when it cannot be read), for byte-exact checks.
#pragma once

#include <wx/ffile.h>
#include <wx/string.h>

#include <string>

inline std::string ReadFileBytes(const wxString& path)
{
    wxFFile f(path, "rb");
    std::string data;
    if (!f.IsOpened())
        return data;
    char buf[4096];
    size_t n;
    while ((n = f.Read(buf, sizeof buf)) > 0)
        data.append(buf, n);
    return data;
}
