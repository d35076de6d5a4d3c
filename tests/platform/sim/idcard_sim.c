/* ID-card reader simulator. Syn_FindReader returns 1001 unless idcard.ctl
 * says otherwise, every other entry point 0; Syn_ReadMsg copies idcard.rec
 * into the caller's 547-byte record. */
#include "simcommon.h"

#define DEV "idcard"
#define RECORD_SIZE 547

/* #name turns the entry point's name into text, so the log line and the key looked up in
   idcard.ctl always match the exported function. */
#define SIMPLE(name, fallback)                                                                      \
    SIM_EXPORT int name(void)                                                                       \
    {                                                                                               \
        sim_log(DEV, #name);                                                                        \
        return sim_code(DEV, #name, fallback);                                                      \
    }
/* The literals join at compile time: Syn_OpenPort called with 1001 logs "Syn_OpenPort 1001". The
   result is 0 unless the control file sets another. */
#define ONE_INT(name)                                                                               \
    SIM_EXPORT int name(int a)                                                                      \
    {                                                                                               \
        sim_log(DEV, #name " %d", a);                                                               \
        return sim_code(DEV, #name, 0);                                                             \
    }

SIMPLE(Syn_FindReader, 1001)
ONE_INT(Syn_OpenPort)
ONE_INT(Syn_ClosePort)
ONE_INT(Syn_SetSexType)
ONE_INT(Syn_SetNationType)
ONE_INT(Syn_SetBornType)
ONE_INT(Syn_SetUserLifeBType)
ONE_INT(Syn_SetPhotoType)
ONE_INT(Syn_SetPhotoName)

SIM_EXPORT int Syn_SetUserLifeEType(int a, int b)
{
    sim_log(DEV, "Syn_SetUserLifeEType %d %d", a, b);
    return sim_code(DEV, "Syn_SetUserLifeEType", 0);
}

SIM_EXPORT int Syn_SetPhotoPath(int a, char *path)
{
    /* The brackets make an empty path visible as "[]" and keep it apart from a null pointer, which
       is logged as "(null)". */
    sim_log(DEV, "Syn_SetPhotoPath %d [%s]", a, path ? path : "(null)");
    return sim_code(DEV, "Syn_SetPhotoPath", 0);
}

SIM_EXPORT int Syn_SetMaxRFByte(int port, unsigned char value, int flag)
{
    /* The byte is logged as a decimal number, such as 80. */
    sim_log(DEV, "Syn_SetMaxRFByte %d %d %d", port, (int)value, flag);
    return sim_code(DEV, "Syn_SetMaxRFByte", 0);
}

SIM_EXPORT int Syn_StartFindIDCard(int port, unsigned char *buffer, int flag)
{
    sim_log(DEV, "Syn_StartFindIDCard %d %d", port, flag);
    /* Four bytes are written whatever the result, so the caller's buffer must hold at least that
       many even when a failure is set. */
    memset(buffer, 0x9f, 4);
    return sim_code(DEV, "Syn_StartFindIDCard", 0);
}

SIM_EXPORT int Syn_SelectIDCard(int port, unsigned char *buffer, int flag)
{
    sim_log(DEV, "Syn_SelectIDCard %d %d", port, flag);
    /* As above, but eight bytes are needed here. */
    memset(buffer, 0x90, 8);
    return sim_code(DEV, "Syn_SelectIDCard", 0);
}

#ifndef SIM_WITHOUT_READMSG
/* The caller must pass room for the full 547 bytes, as a successful call clears all of them. With
   another result the record is left untouched. */
SIM_EXPORT int Syn_ReadMsg(int port, int flag, void *record)
{
    sim_log(DEV, "Syn_ReadMsg %d %d", port, flag);
    const int rc = sim_code(DEV, "Syn_ReadMsg", 0);
    if (rc == 0) {
        /* Clearing first means a short idcard.rec leaves zero bytes behind its data. The count
           from sim_read is not looked at: with the file missing, the call still returns 0 and
           gives a record of zeros. */
        memset(record, 0, RECORD_SIZE);
        sim_read("idcard.rec", record, RECORD_SIZE);
    }
    return rc;
}
#endif

/* Bound by the program but never called: a call shows up in the log. */
SIMPLE(Syn_GetCOMBaud, 0)
SIMPLE(Syn_SetCOMBaud, 0)
SIMPLE(Syn_ResetSAM, 0)
SIMPLE(Syn_GetSAMStatus, 0)
SIMPLE(Syn_GetSAMID, 0)
SIMPLE(Syn_GetSAMIDToStr, 0)
SIMPLE(Syn_ReadBaseMsg, 0)
SIMPLE(Syn_ReadIINSNDN, 0)
SIMPLE(Syn_ReadIINSNDNToASCII, 0)
SIMPLE(Syn_ReadBaseMsgToFile, 0)
SIMPLE(Syn_ReadNewAppMsg, 0)
SIMPLE(Syn_GetBmp, 0)
