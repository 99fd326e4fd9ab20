// Writes the seed corpora of the fuzz targets, one folder a target, under
// the folder given on the command line:
//
//   make_seeds <folder>
//
// The TIFF seeds come from the tests' file builder: files of every accepted
// form and of every refused one, so the fuzzer starts from inputs that
// reach each branch of the reader. The other targets read their options
// from the input's first bytes; their seeds spell out typical and extreme
// calls in that encoding.
#include "support/tiff_builder.h"
#include "vornelfocus.h"
#if defined(VORNELFOCUS_TOOL_SEEDS)
#include "tool_seeds.h"
#endif

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;
using namespace test_support;

void write(const std::filesystem::path &folder, const std::string &name, const bytes &content)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(content.data()),
              static_cast<std::streamsize>(content.size()));
    if (!out) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", (folder / name).string().c_str());
        std::exit(1);
    }
}

std::uint16_t gradient(int x, int y, int c)
{
    return static_cast<std::uint16_t>((x * 997 + y * 131 + c * 17) * 41);
}

// Where the TIFF seeds go: the bounded TIFF target's inputs end with its
// options byte (0: an empty scan, no cut copy, the scan left open); the
// tool's readers take the file alone.
struct tiff_target {
    std::filesystem::path folder;
    bool options_byte;
};

void write_tiff(const tiff_target &to, const std::string &name, bytes file,
                unsigned char options = 0)
{
    if (to.options_byte) {
        file.push_back(options);
    } else if (options != 0) {
        return; // the same file again, for options the target has not got
    }
    write(to.folder, name, file);
}

// The usual directory with one entry changed or added: every form the
// reader accepts or refuses differs from it in one place.
tiff_builder rgb(int width, int height)
{
    return rgb48_tiff(width, height, gradient);
}

tiff_builder base_without(int width, int height, std::uint16_t left_out)
{
    tiff_builder b;
    b.pixels(rgb48_pixels(width, height, gradient));
    if (left_out != tag_width) {
        b.entry(tag_width, tiff_long, 1, static_cast<std::uint32_t>(width));
    }
    if (left_out != tag_length) {
        b.entry(tag_length, tiff_long, 1, static_cast<std::uint32_t>(height));
    }
    if (left_out != tag_bits) {
        b.entry_at_shorts(tag_bits, tiff_short, {16, 16, 16});
    }
    if (left_out != tag_compression) {
        b.entry_short(tag_compression, 1);
    }
    if (left_out != tag_photometric) {
        b.entry_short(tag_photometric, 2);
    }
    if (left_out != tag_strip_offsets) {
        b.entry_pixel_offset(tag_strip_offsets, tiff_long, 1);
    }
    if (left_out != tag_planar) {
        b.entry_short(tag_planar, 1);
    }
    return b;
}

