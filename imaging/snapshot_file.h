// The file a snapshot is written into: found free, made without a name in its folder, emptied,
// put on the disk and then named, never replacing anything. What the file system offers for that
// is the platform's: imaging/snapshot_file.cpp on POSIX, imaging/windows/ on Windows.
#pragma once

#include <string>

// Whether anything holds the path: a file, a link (even a dangling one), a FIFO or a folder.
bool nameHeld(const std::string& path);

// A descriptor of a new file for writing, unnamed in directory ("" for the current one) where the
// file system allows, else under hiddenPath (a name ending in XXXXXX, which is made unique), which
// namedPath then holds, to be removed after; -1 with errno when none can be made.
int openUnnamedFile(const std::string& directory, const std::string& hiddenPath,
                    std::string& namedPath);

// Gives the whole file its name; false with errno EEXIST when another entry took the name
// meanwhile. A new entry only: nothing is ever replaced.
bool nameFile(int descriptor, const std::string& namedPath, const std::string& path);

// Empties the file; false with errno.
bool emptyFile(int descriptor);
// Puts the file's bytes on the disk; false with errno. A file system that cannot tell is trusted.
bool syncFile(int descriptor);
