/*
 * Puts what libheif reports into the program's own terms: a reason for an error, and a decoded
 * image's planes with the matrix to convert them by. takeHeifPlanes chooses the channels by
 * colourspace, has takeHeifPlane check each one, and gets the matrix from heifColourMatrixOf. The
 * planes point into the heif_image rather than copying it, so they are good only while it lives.
 * Nothing here clears the damaged flag, so it must be false on the way in.
 */
#include "imaging/heif_decoding.h"

#include "imaging/photo_reasons.h"

// libheif's error told in the program's words.
const char* heifErrorReason(const heif_error& error) {
    switch (error.code) {
        case heif_error_Memory_allocation_error:
            return photoOutOfMemory;
        case heif_error_Unsupported_filetype:
        case heif_error_Unsupported_feature:
            return photoHeifUnsupported;
        // The subcode tells a file that was cut short from one that is wrong in some other way.
        case heif_error_Invalid_input:
            return error.subcode == heif_suberror_End_of_data ? photoEndsEarly : photoDamaged;
        default:
            return photoDamaged;
    }
}

// False with damaged left as it was means the image has no such channel; a channel that is there
// but unusable sets damaged as well.
bool takeHeifPlane(const heif_image* image, heif_channel channel, int width, int height,
                   HeifPlane& plane, bool& damaged) {
    if (!heif_image_has_channel(image, channel)) {
        return false;
    }
    plane.samples = heif_image_get_plane_readonly(image, channel, &plane.stride);
    plane.bits = heif_image_get_bits_per_pixel_range(image, channel);
    const int planeWidth = heif_image_get_width(image, channel);
    const int planeHeight = heif_image_get_height(image, channel);
    // A plane narrower than the picture is taken as halved. For a width of 101 the shift is 1 and
    // the plane needs (101 + 1) >> 1 = 51 columns; one of 50 is refused below.
    plane.shiftX = planeWidth < width ? 1 : 0;
    plane.shiftY = planeHeight < height ? 1 : 0;
    // A plane is the picture's size or, for chroma, half of it rounded up; a damaged file can
    // give one of any other size (an alpha plane smaller than the picture its header claims),
    // whose rows the picture's would read past.
    const bool covers = planeWidth >= (width + plane.shiftX) >> plane.shiftX &&
                        planeHeight >= (height + plane.shiftY) >> plane.shiftY;
    // Samples of more than 8 bits take two bytes each, so a 10-bit plane 100 wide needs a stride
    // of at least 200.
    const bool whole = plane.samples != nullptr && plane.bits >= 1 && plane.bits <= 16 && covers &&
                       plane.stride >= planeWidth * (plane.bits > 8 ? 2 : 1);
    damaged = damaged || !whole;
    return whole;
}

HeifColourMatrix heifColourMatrixOf(const heif_image_handle* handle, const heif_image* image) {
    heif_color_profile_nclx* nclx = nullptr;
    heif_image_handle_get_nclx_color_profile(handle, &nclx);
    // The handle's profile comes first; the decoded image's is asked for only when the handle
    // gives none.
    if (nclx == nullptr) {
        heif_image_get_nclx_color_profile(image, &nclx);
    }
    HeifColourMatrix matrix{heif_matrix_coefficients_ITU_R_BT_601_6, 0.299f, 0.114f, true};
    if (nclx != nullptr) {
        matrix.kind = nclx->matrix_coefficients;
        matrix.fullRange = nclx->full_range_flag != 0;
        // The caller owns the profile libheif hands out, so it is freed once both values are
        // copied.
        heif_nclx_color_profile_free(nclx);
    }
    // Only red's and blue's weights are set, as green's is what they leave of 1: 0.587 for BT.601.
    // The kind stays as the file gave it even where the weights fall back.
    switch (matrix.kind) {
        case heif_matrix_coefficients_ITU_R_BT_709_5:
            matrix.kr = 0.2126f, matrix.kb = 0.0722f;
            break;
        case heif_matrix_coefficients_US_FCC_T47:
            matrix.kr = 0.30f, matrix.kb = 0.11f;
            break;
        case heif_matrix_coefficients_SMPTE_240M:
            matrix.kr = 0.212f, matrix.kb = 0.087f;
            break;
        case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
        case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
            matrix.kr = 0.2627f, matrix.kb = 0.0593f;
            break;
        default:
            break;  // BT.601's weights, as for a picture that says nothing
    }
    return matrix;
}

bool takeHeifPlanes(const heif_image_handle* handle, const heif_image* image, int width, int height,
                    HeifPlanes& planes) {
    const heif_colorspace space = heif_image_get_colorspace(image);
    planes.grey = space == heif_colorspace_monochrome ||
                  (space == heif_colorspace_YCbCr &&
                   heif_image_get_chroma_format(image) == heif_chroma_monochrome);
    planes.rgb = space == heif_colorspace_RGB;
    planes.matrix = heifColourMatrixOf(handle, image);
    // Stays false for a colourspace that none of the branches below takes, without damaged being
    // set.
    bool whole = false;
    // Each chain stops at its first unusable plane, so the later ones are left unfilled when whole
    // is false.
    if (planes.rgb) {
        whole =
            takeHeifPlane(image, heif_channel_R, width, height, planes.first, planes.damaged) &&
            takeHeifPlane(image, heif_channel_G, width, height, planes.second, planes.damaged) &&
            takeHeifPlane(image, heif_channel_B, width, height, planes.third, planes.damaged);
    } else if (planes.grey) {
        whole = takeHeifPlane(image, heif_channel_Y, width, height, planes.first, planes.damaged);
    } else if (space == heif_colorspace_YCbCr) {
        whole =
            takeHeifPlane(image, heif_channel_Y, width, height, planes.first, planes.damaged) &&
            takeHeifPlane(image, heif_channel_Cb, width, height, planes.second, planes.damaged) &&
            takeHeifPlane(image, heif_channel_Cr, width, height, planes.third, planes.damaged);
    }
    const bool alphaStored = heif_image_has_channel(image, heif_channel_Alpha) != 0;
    const bool alphaRead = alphaStored && takeHeifPlane(image, heif_channel_Alpha, width, height,
                                                        planes.alpha, planes.damaged);
    // Premultiplied alpha is still checked and stored in planes.alpha, but not announced. The cast
    // is there because libheif's function takes a pointer to non-const.
    planes.hasAlpha =
        alphaRead && !heif_image_is_premultiplied_alpha(const_cast<heif_image*>(image));
    // A picture without alpha passes, but one whose stored alpha is unusable fails even when its
    // colour planes are whole.
    return whole && alphaStored == alphaRead;
}