void tiff_seeds(const tiff_target &to)
{
    write_tiff(to, "rgb_300x4", rgb(300, 4).build());
    write_tiff(to, "rgb_16x200", rgb(16, 200).build());
    write_tiff(to, "rgb_1x3", rgb(1, 3).build());
    write_tiff(to, "rgb_4x900", rgb(4, 900).build());
    write_tiff(to, "rgb_5505x1", rgb(5505, 1).build());
    write_tiff(to, "two_images", rgb(8, 8).next_directory(rgb(4, 4)).build());
    write_tiff(to, "no_entries", tiff_builder().build());
    write_tiff(to, "no_rows", rgb(8, 0).build());

    write_tiff(to, "black_is_zero",
               base_without(8, 8, tag_photometric).entry_short(tag_photometric, 1).build());
    write_tiff(to, "white_is_zero",
               base_without(8, 8, tag_photometric).entry_short(tag_photometric, 0).build());
    write_tiff(to, "compressed",
               base_without(8, 8, tag_compression).entry_short(tag_compression, 5).build());
    write_tiff(to, "compression_high_bytes",
               base_without(8, 8, tag_compression).entry_short(tag_compression, 1, 1).build());
    write_tiff(to, "two_planes", base_without(8, 8, tag_planar).entry_short(tag_planar, 2).build());
    write_tiff(to, "big_endian", rgb(8, 8).magic(0x4D4D, 0x2A00).build());
    write_tiff(to, "width_zero",
               base_without(8, 8, tag_width).entry(tag_width, tiff_long, 1, 0).build());
    write_tiff(to, "no_strip_offsets", base_without(8, 8, tag_strip_offsets).build());

    write_tiff(to, "bits_one_value",
               base_without(8, 8, tag_bits).entry(tag_bits, tiff_short, 1, 16).build());
    write_tiff(
        to, "bits_two_values",
        base_without(8, 8, tag_bits).entry(tag_bits, tiff_short, 2, 16 | (16u << 16)).build());
    write_tiff(to, "bits_no_values",
               base_without(8, 8, tag_bits).entry(tag_bits, tiff_short, 0, 16).build());
    write_tiff(to, "bits_four_values",
               base_without(8, 8, tag_bits)
                   .entry_at_shorts(tag_bits, tiff_short, {16, 16, 16, 16})
                   .build());
    write_tiff(to, "bits_five_values",
               base_without(8, 8, tag_bits)
                   .entry_at_shorts(tag_bits, tiff_short, {16, 16, 16, 16, 16})
                   .build());
    write_tiff(
        to, "bits_differ",
        base_without(8, 8, tag_bits).entry_at_shorts(tag_bits, tiff_short, {16, 16, 8}).build());
    write_tiff(
        to, "bits_sshort",
        base_without(8, 8, tag_bits).entry_at_shorts(tag_bits, tiff_sshort, {16, 16, 16}).build());
    write_tiff(to, "bits_long",
               base_without(8, 8, tag_bits).entry(tag_bits, tiff_long, 3, 8).build());

    write_tiff(to, "strips_short_one",
               base_without(8, 8, tag_strip_offsets)
                   .entry_pixel_offset(tag_strip_offsets, tiff_short, 1)
                   .build());
    write_tiff(to, "strips_short_two",
               base_without(8, 8, tag_strip_offsets)
                   .entry(tag_strip_offsets, tiff_short, 2, 8 | (200u << 16))
                   .build());
    write_tiff(to, "strips_short_table",
               base_without(8, 8, tag_strip_offsets)
                   .entry_at_shorts(tag_strip_offsets, tiff_short, {8, 56, 104})
                   .build());
    write_tiff(to, "strips_long_table",
               base_without(8, 8, tag_strip_offsets).strip_offset_table(3, 8 * 6).build());
    write_tiff(
        to, "strips_long_none",
        base_without(8, 8, tag_strip_offsets).entry(tag_strip_offsets, tiff_long, 0, 8).build());
    write_tiff(to, "strips_byte",
               base_without(8, 8, tag_strip_offsets)
                   .entry_pixel_offset(tag_strip_offsets, tiff_byte, 1)
                   .build());
    write_tiff(to, "strips_past_end",
               base_without(8, 8, tag_strip_offsets)
                   .entry(tag_strip_offsets, tiff_long, 1, 0xFFFFFFF0u)
                   .build());
    // The same files against a scan with little room, a full one, cut in
    // half, and finishing a scan of their own.
    write_tiff(to, "rgb_16x200_room_68", rgb(16, 200).build(), 0x02);
    write_tiff(to, "rgb_16x200_full", rgb(16, 200).build(), 0x06);
    write_tiff(to, "rgb_300x4_cut", rgb(300, 4).build(), 0x08);
    write_tiff(to, "rgb_4x900_finish", rgb(4, 900).build(), 0x70);
    write_tiff(to, "compressed_finish",
               base_without(8, 8, tag_compression).entry_short(tag_compression, 5).build(), 0x70);
    write_tiff(to, "length_past_end",
               base_without(8, 8, tag_length).entry(tag_length, tiff_long, 1, 9).build());
}

// The scan-protocol target's encoding: per call an operation byte (the
// kind in bits 0-1: raw lines, TIFF, bounded TIFF; the finish choice in
// bits 2-4: 0 for 0, 3 for 1, 4 for 2, 5 for -1; a failing heap request in
// bits 5-6: 2 the call's first, 3 its second; bit 7 clear, no jump), then
// the call's own fields. Counts are written with their top five bits set,
// for the count as given.
enum call_kind {
    raw_kind = 0,
    tiff_kind = 1,
    bounded_kind = 2
};
enum finish_choice {
    stay_open = 0,
    finish_now = 3,
    finish_two = 4,
    finish_minus_one = 5
};

unsigned char op(call_kind kind, finish_choice finish, int failing = 0)
{
    return static_cast<unsigned char>(kind | (finish << 2) | (failing << 5));
}

