// Forced into every file of the Windows build: the POSIX names of the open flags the shared code
// uses, as Windows' C library has them. Close-on-exec is Windows' no-inherit, and every file the
// program reads is read as bytes; a Windows open never blocks on a terminal or a pipe's writer.
#pragma once

#include <fcntl.h>

#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#define O_NONBLOCK 0
#define O_NOCTTY 0

#include <malloc.h>

#include <cctype>
#include <cstddef>
#include <cstring>

// Gives the heap's unused blocks back to the system, as glibc's call of the name does.
inline int malloc_trim(std::size_t) {
    return _heapmin() == 0 ? 1 : 0;
}

// The first place where needle is in haystack, whatever the case of the letters; null if nowhere.
inline const char* strcasestr(const char* haystack, const char* needle) {
    const std::size_t length = std::strlen(needle);
    for (; *haystack != '\0'; ++haystack) {
        if (_strnicmp(haystack, needle, length) == 0) {
            return haystack;
        }
    }
    return length == 0 ? haystack : nullptr;
}

#include <cstdlib>
#include <thread>

// The environment as POSIX sets it, through the C library's own copy, which getenv reads.
inline int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && std::getenv(name) != nullptr) {
        return 0;
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// The one system figure the shared code asks for: the processors online.
#define _SC_NPROCESSORS_ONLN 84
inline long sysconf(int) {
    return long(std::thread::hardware_concurrency());
}
