#include "imaging/photo_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "imaging/photo_file.h"

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

struct PhotoSearch {
    std::vector<std::string> files;  // found so far
    std::set<FolderIdentity> seen;   // folders searched, by device and inode
};

std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string joinPath(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

void searchFolder(PhotoSearch& search, const std::string& folder, const struct stat& status) {
    if (!search.seen.insert({status.st_dev, status.st_ino}).second) {
        return;  // reached again through a link: already searched
    }
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        reportPhotoFailure(folder, systemReason(errno));
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = joinPath(folder, name.c_str());
        struct stat entryStatus {};
        // A dangling link, or an entry gone since the listing, is nothing to show.
        if (stat(path.c_str(), &entryStatus) != 0) {
            continue;
        }
        if (S_ISDIR(entryStatus.st_mode)) {
            searchFolder(search, path, entryStatus);
        } else if (S_ISREG(entryStatus.st_mode)) {
            search.files.push_back(path);
        }
    }
}

}  // namespace

std::vector<std::string> findPhotoFiles(const std::vector<std::string>& paths) {
    PhotoSearch search;
    for (const std::string& path : paths) {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) {
            reportPhotoFailure(path, systemReason(errno));
        } else if (S_ISDIR(status.st_mode)) {
            searchFolder(search, path, status);
        } else if (S_ISREG(status.st_mode)) {
            search.files.push_back(path);
        } else {
            reportPhotoFailure(path, "not a file or folder");
        }
    }
    return std::move(search.files);
}

void shufflePhotoFiles(std::vector<std::string>& files, int (*nextRandom)()) {
    for (std::size_t i = files.size(); i > 1; --i) {
        // Two draws of 15 bits each reach any of a billion places.
        const std::size_t draw = std::size_t(nextRandom()) << 15 | std::size_t(nextRandom());
        std::swap(files[i - 1], files[draw % i]);
    }
}