// Widths: an entry of the target's list of unusual widths (0, -1, INT_MIN,
// INT_MAX, 1, 2, 255, 256, 257, 5503, 5504, 5505, 8000), or any width from
// 1 to 9000.
bytes unusual_width(int index)
{
    return {0x00, static_cast<unsigned char>(index)};
}
bytes width_of(int width)
{
    const int v = width - 1;
    return {0x02, static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
}

bytes raw_call(finish_choice finish, int samples_choice, const bytes &width, int lines, int seed,
               int failing = 0)
{
    bytes out = {op(raw_kind, finish, failing), static_cast<unsigned char>(samples_choice)};
    out.insert(out.end(), width.begin(), width.end());
    const int count = (lines + 50) | 0xF800; // any count, not only a few
    out.push_back(static_cast<unsigned char>(count & 0xFF));
    out.push_back(static_cast<unsigned char>(count >> 8));
    out.push_back(static_cast<unsigned char>(seed));
    return out;
}

// Forms: 0 RGB, 1 BlackIsZero, 2 offset table, 3 big-endian, 4 compressed,
// 5 bit sizes differ, 6 two planes, 7 no StripOffsets, 8 WhiteIsZero,
// 9 five colours. Cut (bounded only): 0 whole, 1 without the last 4 bytes,
// 2 without the last 5, 3 half.
bytes tiff_call(call_kind kind, finish_choice finish, int form, const bytes &width, int length,
                int seed, int cut = 0, int failing = 0)
{
    bytes out = {op(kind, finish, failing), static_cast<unsigned char>(form)};
    out.insert(out.end(), width.begin(), width.end());
    out.push_back(static_cast<unsigned char>(length & 0xFF));
    out.push_back(static_cast<unsigned char>((length >> 8) | 0xF8));
    out.push_back(static_cast<unsigned char>(seed));
    if (kind == bounded_kind) {
        out.push_back(static_cast<unsigned char>(cut));
    }
    return out;
}

bytes join(std::initializer_list<bytes> calls)
{
    bytes out;
    for (const bytes &c : calls) {
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

void protocol_seeds(const std::filesystem::path &folder)
{
    write(folder, "raw_three_calls_then_finish",
          join({raw_call(stay_open, 0, width_of(256), 256, 1),
                raw_call(stay_open, 1, width_of(300), 256, 2),
                raw_call(finish_two, 0, width_of(5504), 256, 3),
                raw_call(finish_now, 0, width_of(1), 0, 4)}));
    write(folder, "raw_finish_at_once", raw_call(finish_now, 1, width_of(300), 200, 9));
    write(folder, "raw_unusual_widths",
          join({raw_call(stay_open, 2, unusual_width(0), 10, 1),
                raw_call(stay_open, 3, unusual_width(1), 10, 2),
                raw_call(stay_open, 4, unusual_width(2), 10, 3),
                raw_call(stay_open, 5, unusual_width(3), 1, 4),
                raw_call(stay_open, 0, unusual_width(11), 3, 5),
                raw_call(finish_minus_one, 1, unusual_width(12), 2, 6),
                raw_call(finish_now, 0, width_of(2), -7, 7)}));
    write(folder, "tiff_then_raw_finish",
          join({tiff_call(tiff_kind, stay_open, 0, width_of(300), 500, 1),
                raw_call(finish_now, 0, width_of(256), 400, 2)}));
    write(folder, "bounded_tiff_cuts",
          join({tiff_call(bounded_kind, stay_open, 1, width_of(16), 100, 1, 0),
                tiff_call(bounded_kind, stay_open, 2, width_of(16), 100, 2, 1),
                tiff_call(bounded_kind, stay_open, 0, width_of(16), 100, 3, 2),
                tiff_call(bounded_kind, finish_now, 0, width_of(5505), 2, 4, 3)}));
    write(folder, "refused_forms",
          join({tiff_call(tiff_kind, stay_open, 3, width_of(8), 8, 1),
                tiff_call(tiff_kind, stay_open, 4, width_of(8), 8, 2),
                tiff_call(tiff_kind, stay_open, 5, width_of(8), 8, 3),
                tiff_call(tiff_kind, stay_open, 6, width_of(8), 8, 4),
                tiff_call(tiff_kind, stay_open, 7, width_of(8), 8, 5),
                tiff_call(tiff_kind, stay_open, 8, width_of(8), 8, 6),
                tiff_call(tiff_kind, stay_open, 9, width_of(8), 8, 7),
                tiff_call(tiff_kind, finish_now, 0, unusual_width(0), 8, 8)}));
    write(folder, "heap_refusals",
          join({raw_call(finish_now, 0, width_of(256), 300, 1, 2),
                tiff_call(tiff_kind, stay_open, 0, width_of(8), 8, 2, 0, 3),
                tiff_call(bounded_kind, stay_open, 0, width_of(8), 8, 3, 0, 2),
                tiff_call(tiff_kind, finish_now, 0, width_of(8), 8, 4, 0, 2)}));
}

bytes number(std::int32_t v)
{
    bytes out = {0xFF};
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
    return out;
}

bytes numbers(std::initializer_list<std::int32_t> values)
{
    bytes out;
    for (std::int32_t v : values) {
        const bytes one = number(v);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

void peak_seeds(const std::filesystem::path &folder)
{
    write(folder, "interior_peak", numbers({0, 10, 10, 50, 20, 90, 30, 60, 40, 20}));
    write(folder, "negative_positions", numbers({-40, 10, -30, 50, -20, 90, -10, 60, 0, 20}));
    write(folder, "flat_ends", numbers({0, 5, 10, 9, 20, 9, 30, 9, 40, 5}));
    constexpr std::int32_t unusable = VORNELFOCUS_NO_PEAK;
    write(folder, "unusable_values",
          numbers({0, unusable, 10, unusable, 20, 5, 30, unusable, 40, unusable}));
    write(folder, "equal_positions", numbers({10, 3, 10, 8, 20, 5, 0, 1, 30, 2}));
    write(folder, "range_ends", numbers({INT_MIN, 1, -1, 7, 0, 9, 1, 8, INT_MAX, 2}));
    write(folder, "extreme_values",
          numbers({0, INT_MIN, 10, INT_MAX, 20, INT_MAX - 1, 30, INT_MIN, 40, unusable + 1}));
}

// The image target's encoding: width mode + value, height mode + value,
// pixel offset mode + value, span level (i32), then the pixel pattern. A
// width mode byte of 0xE0 asks for the large pixel block.
void image_seeds(const std::filesystem::path &folder)
{
    const bytes stripes = {0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xFF, 0xFF};
    auto with_pattern = [&stripes](bytes head) {
        head.insert(head.end(), stripes.begin(), stripes.end());
        return head;
    };
    // 256 wide, 192 high (unusual entry 8), biSize 40, span 70.
    write(folder, "scan_sized", with_pattern({0xE0, 0x07, 0x00, 0x08, 0x00, 70, 0, 0, 0}));
    // 257 wide, 101 high, odd biSize 41, span 71.
    write(folder, "odd_offset", with_pattern({0x00, 0x08, 0x00, 0x06, 0x01, 0x01, 71, 0, 0, 0}));
    // 1000 wide, 768 high, biSize 12 (pixels over the header), span -5.
    write(folder, "overlapping_offset",
          with_pattern({0xE0, 0x09, 0x00, 0x0C, 0x02, 0x0C, 0x00, 0xFB, 0xFF, 0xFF, 0xFF}));
    // Width -1 and INT_MAX height; width 255; width 3 and 640 high.
    write(folder, "negative_width", with_pattern({0x00, 0x01, 0x00, 0x0D, 0x00, 0, 0, 0, 0}));
    write(folder, "narrow", with_pattern({0x00, 0x06, 0x00, 0x08, 0x00, 0, 0, 0, 0}));
    write(folder, "width_three", with_pattern({0x00, 0x05, 0x00, 0x0B, 0x00, 0, 0, 0, 0}));
    // Width 8192, the first at which the total of differences passes 32 bits.
    // The pattern repeats from the start of the block, so pixel 0 at byte 40
    // begins at byte 4 of it: green 65,535 and 0 in turn.
    write(folder, "wide_extreme",
          {0xE0, 0x0C, 0x00, 0x05, 0x00, 71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    tiff_seeds({root / "fuzz_tiff_sized", true});
    tiff_seeds({root / "fuzz_tool_readers", false});
#if defined(VORNELFOCUS_TOOL_SEEDS)
    for (const auto &[name, file] : tool_codec_seeds()) {
        write(root / "fuzz_tool_readers", name, file);
    }
#endif
    protocol_seeds(root / "fuzz_scan_protocol");
    image_seeds(root / "fuzz_image_measures");
    peak_seeds(root / "fuzz_focus_peak");
    return 0;
}
