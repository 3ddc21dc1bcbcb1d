// A file made under a hidden temporary name in the folder of the file it is to become, given that
// name only once it is whole: a reader never sees a file half written, and one that fails is
// removed without a trace.
#pragma once

#include <string>

// Makes the file, empty, beside path: ".NAME.XXXXXX" in path's folder. Its name, or empty with the
// reason in error.
std::string makeTemporaryBeside(const std::string& path, std::string& error);
// Gives the temporary file its final name. False with the reason.
bool nameTemporary(const std::string& temporary, const std::string& path, std::string& error);

// "cannot write PATH: REASON", the line a failed write of a recording gives.
std::string writeRefusal(const std::string& path, const std::string& reason);
