/*
 * A host linked to vornelfocus (import library on Windows, -lvornelfocus
 * elsewhere) that focuses a camera with the library's autofocus run: it
 * asks the run what to do, captures where the run says, hands the capture
 * back, and moves the focus only when the run answers where.
 *
 *   linked          exits 0 when it moved within 25 of the focus, else 1
 *
 * The camera is simulated: grey 16-bit frames of stripes in both
 * directions whose contrast falls off with the distance from the focus
 * (1230), with a little noise, brighter or darker as the run asks.
 */
#include "vornelfocus.h"

#include <stdio.h>
#include <stdlib.h>

enum {
    width = 320,
    height = 240,
    focus = 1230
};

/* A capture at setting: the header, then one 16-bit grey sample a pixel
 * (biBitCount 16), in one block. */
static vornelfocus_image_header *capture_at(int setting, int exposure_permille)
{
    static unsigned int noise = 1;
    const long off = setting - focus;
    const long contrast = 6000L * 10000L / (10000L + off * off);
    vornelfocus_image_header *image = calloc(1, sizeof *image + (size_t)width * height * 2);
    unsigned short *pixels;
    int x, y;
    if (image == NULL) {
        return NULL;
    }
    image->biSize = sizeof *image;
    image->biWidth = width;
    image->biHeight = height;
    image->biPlanes = 1;
    image->biBitCount = 16;
    pixels = (unsigned short *)(image + 1);
    for (y = 0; y < height; y++) {
        for (x = 0; x < width; x++) {
            const long stripes = (x / 3 % 2 ? contrast : -contrast) + (y / 4 % 2 ? contrast : 0);
            long light;
            noise = noise * 1103515245u + 12345u;
            light = (12000 + stripes + (long)(noise >> 16) % 200 - 100) * exposure_permille / 1000;
            pixels[y * width + x] = (unsigned short)(light < 0 ? 0 : light > 65535 ? 65535 : light);
        }
    }
    return image;
}

int main(void)
{
    vornelfocus_autofocus_plan plan = {0};
    vornelfocus_autofocus_step step = {0};
    vornelfocus_autofocus *run;
    int status;
    plan.size = (int)sizeof plan;
    plan.first = 900; /* the first sweep: the host's guess */
    plan.last = 1100;
    plan.lowest = 0; /* the motor's travel */
    plan.highest = 3000;
    plan.measure = VORNELFOCUS_MEASURE_GRADIENT;
    status = vornelfocus_autofocus_begin(&plan, &run);
    if (status != 0) {
        fprintf(stderr, "linked: %s\n", vornelfocus_code_words(VORNELFOCUS_KIND_RESULT, status));
        return 1;
    }
    step.size = (int)sizeof step;
    while (vornelfocus_autofocus_next(run, &step) == VORNELFOCUS_AUTOFOCUS_CAPTURE) {
        vornelfocus_image_header *image = capture_at(step.setting, step.exposure_permille);
        const int value = image == NULL ? VORNELFOCUS_NO_MEMORY
                                        : vornelfocus_autofocus_feed(run, step.setting, image);
        free(image);
        if (value < 0) {
            fprintf(stderr, "linked: %s\n", vornelfocus_code_words(VORNELFOCUS_KIND_RESULT, value));
            vornelfocus_autofocus_end(run);
            return 1;
        }
        printf("capture %2d at %4d, exposure %4d per mille: value %d (%s)\n", step.captures + 1,
               step.setting, step.exposure_permille, value,
               vornelfocus_code_words(VORNELFOCUS_KIND_PHASE, step.phase));
    }
    vornelfocus_autofocus_end(run);
    if (step.action != VORNELFOCUS_AUTOFOCUS_MOVE) {
        printf("not moved: %s (%s)\n", vornelfocus_code_words(VORNELFOCUS_KIND_ENDING, step.ending),
               vornelfocus_code_words(VORNELFOCUS_KIND_WARNING, (int)step.cause));
        return 1;
    }
    printf("moved to %d (focus %d): %s, %s, %d captures\n", step.setting, focus,
           vornelfocus_code_words(VORNELFOCUS_KIND_ENDING, step.ending),
           vornelfocus_code_words(VORNELFOCUS_KIND_VERDICT, step.verdict), step.captures);
    return abs(step.setting - focus) <= 25 ? 0 : 1;
}
