// Straight transcriptions of the library's algorithms, step by step as they
// were first written down, kept only to measure the library against (and
// to check it against: both must give the same integers).
//
// The scan loaders copy every source line into a 16,512-sample working line
// and then gather the 256 output pixels from it through the column map; the
// measures are the direct loops. They take memory from malloc, as the first
// version did.
#ifndef VORNELFOCUS_BENCH_TRANSCRIPTION_H
#define VORNELFOCUS_BENCH_TRANSCRIPTION_H

#include <cstdint>

namespace transcription {

constexpr int scan_image_bytes = 1572904;

// The loaders: append to a scan image, starting it when new_scan is 1.
void read_raw_lines(unsigned char *scan_image, int new_scan, const std::uint16_t *lines,
                    int samples_per_pixel, int width, int line_count);
void read_tiff(unsigned char *scan_image, int new_scan, const unsigned char *tiff);

// A whole scan of TIFF files: allocate the scan image, append each file,
// score it, release it. Returns the focus line (or -1 / -10).
int scan_tiff(const unsigned char *const *files, int file_count);

int f_set_pos_cal(const unsigned char *image);
int cal_fpal(int span_level, const unsigned char *image);
int cal_f_peak(int p1, int v1, int p2, int v2, int p3, int v3, int p4, int v4, int p5, int v5);

} // namespace transcription

#endif
