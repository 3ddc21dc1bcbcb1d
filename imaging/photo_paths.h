// Finding the photograph files among the paths a user names: each a file or a folder, searched
// recursively. Which files are pictures is told later, by their content.
#pragma once

#include <string>
#include <vector>

// Every regular file named, or inside a named folder or its subfolders, in the order named and
// within a folder by name. Entries whose names begin with a dot are skipped inside folders;
// symbolic links are followed, but never into a folder already searched, so a loop of links ends.
// A path that cannot be used gives one line on the standard error stream and is left out.
std::vector<std::string> findPhotoFiles(const std::vector<std::string>& paths);

// Shuffles the list with the draws of nextRandom, each 0 to 32767: the program's own generator,
// so that a seed gives one order.
void shufflePhotoFiles(std::vector<std::string>& files, int (*nextRandom)());
