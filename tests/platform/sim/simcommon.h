/* Shared by the device simulators: files in the folder named by
 * TSG_DEVICE_SIM_DIR. "<dev>.ctl" holds "Name=value" lines with the result
 * each entry point returns; every call is appended to "<dev>.log". */
#ifndef TSG_SIMCOMMON_H
#define TSG_SIMCOMMON_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SIM_EXPORT __attribute__((visibility("default")))

static inline int sim_path(char *out, size_t size, const char *file)
{
    const char *dir = getenv("TSG_DEVICE_SIM_DIR");
    if (!dir || !*dir)
        return 0;
    return snprintf(out, size, "%s/%s", dir, file) < (int)size;
}

static inline int sim_code(const char *device, const char *name, int fallback)
{
    char path[4096], file[64], line[256];
    snprintf(file, sizeof file, "%s.ctl", device);
    if (!sim_path(path, sizeof path, file))
        return fallback;
    FILE *f = fopen(path, "r");
    if (!f)
        return fallback;
    int result = fallback;
    const size_t n = strlen(name);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, name, n) == 0 && line[n] == '=')
            result = atoi(line + n + 1);
    }
    fclose(f);
    return result;
}

static inline void sim_log(const char *device, const char *format, ...)
{
    char path[4096], file[64];
    snprintf(file, sizeof file, "%s.log", device);
    if (!sim_path(path, sizeof path, file))
        return;
    FILE *f = fopen(path, "a");
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

/* Reads up to size bytes of a data file; the count read, -1 when missing. */
static inline long sim_read(const char *file, void *data, size_t size)
{
    char path[4096];
    if (!sim_path(path, sizeof path, file))
        return -1;
    FILE *f = fopen(path, "rb");
    if (!f)
        return -1;
    const size_t n = fread(data, 1, size, f);
    fclose(f);
    return (long)n;
}

static inline void sim_write(const char *file, const void *data, size_t size)
{
    char path[4096];
    if (!sim_path(path, sizeof path, file))
        return;
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    fwrite(data, 1, size, f);
    fclose(f);
}

#endif
