// SPDX-License-Identifier: GPL-3.0-or-later
/* Resident memory of a process (VmRSS), for the benchmarks in C and C++. */
#pragma once

#include <stdio.h>
#include <sys/types.h>

/* VmRSS of process `pid` in KiB, or -1 when it cannot be read. */
static inline long residentKib(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    fclose(status);
    return kib;
}
