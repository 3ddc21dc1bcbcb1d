// Small JPEG pictures made in memory for the loader's tests, and ways of damaging them.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Encodes width x height samples (rows top first; 1 or 3 components) as a baseline JFIF picture
// with a restart marker after every row of blocks.
Bytes encodeJpeg(const std::vector<std::uint8_t>& samples, int width, int height, int components);

// A picture whose top half is `top` and bottom half `bottom`, per component.
Bytes twoBandJpeg(int width, int height, int components, std::uint8_t top, std::uint8_t bottom);

// The offset of the first marker segment with that code among those before the entropy-coded
// data (the start of scan included), or -1.
long findSegment(const Bytes& bytes, std::uint8_t code);

// The offset of the first entropy-coded byte: just past the start-of-scan segment.
long scanDataStart(const Bytes& bytes);

// One marker of a JPEG stream. Restart markers inside the entropy-coded data are counted, not
// listed.
struct JpegMarker {
    std::uint8_t code;   // the byte after 0xFF
    std::size_t offset;  // of the 0xFF
    std::size_t length;  // of the segment's payload after its length field; 0 for bare markers
};

struct JpegLayout {
    std::vector<JpegMarker> markers;  // in stream order
    int restartMarkers;               // RST0 to RST7 seen in the entropy-coded data
};

JpegLayout listMarkers(const Bytes& bytes);
