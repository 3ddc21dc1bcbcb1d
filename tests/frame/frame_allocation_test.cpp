// A frame allocates nothing. This binary replaces the global operator new, and counts the calls
// made on the drawing thread while a count is armed, between the first and the last Scene::draw.
// Mesa is written in C and allocates with malloc, which is not counted here; its shader compiler
// is C++ and does use operator new, but only for new GL state, which warm-up frames have seen.
#include <cstdlib>
#include <new>

#include "frame_fixture.h"

namespace {

thread_local bool counting = false;  // armed on this thread
thread_local long newCalls = 0;      // operator new calls while armed

void* allocate(std::size_t size) {
    if (counting) {
        ++newCalls;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting) {
        ++newCalls;
    }
    std::size_t align = std::size_t(alignment);
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

namespace {

class FrameAllocationTest : public FrameTest {};

TEST_F(FrameAllocationTest, FramesAllocateNothingThroughTilesChangesAndRestarts) {
    makeScene(96, 72);
    // Warm-up: two cycles at the pace of the frames counted below, with and without mirrors and
    // at half the size:
    // every pair of visible pictures, every lone one at a quarter's end, restarts and automatic
    // changes. Mesa builds new code the first time it meets a combination of drawing state and
    // allocates for that once.
    for (double seconds = 0.0; seconds <= 250.0; seconds += 0.5) {
        drawAt(seconds);
        drawAt(seconds, 0u);
        scene->setRenderScale(0.5f);
        drawAt(seconds);
        scene->setRenderScale(1.0f);
    }

    newCalls = 0;
    counting = true;
    for (double seconds = 250.5; seconds <= 525.0; seconds += 0.5) {
        if (seconds == 325.0) {
            scene->selectSymmetry(3, true);  // a key press between frames, gliding over 2 s
        }
        // The last stretch drawn at half the size and stretched over the view.
        scene->setRenderScale(seconds < 475.0 ? 1.0f : 0.5f);
        drawAt(seconds, seconds < 425.0 ? mirrorsRequested : 0u);
    }
    counting = false;
    EXPECT_EQ(newCalls, 0);
    EXPECT_GT(lastSymmetrySwitch, 425.0f) << "the frames ran through automatic changes";
}

// The wedge drawn once, through its glides and the pictures' changes, once its texture is made.
TEST_F(FrameAllocationTest, FramesOfTheWedgeDrawnOnceAllocateNothing) {
    makeScene(96, 72);
    scene->wedge.chosen = true;
    for (double seconds = 0.0; seconds <= 250.0; seconds += 0.5) {
        drawAt(seconds);
    }
    ASSERT_NE(scene->wedge.texture, 0u) << "the frames drew the wedge once";
    newCalls = 0;
    counting = true;
    for (double seconds = 250.5; seconds <= 400.0; seconds += 0.5) {
        if (seconds == 325.0) {
            scene->selectSymmetry(5, true);  // a key press between frames, gliding over 2 s
        }
        drawAt(seconds);
    }
    counting = false;
    EXPECT_EQ(newCalls, 0);
}

// The count itself works: what the test binary allocates while armed is seen.
TEST_F(FrameAllocationTest, TheCountSeesAnAllocation) {
    newCalls = 0;
    counting = true;
    void* block = ::operator new(16);
    counting = false;
    ::operator delete(block);
    EXPECT_EQ(newCalls, 1);
}

}  // namespace
