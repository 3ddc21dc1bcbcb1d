// Draws the program's four pictures and writes them as baseline JPEG files into the folder named on
// the command line. Run by hand when the artwork changes; the build embeds the files it wrote.
//
// Every tile starts on one texel of its picture's centre and widens until the picture repeats in
// an ever finer grid, so each picture is drawn on the torus (its edges meet without a seam) and
// carries detail at every scale around its centre.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/jpeg_library.h"
#include "tools/picture_art.h"

namespace {

constexpr int jpegQuality = 92;

// One application segment, written after the JFIF header.
struct ExtraSegment {
    int marker;           // JPEG_APP0 + n
    std::string payload;  // bytes after the length field
};

std::string exifSegment(const char* description) {
    // A little-endian TIFF header with one directory entry: ImageDescription.
    std::string text = std::string(description) + '\0';
    std::string tiff = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
    auto put16 = [&](unsigned v) { tiff += char(v & 0xff), tiff += char(v >> 8); };
    auto put32 = [&](unsigned v) { put16(v & 0xffff), put16(v >> 16); };
    put16(1);       // entries
    put16(0x010e);  // ImageDescription
    put16(2);       // ASCII
    put32(unsigned(text.size()));
    put32(8 + 2 + 12 + 4);  // value follows the directory
    put32(0);               // no further directory
    tiff += text;
    return std::string("Exif\0\0", 6) + tiff;
}

std::string xmpSegment(const char* title) {
    return std::string("http://ns.adobe.com/xap/1.0/", 29) +
           "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>" +
           std::string(title) +
           "</dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='r'?>";
}

std::string vendorSegment() {
    return std::string("Glimmerdale\0", 12) + "drawn by tools/draw_pictures";
}

// A minimal grey ICC profile of our own: header, tag table, a description and a gamma curve.
std::vector<JOCTET> greyProfile() {
    std::vector<JOCTET> profile(128 + 4 + 2 * 12, 0);
    auto set32 = [&](std::size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i) {
            profile[at + i] = JOCTET(v >> (24 - 8 * i));
        }
    };
    auto append32 = [&](unsigned v) {
        profile.insert(profile.end(), 4, 0);
        set32(profile.size() - 4, v);
    };
    auto appendText = [&](const char* text, std::size_t count) {
        profile.insert(profile.end(), text, text + count);
    };
    const char desc[] = "Glimmerdale grey";
    const std::size_t descAt = profile.size();
    appendText("desc", 4);
    append32(0);
    append32(sizeof desc);
    appendText(desc, sizeof desc);
    append32(0), append32(0);                      // no Unicode description
    profile.insert(profile.end(), 2 + 1 + 67, 0);  // no ScriptCode description
    while (profile.size() % 4 != 0) {
        profile.push_back(0);
    }
    const std::size_t curveAt = profile.size();
    appendText("curv", 4);
    append32(0);
    append32(1);
    profile.insert(profile.end(), {0x02, 0x33, 0, 0});  // gamma 2.2 as u8.8, padded
    set32(0, unsigned(profile.size()));
    set32(8, 0x02100000);  // version 2.1
    std::memcpy(&profile[12], "mntrGRAYXYZ ", 12);
    std::memcpy(&profile[36], "acsp", 4);
    set32(68, 0x0000f6d6), set32(72, 0x00010000), set32(76, 0x0000d32d);  // D50 white
    set32(128, 2);
    std::memcpy(&profile[132], "desc", 4);
    set32(136, unsigned(descAt)), set32(140, unsigned(curveAt - descAt));
    std::memcpy(&profile[144], "kTRC", 4);
    set32(148, unsigned(curveAt)), set32(152, unsigned(profile.size() - curveAt - 2));
    return profile;
}

bool writeJpeg(const std::string& path, const Artwork& art, const std::vector<ExtraSegment>& extras,
               bool withProfile) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file);
    compressor.image_width = JDIMENSION(art.size);
    compressor.image_height = JDIMENSION(art.size);
    compressor.input_components = art.components;
    compressor.in_color_space = art.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, jpegQuality, TRUE);
    for (int i = 0; i < compressor.num_components; ++i) {
        compressor.comp_info[i].h_samp_factor = 1;
        compressor.comp_info[i].v_samp_factor = 1;
    }
    compressor.optimize_coding = TRUE;
    compressor.restart_in_rows = 1;
    compressor.write_JFIF_header = TRUE;
    compressor.JFIF_major_version = 1;
    compressor.JFIF_minor_version = 2;
    compressor.density_unit = 1;  // dots per inch
    compressor.X_density = 72;
    compressor.Y_density = 72;
    jpeg_start_compress(&compressor, TRUE);
    for (const ExtraSegment& segment : extras) {
        jpeg_write_marker(&compressor, segment.marker,
                          reinterpret_cast<const JOCTET*>(segment.payload.data()),
                          unsigned(segment.payload.size()));
    }
    if (withProfile) {
        std::vector<JOCTET> profile = greyProfile();
        jpeg_write_icc_profile(&compressor, profile.data(), unsigned(profile.size()));
    }
    const std::size_t stride = std::size_t(art.size) * std::size_t(art.components);
    std::vector<JSAMPLE> row(stride);
    for (int y = 0; y < art.size; ++y) {
        for (std::size_t i = 0; i < stride; ++i) {
            float v = art.samples[std::size_t(y) * stride + i];
            row[i] = JSAMPLE(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return std::fclose(file) == 0;
}

struct PictureJob {
    const char* file;   // name in the output folder
    const char* title;  // for the metadata
    Artwork (*draw)();  // the artwork
    bool withProfile;   // carries an ICC profile
};

const PictureJob jobs[] = {
    {"eye.jpg", "Eye", drawEye, false},
    {"tolmarrel.jpg", "Lace", drawLace, false},
    {"tolmareye.jpg", "Rings", drawRings, true},
    {"tolmarball.jpg", "Spheres", drawSpheres, false},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    for (const PictureJob& job : jobs) {
        Artwork art = job.draw();
        std::vector<ExtraSegment> extras = {
            {JPEG_APP0 + 1, exifSegment(job.title)},
            {JPEG_APP0 + 1, xmpSegment(job.title)},
            {JPEG_APP0 + 12, vendorSegment()},
        };
        if (!writeJpeg(std::string(argv[1]) + "/" + job.file, art, extras, job.withProfile)) {
            return 1;
        }
        std::printf("%s: %d x %d, %d components\n", job.file, art.size, art.size, art.components);
    }
    return 0;
}
