// The program's modules, which hold code and libraries that most runs never need (the
// recorder's FFmpeg, the photographs' HEIC, AVIF and JPEG XL decoders): each is looked for
// beside the program, where the build puts it, and then in the library folder the program is
// installed with, and stays loaded for the rest of the run.
#pragma once

#include <string>

// The address of the module file's exported entry; null when no place holds a module that can
// be loaded and exports it, with every place's reason in reasons.
void* programModuleEntry(const char* file, const char* entryName, std::string& reasons);
