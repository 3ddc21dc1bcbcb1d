#include "imaging/decode_error_trap.h"

namespace {

[[noreturn]] void trapDecodeError(j_common_ptr info) {
    (*info->err->output_message)(info);
    DecodeErrorTrap* trap = reinterpret_cast<DecodeErrorTrap*>(info->err);
    std::longjmp(trap->trapPoint, 1);
}

}  // namespace

void prepareDecodeErrorTrap(DecodeErrorTrap& trap, jpeg_decompress_struct& decompressor) {
    decompressor.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trapDecodeError;
}
