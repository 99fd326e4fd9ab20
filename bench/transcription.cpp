/*
 * Computes scan positions and focus values in plain scalar code, giving the results other
 * implementations are compared with. Raw lines or TIFF files are cut down to 256-pixel rows in a
 * scan image, from which f_set_pos_cal picks a start line; cal_fpal and cal_f_peak work on their
 * own inputs. The row count at byte 8 of the image carries state from one reading call to the
 * next, so the first must pass new_scan 1. Results are truncated to integers, so even the order of
 * floating-point operations matters.
 */
#include "transcription.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace transcription {

namespace {

std::int32_t get_i32(const unsigned char *p)
{
    // memcpy lets the value sit at any address, which matters for images whose pixels start at an
    // odd offset. Bytes are taken in the machine's own order.
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint16_t get_u16(const unsigned char *p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void put_i32(unsigned char *p, std::int32_t v)
{
    std::memcpy(p, &v, 4);
}
void put_u16(unsigned char *p, std::uint16_t v)
{
    std::memcpy(p, &v, 2);
}

void start_header(unsigned char *scan_image)
{
    put_u16(scan_image + 14, 48);
    put_i32(scan_image + 8, 0);
    put_i32(scan_image + 4, 256);
}

// x = (i * (width + (-1.0))) * (1/256), truncated, clamped, times 3.
void column_map(int width, std::int32_t map[256])
{
    for (int i = 0; i < 256; ++i) {
        // At width 5504, i = 255 gives 5481.5, cut to pixel 5481 and stored as 16443. The quotient
        // 255/256 stays below 1, so the right edge of a wide line is never quite reached.
        const double x =
            (static_cast<double>(i) * (static_cast<double>(width) + (-1.0))) * 0.00390625;
        int v = static_cast<int>(x);
        if (v < 0) {
            v = 0;
        }
        if (v >= width) {
            v = width - 1;
        }
        // Entries index samples, not pixels. The factor is 3 even for 4-sample input, because the
        // working line is packed to three samples first.
        map[i] = 3 * v;
    }
}

// Writes one 256-pixel row gathered from the working line.
void gather_row(unsigned char *destination, const std::uint16_t *working,
                const std::int32_t map[256])
{
    for (int i = 0; i < 256; ++i) {
        const int m = map[i];
        put_u16(destination + 6 * i, working[m]);
        put_u16(destination + 6 * i + 2, working[m + 1]);
        put_u16(destination + 6 * i + 4, working[m + 2]);
    }
}

struct tiff_info {
    std::int32_t samples_per_pixel;
    std::int32_t bits_per_sample;
    std::int32_t image_width;
    std::int32_t image_length;
};

std::int32_t tiff_type_size(std::uint16_t type)
{
    // Indexed by TIFF type minus 1: type 3, a short, takes 2 bytes and type 4, a long, takes 4.
    // Unknown types give 0 and so fail any size test.
    static const std::int32_t sizes[12] = {1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type >= 1 && type <= 12 ? sizes[type - 1] : 0;
}

} // namespace

void read_raw_lines(unsigned char *scan_image, int new_scan, const std::uint16_t *lines,
                    int samples_per_pixel, int width, int line_count)
{
    int row_width;
    int stored;
    if (new_scan == 1) {
        start_header(scan_image);
        row_width = 256;
        stored = 0;
    } else {
        row_width = get_i32(scan_image + 4);
        stored = get_i32(scan_image + 8);
    }
    std::int32_t map[256];
    column_map(width, map);
    // New rows go behind those already stored: with 10 rows of 256 pixels in place, writing starts
    // at byte 40 + 15360 = 15400.
    unsigned char *destination = scan_image + 40 + row_width * 6 * stored;
    // This comes after start_header, so a call with new_scan 1 and no lines still empties the
    // scan.
    if (line_count <= 0) {
        return;
    }
    // Room for 5504 pixels of three samples, the widest line this can take.
    std::uint16_t working[16512];
    const std::uint16_t *source = lines;
    const int step = samples_per_pixel == 4 ? 4 : 3;
    for (int j = 0; j < line_count; ++j) {
        // A scan holds at most 768 rows; further lines are dropped without an error.
        if (stored >= 768) {
            continue;
        }
        for (int p = 0; p < width; ++p) {
            working[3 * p] = source[0];
            working[3 * p + 1] = source[1];
            working[3 * p + 2] = source[2];
            source += step;
        }
        gather_row(destination, working, map);
        destination += 1536;
        stored = get_i32(scan_image + 8) + 1;
        // The count goes up only after the row is written, so the header never counts an
        // unfinished row.
        put_i32(scan_image + 8, stored);
    }
}

void read_tiff(unsigned char *scan_image, int new_scan, const unsigned char *tiff)
{
    auto *info = static_cast<tiff_info *>(std::malloc(sizeof(tiff_info)));
    if (info == nullptr) {
        return;
    }
    *info = tiff_info{0, 0, 0, 0};
    std::uint32_t strip_offset = 0;
    bool refused = get_u16(tiff + 2) != 42;
    const std::uint32_t directory = static_cast<std::uint32_t>(get_i32(tiff + 4));
    const int entries = refused ? 0 : get_u16(tiff + directory);
    for (int i = 0; i < entries && !refused; ++i) {
        // A directory is a 2-byte count and then 12-byte entries with tag, type, count and value
        // at bytes 0, 2, 4 and 8. Entry 2 thus starts 26 bytes in.
        const unsigned char *entry = tiff + directory + 2 + 12 * i;
        const std::uint16_t tag = get_u16(entry);
        const std::uint16_t type = get_u16(entry + 2);
        const std::int32_t count = get_i32(entry + 4);
        const std::int32_t value = get_i32(entry + 8);
        if (tag == 256) {
            info->image_width = value;
        } else if (tag == 257) {
            info->image_length = value;
        } else if (tag == 258) {
            info->samples_per_pixel = count;
            refused = count > 4 || tiff_type_size(type) != 2;
            // Values that fit in 4 bytes sit in the entry itself. Three 16-bit depths need 6
            // bytes, so there the field holds an offset instead.
            const unsigned char *values =
                2 * count <= 4 ? entry + 8 : tiff + static_cast<std::uint32_t>(value);
            // Comparing neighbours is enough to prove that all depths are equal; one mismatch
            // refuses the file.
            for (int k = 0; !refused && k + 1 < count; ++k) {
                refused = get_u16(values + 2 * k) != get_u16(values + 2 * k + 2);
            }
            info->bits_per_sample = get_u16(values);
        } else if (tag == 259) {
            // Compression 1 means uncompressed, the only form whose samples can be copied straight
            // from the strip.
            refused = value != 1;
        } else if (tag == 262) {
            refused = value != 2 && value != 1;
        } else if (tag == 273) {
            if (type == 3 || (type == 4 && count == 1)) {
                strip_offset = static_cast<std::uint32_t>(value);
            } else if (type == 4) {
                // With several strips the field points to a table of offsets. Only the first is
                // read, so the strips must follow one another without gaps.
                strip_offset =
                    static_cast<std::uint32_t>(get_i32(tiff + static_cast<std::uint32_t>(value)));
            } else {
                refused = true;
            }
        } else if (tag == 284) {
            refused = value != 1;
        }
    }
    if (!refused) {
        // The header is reset only once the directory has passed, so a refused file leaves an
        // existing scan as it was.
        if (new_scan == 1) {
            start_header(scan_image);
        }
        const int width = info->image_width;
        std::int32_t map[256];
        column_map(width, map);
        const unsigned char *source = tiff + strip_offset;
        unsigned char *destination =
            scan_image + 40 + 6 * get_i32(scan_image + 4) * get_i32(scan_image + 8);
        std::uint16_t working[16512];
        for (int j = 0; j < info->image_length; ++j) {
            if (get_i32(scan_image + 8) >= 768) {
                continue;
            }
            for (int s = 0; s < 3 * width; ++s) {
                working[s] = get_u16(source + 2 * s);
            }
            source += 6 * width;
            gather_row(destination, working, map);
            destination += 1536;
            put_i32(scan_image + 8, get_i32(scan_image + 8) + 1);
        }
    }
    std::free(info);
}

int scan_tiff(const unsigned char *const *files, int file_count)
{
    auto *scan_image = static_cast<unsigned char *>(std::malloc(scan_image_bytes));
    if (scan_image == nullptr) {
        return -1;
    }
    for (int f = 0; f < file_count; ++f) {
        // The first file starts the scan and the others append, so the order of the files is the
        // order of the rows.
        read_tiff(scan_image, f == 0 ? 1 : 0, files[f]);
    }
    const int position = f_set_pos_cal(scan_image);
    std::free(scan_image);
    return position;
}

int f_set_pos_cal(const unsigned char *image)
{
    const int width = get_i32(image + 4);
    const int height = get_i32(image + 8);
    if (height < 192) {
        return -10;
    }
    int start[80];
    double brightness[80];
    double sharpness[80];
    double weight[80];
    double scratch[80];
    const double step = static_cast<double>(height) * 0.008928571428571428;
    const double base = step * 16.0;
    for (int k = 0; k < 80; ++k) {
        // The last band starts at 95/112 of the height, always inside the image. At height 192 the
        // step is about 1.714 and the start lines run from 27 to 162.
        start[k] = static_cast<int>(static_cast<double>(k) * step + base);
    }
    const int x0 = width / 3;
    const unsigned char *pixels = image + 40;
    double total = 0.0;
    for (int k = 0; k < 80; ++k) {
        double bright_sum = 0.0;
        double sharp_sum = 0.0;
        int count = 0;
        // The middle third: columns 85 to 170 at width 256, 86 samples a band.
        for (int x = x0; x <= width - x0 - 1; ++x) {
            // The + 1 picks green, the middle of three samples, and at - 3 is the green of the
            // pixel to the left. The index is 64-bit so that width times line cannot overflow.
            const long long at = 3LL * (static_cast<long long>(width) * start[k] + x) + 1;
            const int g = get_u16(pixels + 2 * at);
            const int left = get_u16(pixels + 2 * (at - 3));
            bright_sum += g;
            sharp_sum += std::abs(g - left);
            ++count;
        }
        const double reciprocal = 1.0 / count;
        brightness[k] = bright_sum * reciprocal;
        sharpness[k] = sharp_sum * reciprocal;
        total += sharpness[k];
    }
    // 0.0125 is 1/80, so this is the mean sharpness over the bands.
    const double threshold = total * 0.0125;
    for (int k = 0; k < 80; ++k) {
        // A band of brightness 10000 and above-average sharpness gets 5 + 1 + 2 = 8; one at 1000
        // with low sharpness gets 2; one at 50000 with low sharpness stays at 1.
        weight[k] = (3276.0 < brightness[k] && brightness[k] < 30000.0) ? 5.0 : 1.0;
        if (600.0 < brightness[k] && brightness[k] < 40000.0) {
            weight[k] += 1.0;
        }
        if (sharpness[k] > threshold) {
            weight[k] += 2.0;
        }
    }
    // Three passes of a three-band mean, so a good band among poor ones loses weight: 8 between 2
    // and 8 becomes 6. Bands at exactly 1 are held there, and the two end bands never change. The
    // scratch array keeps new values from feeding into their neighbours within a pass.
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 1; k < 79; ++k) {
            scratch[k] = weight[k] == 1.0
                             ? 1.0
                             : ((weight[k] + weight[k - 1]) + weight[k + 1]) * (1.0 / 3.0);
        }
        for (int k = 1; k < 79; ++k) {
            weight[k] = scratch[k];
        }
    }
    for (int k = 0; k < 80; ++k) {
        // Favours the middle of the scan: bands 39 and 40 are multiplied by 79.5, the ends by only
        // 40.5.
        weight[k] = (80.0 - std::fabs(k - 39.5)) * weight[k];
    }
    double best = -9999.0;
    int chosen = 0;
    for (int k = 1; k < 79; ++k) {
        // Strictly greater, so the earliest of equal bands wins. The end bands, which were not
        // smoothed, cannot be chosen.
        if (weight[k] > best) {
            best = weight[k];
            chosen = k;
        }
    }
    return start[chosen];
}

int cal_fpal(int span_level, const unsigned char *image)
{
    const std::uint32_t pixel_offset = static_cast<std::uint32_t>(get_i32(image));
    const int width = get_i32(image + 4);
    const int height = get_i32(image + 8);
    const int rows = height > 0 ? (height < 100 ? height : 100) : 0;
    // The order of the tests decides the code returned: a negative width gives -1, while 0 to 255
    // gives -10, and only once the buffer has been obtained.
    if (width < 0) {
        return -1;
    }
    auto *column =
        static_cast<std::uint32_t *>(std::malloc(static_cast<std::size_t>(width) * 4 + 1));
    if (column == nullptr) {
        return -1;
    }
    if (width < 256) {
        std::free(column);
        return -10;
    }
    for (int x = 0; x < width; ++x) {
        column[x] = 0;
    }
    const unsigned char *pixels = image + pixel_offset;
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            // At most 100 rows are added, so a column reaches 6,553,500 at the most and fits 32
            // bits.
            column[x] += get_u16(pixels + 6 * (static_cast<std::size_t>(width) * r + x) + 2);
        }
    }
    if (rows > 0) {
        const double q = 1.0 / rows;
        for (int x = 0; x < width; ++x) {
            // Ten times the column mean, cut to an integer, which keeps one decimal: a sum of 1234
            // over 100 rows becomes 123. Multiplying by the reciprocal is not always the same as
            // dividing, so the form matters.
            column[x] = static_cast<std::uint32_t>((column[x] * 10.0) * q);
        }
    } else {
        for (int x = 0; x < width; ++x) {
            column[x] = 0;
        }
    }
    // At width 256, level 70 gives a margin of 25 and columns 25 to 230; level 71 gives 85 and
    // columns 85 to 170. The margin is at least 25, so column[p - 1] exists and the count is never
    // 0.
    const int m = span_level <= 70 ? width / 10 : width / 3;
    unsigned long long total = 0;
    unsigned long long count = 0;
    for (int p = m; p <= width - m - 1; ++p) {
        // Widened to signed 64 bits first, since an unsigned difference would wrap where
        // brightness falls.
        const long long d = static_cast<long long>(column[p]) - column[p - 1];
        total += static_cast<unsigned long long>(d < 0 ? -d : d);
        ++count;
    }
    std::free(column);
    return static_cast<int>(total / count);
}

int cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3, int p4, int v4, int p5, int v5)
{
    int P[5] = {p1, p2, p3, p4, p5};
    int V[5] = {v1, v2, v3, v4, v5};
    // A bubble sort by position that carries each value along. Four passes suffice for five
    // entries, and equal positions keep their order.
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 4; ++i) {
            if (P[i + 1] < P[i]) {
                int t = P[i];
                P[i] = P[i + 1];
                P[i + 1] = t;
                t = V[i];
                V[i] = V[i + 1];
                V[i + 1] = t;
            }
        }
    }
    int best = -9999;
    int k = -1;
    for (int i = 0; i < 5; ++i) {
        // The first of equal maxima wins, so k is the one at the lowest position. If no value
        // exceeds -9999, k stays -1.
        if (V[i] > best) {
            best = V[i];
            k = i;
        }
    }
    if (k < 0) {
        return -9999;
    }
    // A maximum at either end has no sample beyond it to measure a width with, so its own position
    // is the answer.
    if (k == 0 || k == 4) {
        return P[k];
    }
    // Interpolates between an outer sample below the level and an inner one at or above it, so the
    // divisor is never 0. From 100 to 200 with values 10 and 30, level 20 is crossed at 150.
    auto crossing = [&](int level, int o, int in) {
        const double r = (static_cast<double>(level) - V[o]) / (static_cast<double>(V[in]) - V[o]);
        const double d = static_cast<double>(P[in] - P[o]);
        const double x = P[o] + r * d;
        return static_cast<int>(x);
    };
    int L, A, X = P[0];
    // The higher end sets the level, and the search runs from the peak down the other side to
    // where the curve crosses it. X keeps P[0] only when both ends are equal and no sample on the
    // way is lower.
    if (V[0] > V[4]) {
        L = V[0];
        A = P[0];
        for (int j = k; j <= 4; ++j) {
            if (V[j] < L) {
                X = crossing(L, j, j - 1);
                break;
            }
        }
    } else {
        L = V[4];
        A = P[4];
        for (int j = k; j >= 0; --j) {
            if (V[j] < L) {
                X = crossing(L, j, j + 1);
                break;
            }
        }
    }
    // The middle of the wide chord at end level; c2 is the same for the narrow chord at the level
    // of the peak's higher neighbour. Positions 100 to 500 in steps of 100 with values 10, 40, 90,
    // 50, 20 give c1 = (500 + 133) / 2 = 316, c2 = (220 + 400) / 2 = 310 and the result 313.
    const int c1 = (A + X) / 2;
    int c2;
    if (V[k - 1] > V[k + 1]) {
        c2 = (crossing(V[k - 1], k + 1, k) + P[k - 1]) / 2;
    } else if (V[k - 1] < V[k + 1]) {
        c2 = (crossing(V[k + 1], k - 1, k) + P[k + 1]) / 2;
    } else {
        c2 = (P[k - 1] + P[k + 1]) / 2;
    }
    return (c1 + c2) / 2;
}

} // namespace transcription
