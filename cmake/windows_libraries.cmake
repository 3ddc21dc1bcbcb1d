# The libraries of the Windows programs, cross-built static into GLIMMERDALE_WINDOWS_PREFIX by
# scripts/windows-deps, under the target names the rest of the build links; zlib, which libpng
# and FreeType need, is the toolchain's own. Everything links statically, the C and C++ runtimes
# and winpthreads too, so that each program is one file with no DLL beside it.
find_package(Threads REQUIRED)
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
find_package(WebP CONFIG REQUIRED)
add_library(PkgConfig::WEBP INTERFACE IMPORTED)
set_property(TARGET PkgConfig::WEBP PROPERTY INTERFACE_LINK_LIBRARIES WebP::webpdemux WebP::webp)
# With no shared SDL built, SDL's package names the static library SDL2::SDL2.
find_package(SDL2 CONFIG REQUIRED)
# HEIC, AVIF and JPEG XL (and the Brotli decoder for the Exif a JPEG XL file compresses) are not
# in the Windows build (imaging/windows/photo_formats_windows.cpp).
add_library(PkgConfig::HEIF INTERFACE IMPORTED)
add_library(PkgConfig::JXL INTERFACE IMPORTED)
add_library(PkgConfig::BROTLI INTERFACE IMPORTED)

# Windows' own OpenGL 1.1 and GLU.
add_library(OpenGL::GL INTERFACE IMPORTED)
set_property(TARGET OpenGL::GL PROPERTY INTERFACE_LINK_LIBRARIES opengl32)
add_library(OpenGL::GLU INTERFACE IMPORTED)
set_property(TARGET OpenGL::GLU PROPERTY INTERFACE_LINK_LIBRARIES glu32 opengl32)

add_link_options(-static -static-libgcc -static-libstdc++)

# The POSIX names of open flags for Windows' C library, in every file.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/imaging/windows/posix_names.h>")
# Windows 10's API: the known folders, renaming an open file.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
