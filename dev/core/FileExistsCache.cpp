#include "FileExistsCache.h"

#include <wx/filefn.h>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <unordered_set>

namespace
{

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

struct FileExistsCache::Folder {
    std::wstring path;
    unsigned seenRound = 0; // the round in which the folder was last looked at
    bool present = false;
    bool trusted = false;  // the listing may be reused while the folder stays unchanged
    bool complete = false; // every entry's name could be read in the file-name encoding
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    std::deque<std::wstring> names;              // owns the texts the views below point into
    std::unordered_set<std::wstring_view> files; // regular files
    std::unordered_set<std::wstring_view> other; // links and entries of unknown type
};

FileExistsCache::FileExistsCache() = default;
FileExistsCache::~FileExistsCache() = default;

FileExistsCache::Folder& FileExistsCache::Look(std::wstring_view name)
{
    Folder* f = m_last;
    if (!f || f->path != name) {
        std::unique_ptr<Folder>& slot = m_folders[std::wstring(name)];
        if (!slot) {
            slot.reset(new Folder);
            slot->path = name;
        }
        f = slot.get();
        m_last = f;
    }
    if (f->seenRound == m_round)
        return *f;
    f->seenRound = m_round;

    // The converted text lives in the string it came from: keep that string.
    const wxString pathText(f->path);
    const wxScopedCharBuffer bytes = pathText.fn_str();
    struct stat st;
    if (!bytes.data() || ::stat(bytes.data(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        f->present = false;
        f->trusted = false;
        return *f;
    }
    if (f->present && f->trusted && f->dev == st.st_dev && f->ino == st.st_ino &&
        SameTime(f->mtime, st.st_mtim) && SameTime(f->ctime, st.st_ctim))
        return *f;

    f->present = true;
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    f->mtime = st.st_mtim;
    f->ctime = st.st_ctim;
    // A folder changed within the last two seconds may change again within the same time stamp
    // after it was listed: its listing is not reused.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    f->trusted = now.tv_sec - st.st_mtim.tv_sec > 2 && now.tv_sec - st.st_ctim.tv_sec > 2;
    f->files.clear();
    f->other.clear();
    f->names.clear();
    f->complete = true;
    DIR* dir = ::opendir(bytes.data());
    if (!dir) {
        f->present = false;
        f->trusted = false;
        return *f;
    }
    while (const dirent* e = ::readdir(dir)) {
        const bool file = e->d_type == DT_REG;
        if (!file && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        const wxString entry(e->d_name, *wxConvFileName);
        if (entry.empty()) {
            f->complete = false; // a name the encoding cannot show: ask for misses directly
            continue;
        }
        f->names.emplace_back(entry.ToStdWstring());
        const std::wstring_view view(f->names.back());
        (file ? f->files : f->other).insert(view);
    }
    ::closedir(dir);
    return *f;
}

bool FileExistsCache::Exists(const wxString& path)
{
    const std::wstring_view full(path.wx_str(), path.length());
    if (full.empty())
        return false;
    const size_t slash = full.rfind(L'/');
    const std::wstring_view folder = slash == std::wstring_view::npos ? std::wstring_view(L".")
                                     : slash == 0                     ? full.substr(0, 1)
                                                                      : full.substr(0, slash);
    const std::wstring_view name = slash == std::wstring_view::npos ? full : full.substr(slash + 1);
    if (name.empty() || name == L"." || name == L"..")
        return false;

    const Folder& f = Look(folder);
    if (!f.present)
        return false;
    if (f.files.count(name))
        return true;
    if (f.other.count(name) || !f.complete)
        return wxFileExists(path);
    return false;
}
