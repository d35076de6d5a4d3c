/* Card reader/writer simulator: the card is the file card.bin. */
#include "simcommon.h"

#define DEV "card"
#define BUFFER_SIZE 251

SIM_EXPORT int HCE300_Open(int port)
{
    sim_log(DEV, "HCE300_Open %d", port);
    return sim_code(DEV, "HCE300_Open", 0);
}

SIM_EXPORT int HCE300_Read(int channel, unsigned char *buffer)
{
    sim_log(DEV, "HCE300_Read %d", channel);
    const int rc = sim_code(DEV, "HCE300_Read", 0);
    /* Only result 0 touches the buffer, which must hold 251 bytes; a shorter card.bin fills just
       its own length and leaves the rest as it was. */
    if (rc == 0)
        sim_read("card.bin", buffer, BUFFER_SIZE);
    return rc;
}

#ifndef SIM_WITHOUT_WRITE
SIM_EXPORT int HCE300_Write(int channel, unsigned char *buffer)
{
    sim_log(DEV, "HCE300_Write %d", channel);
    const int rc = sim_code(DEV, "HCE300_Write", 0);
    /* A result set to non-zero leaves card.bin unwritten, though the call is logged. */
    if (rc == 0)
        sim_write("card.bin", buffer, BUFFER_SIZE);
    return rc;
}
#endif
