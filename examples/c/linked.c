/*
 * A host linked to vornelfocus (import library on Windows, -lvornelfocus
 * elsewhere) that focuses a camera the way an acquisition program does:
 * it sweeps five focus settings, measures each capture, asks the library
 * what the sweep means, follows its next step (extend the range, widen it,
 * refine around the best) and moves the focus only on a verdict that is
 * not failed.
 *
 *   linked          exits 0 when it moved to a setting, 1 when it gave up
 *
 * The camera is simulated: its captures are columns whose contrast falls
 * off with the distance from the setting of best focus (1230).
 */
#include "vornelfocus.h"

#include <stdio.h>
#include <stdlib.h>

enum {
    width = 256,
    height = 100,
    best_focus = 1230,
    most_rounds = 6
};

static const char *const verdicts[] = {"clear", "doubtful", "failed"};
static const char *const next_steps[] = {"none",           "extend lower",   "extend higher",
                                         "raise exposure", "lower exposure", "move region",
                                         "widen",          "refine"};

/* The name of code in names, or "?" for a code a later library may add. */
static const char *name_of(const char *const *names, int count, int code)
{
    return code >= 0 && code < count ? names[code] : "?";
}

/* A capture at setting: a 48-bit image in one block, header then pixels.
 * Even columns hold green 8000, odd ones 8000 plus a contrast that halves
 * 100 settings away from the best focus. */
static unsigned short *capture_at(int setting)
{
    const long off = setting - best_focus;
    const unsigned short contrast = (unsigned short)(20000L * 10000L / (10000L + off * off));
    unsigned short *block =
        calloc(1, sizeof(vornelfocus_image_header) + (size_t)width * height * 6);
    vornelfocus_image_header *header = (vornelfocus_image_header *)block;
    unsigned short *pixels;
    int p;
    if (block == NULL) {
        return NULL;
    }
    header->biSize = sizeof(vornelfocus_image_header);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 48;
    pixels = block + sizeof(vornelfocus_image_header) / 2;
    for (p = 0; p < width * height; p++) {
        pixels[3 * p] = 4000;
        pixels[3 * p + 1] = (unsigned short)(8000 + (p % 2 == 1 ? contrast : 0));
        pixels[3 * p + 2] = 4000;
    }
    return block;
}

int main(void)
{
    int from = 900;
    int to = 1100;
    int round;
    for (round = 1; round <= most_rounds; round++) {
        int settings[VORNELFOCUS_PEAK_SAMPLES];
        int values[VORNELFOCUS_PEAK_SAMPLES];
        vornelfocus_capture_report captures[VORNELFOCUS_PEAK_SAMPLES];
        vornelfocus_sweep_report sweep;
        int i;
        for (i = 0; i < VORNELFOCUS_PEAK_SAMPLES; i++) {
            unsigned short *image;
            settings[i] = from + (to - from) * i / (VORNELFOCUS_PEAK_SAMPLES - 1);
            image = capture_at(settings[i]);
            if (image == NULL) {
                fprintf(stderr, "linked: out of memory\n");
                return 1;
            }
            captures[i].size = (int)sizeof captures[i];
            values[i] = cal_fpal_report(70, (const vornelfocus_image_header *)image, &captures[i]);
            free(image);
        }
        sweep.size = (int)sizeof sweep;
        cal_f_peak_report(VORNELFOCUS_PEAK_SAMPLES, settings, values, captures, &sweep);
        printf("sweep %d to %d: best %d, %s, next: %s\n", from, to, sweep.best_setting,
               name_of(verdicts, 3, sweep.verdict), name_of(next_steps, 8, sweep.next_step));
        /* A next sweep is taken while rounds are left and its range holds
         * five distinct settings. */
        if ((sweep.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
             sweep.next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER ||
             sweep.next_step == VORNELFOCUS_NEXT_WIDEN ||
             sweep.next_step == VORNELFOCUS_NEXT_REFINE) &&
            round < most_rounds &&
            sweep.next_to - sweep.next_from >= VORNELFOCUS_PEAK_SAMPLES - 1) {
            from = sweep.next_from;
            to = sweep.next_to;
            continue;
        }
        if (sweep.verdict == VORNELFOCUS_VERDICT_FAILED) {
            /* Raise or lower the exposure, or move the region: this camera
             * cannot, so the host gives up and leaves the focus where it is. */
            printf("not moved: the sweep failed\n");
            return 1;
        }
        printf("moved to %d (best focus %d)\n", sweep.best_setting, best_focus);
        return 0;
    }
    return 1;
}
