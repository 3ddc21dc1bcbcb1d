/*
 * Hands frames from the calling thread to one worker through a ring of two buffers, and the worker
 * gives them to the sink in the order submitted. The caller repeats nextBuffer, fill and submit,
 * then calls drain. The filled flags tell whose turn a buffer is, and one condition variable wakes
 * both sides. A failed write ends the worker; nextBuffer then gives null and drain the reason.
 */
#include "recording/frame_pipeline.h"

#include "recording/frame_sink.h"

FramePipeline::FramePipeline(FrameSink& sink, std::size_t frameBytes) : sink(sink) {
    for (std::vector<std::uint8_t>& buffer : buffers) {
        buffer.resize(frameBytes);
    }
    worker = std::thread([this] { work(); });
}

FramePipeline::~FramePipeline() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

std::uint8_t* FramePipeline::nextBuffer() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return failed || !filled[fillNext]; });
    return failed ? nullptr : buffers[fillNext].data();
}

void FramePipeline::submit() {
    {
        std::lock_guard<std::mutex> guard(lock);
        filled[fillNext] = true;
        // Goes 0, 1, 0 as writeNext does, so both sides meet the buffers in the same order.
        fillNext = (fillNext + 1) % bufferCount;
    }
    changed.notify_all();
}

bool FramePipeline::drain(std::string& error) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] {
        bool any = false;
        for (bool waiting : filled) {
            any = any || waiting;
        }
        return failed || !any;
    });
    error = failure;
    return !failed;
}

long FramePipeline::framesWritten() {
    std::lock_guard<std::mutex> guard(lock);
    return written;
}

void FramePipeline::work() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return stopping || filled[writeNext]; });
        // Stopping is tested before a filled buffer is taken, so only a drain beforehand gets the
        // waiting frames written.
        if (stopping) {
            return;
        }
        // The bytes are the worker's alone until the buffer is marked written.
        guard.unlock();
        std::string error;
        // writeNext is read without the lock because this thread alone changes it.
        const bool ok = sink.write(buffers[writeNext].data(), error);
        guard.lock();
        filled[writeNext] = false;
        writeNext = (writeNext + 1) % bufferCount;
        if (ok) {
            ++written;
        } else {
            failed = true;
            failure = error;
            // The frames still waiting are not written after a failure.
            for (bool& waiting : filled) {
                waiting = false;
            }
        }
        changed.notify_all();
        if (!ok) {
            return;
        }
    }
}
