// Whether a path names an existing regular file (symbolic links followed), answered from folder
// listings that are read again only when their folder changed. The worksheet checks ask this for
// every file value after every click and edit; one file-system call per value is too slow there.
#pragma once

#include <wx/string.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class FileExistsCache
{
public:
    FileExistsCache();
    ~FileExistsCache();
    FileExistsCache(const FileExistsCache&) = delete;
    FileExistsCache& operator=(const FileExistsCache&) = delete;

    // Same answer as wxFileExists(path).
    bool Exists(const wxString& path);

    // Starts a new round of questions: every folder is looked at again once (a single call when
    // it did not change since it was listed).
    void NewRound() { ++m_round; }

private:
    struct Folder;
    Folder& Look(std::wstring_view folder);

    std::unordered_map<std::wstring, std::unique_ptr<Folder>> m_folders;
    Folder* m_last = nullptr; // the folder of the previous question: values often share one
    unsigned m_round = 1;
};
