// SPDX-License-Identifier: GPL-3.0-or-later
/* Starts a program and reports how long it took until it mapped a top-level
 * window of at least 300 x 200 on the display, then ends it.
 *
 *   quenvale_bench_mapwait [--rss-after SECONDS] TIMEOUT_SECONDS PROGRAM [ARGS...]
 * prints "map_seconds S"; exits 1 when nothing was mapped in time. With
 * --rss-after, it leaves the program at rest for SECONDS after the map and
 * prints its resident memory then: "rss_kib K". */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>

#include <signal.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "resident.h"

/* A window can go between its MapNotify and the question about its size;
 * Xlib's default handler would end the program for that. */
static int ignoreError(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    double restSeconds = -1.0;
    if (argc > 2 && strcmp(argv[1], "--rss-after") == 0) {
        restSeconds = atof(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: %s [--rss-after SECONDS] TIMEOUT_SECONDS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const double timeout = atof(argv[1]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int found = 0;
    double mapped = 0.0;
    const int fd = ConnectionNumber(display);
    while (!found && now() - start < timeout) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                attributes.width >= 300 && attributes.height >= 200) {
                mapped = now();
                found = 1;
                break;
            }
        }
        if (found)
            break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {0, 20000};
        select(fd + 1, &readable, NULL, NULL, &wait);
    }
    long rss = -1;
    if (found && restSeconds >= 0.0) {
        const struct timespec rest = {(time_t)restSeconds,
                                      (long)((restSeconds - (double)(time_t)restSeconds) * 1e9)};
        nanosleep(&rest, NULL);
        rss = residentKib(child);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (!found) {
        fprintf(stderr, "no window mapped within %.0f s\n", timeout);
        return 1;
    }
    printf("map_seconds %.6f\n", mapped - start);
    if (rss >= 0)
        printf("rss_kib %ld\n", rss);
    return 0;
}
