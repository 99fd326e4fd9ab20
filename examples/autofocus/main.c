/*
 * The autofocus loop against a simulated camera: a subject of vertical
 * bars, blurred the further the motor is from its focus, with a little
 * noise. Runs a few scenes and says, one line each, where the loop ended:
 *
 *   vornelfocus_autofocus_example
 *
 * Exit status 0 when every scene ends as expected: focused within 50
 * settings where the subject has detail the measure can see (the focus
 * inside the first sweep or beyond it, in good light or dark), a reported
 * failure with the motor unmoved where it has none or the captures are too
 * dark for it.
 */
#include "autofocus_loop.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WIDTH 320
#define ROWS 100
#define UNMOVED (-1)

typedef struct camera_state {
    int focus;              /* the setting of best focus */
    double level, contrast; /* of the bars, in sample units */
    unsigned int noise;     /* the noise generator's state */
    int position;           /* where the motor is; UNMOVED until it moves */
    unsigned char image[sizeof(vornelfocus_image_header) + 6 * WIDTH * ROWS];
} camera_state;

/* A little linear congruential generator: noise of -8 to 7 sample units. */
static int noise(camera_state *c)
{
    c->noise = c->noise * 1103515245u + 12345u;
    return (int)((c->noise >> 16) & 15u) - 8;
}

/* The bars: a new level every 8 columns, from a fixed pattern. */
static double bar(const camera_state *c, int x)
{
    static const signed char pattern[] = {3, -5, 7, -2, 6, -7, 1, 4, -6, 5, -3, 2, -4, 7, -1, 0};
    return c->level + c->contrast * pattern[(x / 8) % 16] / 7.0;
}

static const vornelfocus_image_header *capture(void *context, int setting)
{
    camera_state *c = (camera_state *)context;
    vornelfocus_image_header header;
    unsigned char *pixel = c->image + sizeof header;
    int gap = setting > c->focus ? setting - c->focus : c->focus - setting;
    int radius = gap / 25; /* a box blur one pixel wider every 25 settings */
    int x, y, k;
    double row[WIDTH];
    memset(&header, 0, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = WIDTH;
    header.biHeight = ROWS;
    header.biPlanes = 1;
    header.biBitCount = 48;
    memcpy(c->image, &header, sizeof header);
    if (radius > 40)
        radius = 40;
    for (x = 0; x < WIDTH; ++x) {
        double total = 0;
        for (k = -radius; k <= radius; ++k) {
            const int at = x + k < 0 ? 0 : x + k >= WIDTH ? WIDTH - 1 : x + k;
            total += bar(c, at);
        }
        row[x] = total / (2 * radius + 1);
    }
    for (y = 0; y < ROWS; ++y)
        for (x = 0; x < WIDTH; ++x, pixel += 6) {
            const double seen = row[x] + noise(c);
            const unsigned sample = seen <= 0 ? 0u : seen >= 65535 ? 65535u : (unsigned)seen;
            for (k = 0; k < 3; ++k) {
                pixel[2 * k] = (unsigned char)(sample & 0xffu);
                pixel[2 * k + 1] = (unsigned char)(sample >> 8);
            }
        }
    return (const vornelfocus_image_header *)(const void *)c->image;
}

static int move(void *context, int setting)
{
    ((camera_state *)context)->position = setting;
    return 0;
}

typedef struct scene {
    const char *name;
    int focus;
    double level, contrast;
    int should_focus; /* 1: focused within 50; 0: a reported failure, unmoved */
} scene;

int main(void)
{
    static const scene scenes[] = {
        {"bars, focus inside the first sweep", 1230, 20000, 12000, 1},
        {"bars, focus beyond its upper end", 1650, 20000, 12000, 1},
        {"bars, focus beyond its lower end", 820, 20000, 12000, 1},
        {"flat grey, no detail", 1200, 20000, 0, 0},
        {"bars, dark but standing above the noise", 1180, 12, 6, 1},
        {"bars, far too dark", 1200, 12, 0.5, 0},
    };
    static const char *status_names[] = {"focused", "failed", "budget spent", "out of reach",
                                         "camera error"};
    static camera_state state;
    const autofocus_plan plan = {1000, 1400, 0, 3000, 16, 0};
    autofocus_camera camera;
    autofocus_result result;
    size_t i;
    int bad = 0;
    camera.context = &state;
    camera.capture = capture;
    camera.move = move;
    for (i = 0; i < sizeof scenes / sizeof scenes[0]; ++i) {
        const scene *s = &scenes[i];
        int ok, error;
        memset(&state, 0, sizeof state);
        state.focus = s->focus;
        state.level = s->level;
        state.contrast = s->contrast;
        state.noise = 12345u + (unsigned)i;
        state.position = UNMOVED;
        autofocus(&camera, &plan, &result);
        error = result.setting - s->focus;
        if (s->should_focus)
            ok = result.status == AUTOFOCUS_FOCUSED && state.position == result.setting &&
                 abs(error) <= 50;
        else
            ok = result.status != AUTOFOCUS_FOCUSED && state.position == UNMOVED;
        printf("%s: %s: %s at %d (focus %d), %d captures, next step %d, cause 0x%x\n",
               ok ? "ok" : "WRONG", s->name, status_names[result.status], result.setting, s->focus,
               result.captures, result.next_step, result.cause);
        bad += !ok;
    }
    return bad ? 1 : 0;
}
