// libjpeg's declarations. Its header uses FILE and size_t without declaring them, so it must come
// after the headers that do, in this order, whatever an include sorter would prefer.
#pragma once

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
