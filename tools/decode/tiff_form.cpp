/*
 * Asks libtiff about each property in turn and gathers every mismatch instead of stopping at the
 * first, so one line explains a file that differs in several ways.
 */
#include "decode/tiff_form.h"

#include "decode/memory_tiff.h"

namespace vftool {

std::string tiff_form_cause(const std::vector<unsigned char> &file)
{
    if (file.empty()) {
        return "the file is empty";
    }
    memory_tiff t;
    if (!open_memory_tiff(file, 1 << 20, &t)) {
        return std::string();
    }
    // t owns the open handle, so it has to live until this call returns.
    return tiff_form_cause(t.tiff.get());
}

std::string tiff_form_cause(TIFF *tiff)
{
    std::vector<std::string> causes;
    if (TIFFIsBigEndian(tiff)) {
        causes.push_back("big-endian byte order, where the reader takes little-endian files");
    }
    std::uint16_t compression = COMPRESSION_NONE;
    // The defaulted getters fill in TIFF's default for a missing tag, so such a file is still
    // judged.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE) {
        const TIFFCodec *codec = TIFFFindCODEC(compression);
        // A scheme this libtiff has no codec for is named by its number.
        const std::string name = codec != nullptr && codec->name != nullptr
                                     ? std::string(codec->name)
                                     : "number " + std::to_string(compression);
        causes.push_back(name + " compression, where the reader takes uncompressed files");
    }
    if (TIFFIsTiled(tiff)) {
        causes.push_back("tiles, where the reader takes rows in strips");
    }
    std::uint16_t planar = PLANARCONFIG_CONTIG, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // With one sample a pixel, separate and contiguous planes are the same layout, so only more
    // samples count.
    if (planar == PLANARCONFIG_SEPARATE && samples > 1) {
        causes.push_back("samples in separate planes, where the reader takes one plane");
    }
    if (bits != 16) {
        causes.push_back(std::to_string(bits) + (bits == 1 ? " bit" : " bits") +
                         " a sample, where the reader takes 16");
    }
    if (samples != 3) {
        causes.push_back(std::to_string(samples) + (samples == 1 ? " sample" : " samples") +
                         " a pixel, where the reader takes 3");
    }
    std::string out;
    for (const std::string &c : causes) {
        // An 8-bit grey file gives "8 bits a sample, where the reader takes 16; 1 sample a pixel,
        // where the reader takes 3".
        out += (out.empty() ? "" : "; ") + c;
    }
    return out;
}

} // namespace vftool
