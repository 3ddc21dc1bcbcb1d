// Telling a HEIF or a JPEG XL file by its first bytes, which needs neither libheif nor libjxl:
// the program judges every file it is given with these, and opens the decoder module only for
// the files they take (imaging/photo_decoder_table.h).
#include <cstring>

#include "imaging/heif_photo.h"
#include "imaging/jxl_photo.h"

bool isHeifSignature(const std::uint8_t* data, std::size_t size) {
    if (size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0) {
        return false;
    }
    for (const char* brand : {"heic", "heix", "mif1", "msf1", "avif", "avis"}) {
        if (std::memcmp(data + 8, brand, 4) == 0) {
            return true;
        }
    }
    return false;
}

bool isHevcBrand(const std::uint8_t* data, std::size_t size) {
    return size >= 12 &&
           (std::memcmp(data + 8, "heic", 4) == 0 || std::memcmp(data + 8, "heix", 4) == 0);
}

bool isJxlSignature(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t container[12] = {0,   0,   0,    0x0C, 'J',  'X',
                                               'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return (size >= 2 && data[0] == 0xFF && data[1] == 0x0A) ||
           (size >= 12 && std::memcmp(data, container, 12) == 0);
}
