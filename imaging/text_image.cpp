/*
 * Measures the lines with FreeType, sizes the alpha picture to the widest of them, then renders
 * glyph by glyph into it. Both passes decode the text with the same UTF-8 reader and add up the
 * same whole-pixel advances, so the measured width matches where the pen ends. The library and
 * face live for one call only.
 */
#include "imaging/text_image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

// The next code point of UTF-8 text; a byte that starts no sequence stands for itself, so that a
// file name in another encoding still shows something.
char32_t nextCodePoint(const std::string& text, std::size_t& at) {
    const unsigned char first = static_cast<unsigned char>(text[at++]);
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload bits: for 0xC3 0xA9, more is 1, 0xC3 & 0x1F gives 3,
    // and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t point = more == 0 ? first : first & (0x3F >> more);
    for (; more > 0 && at < text.size(); --more) {
        const unsigned char next = static_cast<unsigned char>(text[at]);
        // The byte that broke the sequence is not consumed, so the next call starts from it.
        if ((next & 0xC0) != 0x80) {
            return first;
        }
        point = (point << 6) | (next & 0x3F);
        ++at;
    }
    return point;
}

// The pen's advance over a line, in pixels.
int lineWidth(FT_Face face, const std::string& line) {
    int width = 0;
    for (std::size_t at = 0; at < line.size();) {
        if (FT_Load_Char(face, nextCodePoint(line, at), FT_LOAD_DEFAULT) == 0) {
            // Advances are in 1/64 pixel; the shift drops the fraction.
            width += int(face->glyph->advance.x >> 6);
        }
    }
    return width;
}

void drawGlyph(const FT_Bitmap& bitmap, int left, int top, TextImage& image) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + int(row);
        if (y < 0 || y >= image.height) {
            continue;
        }
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + int(column);
            if (x < 0 || x >= image.width) {
                continue;
            }
            std::uint8_t& pixel = image.alpha[std::size_t(y) * std::size_t(image.width) + x];
            // The larger coverage wins, so a glyph whose box overlaps its neighbour's does not
            // erase it.
            pixel = std::max(pixel, bitmap.buffer[row * unsigned(bitmap.pitch) + column]);
        }
    }
}

}  // namespace

bool renderTextLines(const std::vector<std::string>& lines, int pixelSize, TextImage& image) {
    image = TextImage{};
    const std::string font = textFontPath();
    FT_Library library = nullptr;
    if (font.empty() || FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        // The face is null when opening it failed, but set when only the sizing did.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        return false;
    }
    const int lineHeight = int(face->size->metrics.height >> 6);
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int margin = pixelSize / 2;
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, lineWidth(face, line));
    }
    image.width = widest + 2 * margin;
    image.height = lineHeight * int(lines.size()) + 2 * margin;
    image.alpha.assign(std::size_t(image.width) * std::size_t(image.height), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int pen = margin;
        const int baseline = margin + int(i) * lineHeight + ascender;
        for (std::size_t at = 0; at < lines[i].size();) {
            if (FT_Load_Char(face, nextCodePoint(lines[i], at), FT_LOAD_RENDER) != 0) {
                // The reader has already moved past this character, so skipping it cannot loop
                // forever.
                continue;
            }
            const FT_GlyphSlot glyph = face->glyph;
            // bitmap_top counts upwards from the baseline while rows count downwards, hence the
            // subtraction.
            drawGlyph(glyph->bitmap, pen + glyph->bitmap_left, baseline - glyph->bitmap_top, image);
            pen += int(glyph->advance.x >> 6);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
