// libjpeg's standard error manager with a jump buffer: on an error the library's message goes to
// the standard error stream and control returns to the caller's trap point.
#pragma once

#include <csetjmp>

#include "imaging/jpeg_library.h"

struct DecodeErrorTrap {
    jpeg_error_mgr manager;  // first, so the decompressor's err pointer is the trap
    std::jmp_buf trapPoint;  // set by the caller before its first call into the library
};

// Fills the standard error manager, replaces its error_exit by the trap's routine and makes it
// the decompressor's error manager.
void prepareDecodeErrorTrap(DecodeErrorTrap& trap, jpeg_decompress_struct& decompressor);
