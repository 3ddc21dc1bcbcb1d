#include "support/glx_swap_counter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SwapCount* mapSwapCount(const char* path, bool create) {
    int file = open(path, create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0600);
    if (file < 0) {
        return nullptr;
    }
    if (create && ftruncate(file, sizeof(SwapCount)) != 0) {
        close(file);
        return nullptr;
    }
    void* mapped = mmap(nullptr, sizeof(SwapCount), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    // The mapping keeps the file open on its own.
    close(file);
    return mapped == MAP_FAILED ? nullptr : static_cast<SwapCount*>(mapped);
}

void unmapSwapCount(SwapCount* count) {
    if (count != nullptr) {
        munmap(count, sizeof(SwapCount));
    }
}

std::int64_t swapsSoFar(const SwapCount* count) {
    return count == nullptr ? 0 : __atomic_load_n(&count->swaps, __ATOMIC_ACQUIRE);
}
