// The names in a folder, sorted, without "." and ".." (empty when it cannot be read): what a test
// expects to be left beside the files it wrote.
#pragma once

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

inline std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
