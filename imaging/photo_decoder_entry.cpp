// The entry of the photographs' decoder module (imaging/photo_decoder_table.h): built into the
// module alone, beside the decoders it points at.
#include "imaging/brotli_block.h"
#include "imaging/heif_photo.h"
#include "imaging/jxl_photo.h"
#include "imaging/photo_decoder_table.h"

extern "C" __attribute__((visibility("default"))) const PhotoDecoderTable*
glimmerdalePhotoDecoders() {
    static const PhotoDecoderTable table = {sizeof(PhotoDecoderTable), &decodeHeifSquare,
                                            &decodeJxlSquare, &heifCaptureTime,
                                            &inflateBrotliBlock};
    return &table;
}

// The entry has the type the program calls it through.
[[maybe_unused]] static const PhotoDecoderEntry entryOfItsType = &glimmerdalePhotoDecoders;
