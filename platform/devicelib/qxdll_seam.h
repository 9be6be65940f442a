/*
 * Test seam of the stand-in device library.
 *
 * In recording mode no engine is needed: every qxdll_* call is logged and
 * answered from what the test scripted. C++ tests include this header; Python
 * tests reach the same functions through ctypes on the same loaded library.
 *
 *   qxdll_seam_Enable(1);
 *   qxdll_seam_PushAnswer(0, 3, bytes, 688);    // the next command 0/3 answers this
 *   ... call the client ...
 *   qxdll_seam_CallCount() / qxdll_seam_GetCall(i, &call) / qxdll_seam_GetCallData(...)
 *
 * Nothing here is for programs: the seam is switched off unless a test asks.
 */
#ifndef ZYRA_DEVICELIB_QXDLL_SEAM_H
#define ZYRA_DEVICELIB_QXDLL_SEAM_H

#include <stdint.h>

#include "qxdll.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One logged call. Fields a function does not have stay zero. */
typedef struct QxSeamCall {
    char function[48];      /* "qxdll_SendCommand", "qxdll_GetDeviceId", ... */
    uint64_t handle;        /* device handle (or control handle) passed */
    int32_t moduleId;       /* commands, status channels */
    int32_t commandId;      /* commands */
    uint32_t inSize;        /* in record (in1 of the Dbl forms) */
    uint32_t in2Size;       /* in2 of the Dbl forms */
    uint32_t outSize;       /* out record (out1) */
    uint32_t out2Size;      /* out2 of the Dbl forms */
    uint32_t flag;          /* the flag of SendCommand/Dbl, CloseDevice, FreeStatusChannelEx ... */
    int32_t hasOptions;     /* 1 for the Op forms */
    QxOpOptions options;    /* copy of the Op options */
    int32_t hasVersion;     /* 1 when an ApiVersion pointer was given */
    QxApiVersion version;   /* copy of it */
    int64_t args[6];        /* other scalar arguments, in signature order (see below) */
    char text[256];         /* a UTF-16 text argument, as UTF-8 (name, path) */
} QxSeamCall;

/*
 * args[] per function (scalars other than the handle, in order):
 *   CreateDevice: deviceType, reserved        StartProcess: processorMask, flag
 *   RequestStatusChannel: statusIndex, size, reserved, updatePeriod
 *   GetStatus: channelId, reserved            FreeStatusChannelEx: channelId (flag in .flag)
 *   SetStatusChannel: channelId, updatePeriod
 *   RtCreateSharedMemory: access, size        RtOpenSharedMemory: access
 *   RtWaitForSingleObject: mutex, timeoutMs   RtReleaseMutex / RtCloseHandle: handle
 *   SetDeviceProperty: property, value        GetDeviceProperty: property
 *   SetDeviceWatchdog: watchdog               SetDeviceWatchdogById: deviceId, watchdog
 *   AutoQuitWithoutActiveDev / SetStatistic: on
 *   SetDeviceWaitEvent: errorCode             WaitForDeviceWaitEvent: waitMs
 *   SetDeviceDeterMode: mode                  GetDeviceName: chars
 *   GetStdOutStr: size                         SetApiLog: bufferSize
 *   RequestQueue: queueId, bytes, option0, option1
 *   FreeQueue / SetDevicQueue / SetQueueOptions: queueId
 * The in records (and 388/32-byte option records, SetApiLog/SetQueueOptions)
 * are kept and read with qxdll_seam_GetCallData.
 */

/* Switches recording mode on (1) or off (0). Either way the log and every
 * script are cleared. Off, the library talks to a real engine again. */
QXDLL_API void qxdll_seam_Enable(int32_t on);
QXDLL_API int32_t qxdll_seam_IsEnabled(void);
/* Clears the log and all scripts, keeps the mode. */
QXDLL_API void qxdll_seam_Reset(void);

/* Results: the next call of `function` (its full name, "qxdll_GetStatus")
 * returns `result`; queued per function, first in first out. Without a
 * queued result a function answers its default (see SetDefaultResult). */
QXDLL_API void qxdll_seam_PushResult(const char* function, int32_t result);
/* The answer of `function` whenever nothing is queued. Defaults: 0 for all,
 * except IsQxLibRunning and IsProcessRunning (0 = not running until a test
 * says otherwise), GetSystemType 0, GetStdOutDataSize 0. */
QXDLL_API void qxdll_seam_SetDefaultResult(const char* function, int32_t result);

/* Out values that functions write on success:
 *   "deviceId" (GetDeviceId, default 0; CreateDevice gives handle 0x1000+id),
 *   "deterMode" (GetDeviceDeterMode, default -1), "property0" (GetDeviceProperty),
 *   "watchdog", "watchdogCount", "queueId", "channelId" (RequestStatusChannel,
 *   default: 1, 2, 3 ... per request), "waitEventCode" (WaitForDeviceWaitEvent),
 *   "libMajor", "libMinor" (GetLibVersion), "stdOutWide". */
QXDLL_API void qxdll_seam_SetValue(const char* key, int64_t value);

/* Answer bytes for the next command of (moduleId, commandId): copied into the
 * out record (at most outSize bytes; the rest of the out record is left as the
 * caller zeroed it). For the Dbl forms, `which` 0 is out1 and 1 is out2.
 * Queued per (module, command, which). */
QXDLL_API void qxdll_seam_PushAnswer(int32_t moduleId, int32_t commandId, int32_t which,
                                     const void* bytes, uint32_t size);
/* Bytes that GetAllDevices, GetStatistic, GetApiLogStatus or GetDeviceName
 * (UTF-16 bytes) or GetStdOutStr write: keyed by the full function name. */
QXDLL_API void qxdll_seam_SetRecord(const char* function, const void* bytes, uint32_t size);

/* The image GetStatus points to for channels of (moduleId, statusIndex). The
 * seam keeps its own copy; a test may update it between reads. */
QXDLL_API void qxdll_seam_SetStatusImage(int32_t moduleId, int32_t statusIndex,
                                         const void* bytes, uint32_t size);
/* A named region (UTF-8 name, "ZYRA_CE_AcyclicStatus") that RtOpenSharedMemory
 * maps; RtCreateSharedMemory creates a zeroed one when absent. */
QXDLL_API void qxdll_seam_SetRegion(const char* name, const void* bytes, uint32_t size);
/* Address of a region's bytes as the client sees them (null when absent). */
QXDLL_API void* qxdll_seam_RegionAddress(const char* name);

/* The log. */
QXDLL_API int32_t qxdll_seam_CallCount(void);
/* 0, or -1 when index is out of range. */
QXDLL_API int32_t qxdll_seam_GetCall(int32_t index, QxSeamCall* call);
/* Copies in record `which` (0: in/in1, 1: in2) of call `index` into buffer
 * (at most size bytes); returns the record's full size, or -1. */
QXDLL_API int32_t qxdll_seam_GetCallData(int32_t index, int32_t which, void* buffer,
                                         uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
