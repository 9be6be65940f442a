/*
 * The device library: the only door from the client to the engine.
 *
 * Every function has C linkage and a fixed signature: the device handle is an
 * opaque 64-bit value, text is UTF-16 (char16_t), sizes are 32-bit unsigned.
 * Every int32_t result is 0 on success or a result code of the 256-342 block
 * (or an engine code that the engine module answered); the client maps them.
 *
 * The native client includes this header and nothing else of the platform.
 */
#ifndef ZYRA_DEVICELINK_QXDLL_H
#define ZYRA_DEVICELINK_QXDLL_H

#include <stdint.h>
#if defined(__cplusplus)
#include <cstddef>
#else
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define QXDLL_API __attribute__((visibility("default")))
#else
#define QXDLL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version of the client module that sends a request: major, minor, revision, fix. */
typedef struct QxApiVersion {
    uint16_t major;
    uint16_t minor;
    uint16_t revision;
    uint16_t fix;
} QxApiVersion;

/* Options of the queued ("Op") command forms. */
typedef struct QxOpOptions {
    uint32_t option0;   /* passed through */
    uint32_t option1;   /* passed through */
    uint32_t timeoutMs; /* how long the caller waits for the answer [ms] */
} QxOpOptions;

/* Sizes of the records that the device library fills. */
enum {
    QXDLL_DEVICE_ENTRY_SIZE = 216,       /* one entry of the device list */
    QXDLL_MAX_DEVICES = 256,
    QXDLL_DEVICE_LIST_SIZE = 4 + 256 * 216, /* u32 count + 256 entries */
    QXDLL_STATISTIC_SIZE = 96,
    QXDLL_API_LOG_OPTIONS_SIZE = 388,
    QXDLL_API_LOG_STATUS_SIZE = 16,
    QXDLL_QUEUE_OPTIONS_SIZE = 32,
    QXDLL_STDOUT_BUFFER_SIZE = 4096
};

/* ---- commands ---------------------------------------------------------- */

/* One in record and one out record; absent records are null with size 0.
 * flag: 0, or 1/2 where the calling module says so. */
QXDLL_API int32_t qxdll_SendCommand(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                    const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                    uint32_t flag, const QxApiVersion* version);
/* A fixed header plus a bulk block, each way. */
QXDLL_API int32_t qxdll_SendCommandDbl(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                       const void* in1, uint32_t in1Size, const void* in2,
                                       uint32_t in2Size, void* out1, uint32_t out1Size, void* out2,
                                       uint32_t out2Size, uint32_t flag,
                                       const QxApiVersion* version);
QXDLL_API int32_t qxdll_SendCommandOp(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                      const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                      const QxOpOptions* options, const QxApiVersion* version);
QXDLL_API int32_t qxdll_SendCommandOpDbl(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                         const void* in1, uint32_t in1Size, const void* in2,
                                         uint32_t in2Size, void* out1, uint32_t out1Size,
                                         void* out2, uint32_t out2Size,
                                         const QxOpOptions* options, const QxApiVersion* version);

/* ---- devices ----------------------------------------------------------- */

/* Fills *handle with a new device on the engine called name. reserved: 0. */
QXDLL_API int32_t qxdll_CreateDevice(uint64_t* handle, const char16_t* name, int32_t deviceType,
                                     uint32_t reserved);
/* Closes the device and clears *handle. */
QXDLL_API int32_t qxdll_CloseDevice(uint64_t* handle, uint8_t flag);
/* 0 and the id 0..255 of a live device. */
QXDLL_API int32_t qxdll_GetDeviceId(uint64_t handle, int32_t* id);

/* ---- engine process ---------------------------------------------------- */

/* 0: the engine is an executable (the only kind here). */
QXDLL_API int32_t qxdll_GetSystemType(void);
/* Starts the engine executable at path on the processors of mask (0: any).
 * 258 when it already runs. */
QXDLL_API int32_t qxdll_StartProcess(const char16_t* path, uint64_t processorMask,
                                     const char16_t* name, int32_t flag);
/* Non-zero while the engine is up and serving devices. */
QXDLL_API int32_t qxdll_IsQxLibRunning(const char16_t* name);
/* Non-zero while the engine process exists. */
QXDLL_API int32_t qxdll_IsProcessRunning(const char16_t* name, int32_t reserved);
QXDLL_API int32_t qxdll_OpenCtrlChannel(uint64_t* control, const char16_t* name);
/* Asks the engine behind the control channel to quit; does not wait. */
QXDLL_API int32_t qxdll_Shutdown(uint64_t* control);

/* ---- status channels --------------------------------------------------- */

QXDLL_API int32_t qxdll_RequestStatusChannel(uint64_t handle, uint32_t moduleId,
                                             uint32_t statusIndex, uint32_t size,
                                             uint32_t reserved, uint32_t updatePeriod,
                                             int32_t* channelId, const QxApiVersion* version);
/* *data points into the image the engine publishes. 282/283 when the channel is gone. */
QXDLL_API int32_t qxdll_GetStatus(uint64_t handle, int32_t channelId, const void** data,
                                  uint32_t reserved, const QxApiVersion* version);
QXDLL_API int32_t qxdll_FreeStatusChannelEx(uint64_t handle, int32_t channelId, uint32_t flag);
/* Update period of a channel [cycles]. */
QXDLL_API int32_t qxdll_SetStatusChannel(uint64_t handle, int32_t channelId, uint32_t updatePeriod);

/* ---- named shared memory and mutexes ----------------------------------- */

/* Handles are non-zero on success, 0 on failure. access 2: read and write; 1: read. */
QXDLL_API uint64_t qxdll_RtCreateSharedMemory(uint32_t access, uint32_t size,
                                              const char16_t* name, void** address);
QXDLL_API uint64_t qxdll_RtOpenSharedMemory(uint32_t access, const char16_t* name,
                                            void** address);
QXDLL_API uint64_t qxdll_RtOpenMutex(const char16_t* name);
/* 0 when the mutex is now held; 258 after timeoutMs [ms] without it. */
QXDLL_API int32_t qxdll_RtWaitForSingleObject(uint64_t handle, uint32_t timeoutMs);
QXDLL_API int32_t qxdll_RtReleaseMutex(uint64_t handle);
QXDLL_API int32_t qxdll_RtCloseHandle(uint64_t handle);
QXDLL_API int32_t qxdll_IsBeingDebugged(void);
QXDLL_API int32_t qxdll_Is32BitRTX(void);

/* ---- device-level services --------------------------------------------- */

/* list: QXDLL_DEVICE_LIST_SIZE bytes: u32 count, then 216-byte entries
 * {u32 id, u32 watchdog, u32 watchdogCount, char16_t name[64] at 12, u8 type at 212}. */
QXDLL_API int32_t qxdll_GetAllDevices(uint64_t handle, void* list);
QXDLL_API int32_t qxdll_SetDeviceName(uint64_t handle, const char16_t* name);
QXDLL_API int32_t qxdll_GetDeviceName(uint64_t handle, char16_t* buffer, uint32_t chars);
/* Property 0: the interrupt id of the device. */
QXDLL_API int32_t qxdll_SetDeviceProperty(uint64_t handle, uint32_t property, uint8_t value);
QXDLL_API int32_t qxdll_GetDeviceProperty(uint64_t handle, uint32_t property, uint8_t* value);
/* Watchdog [ms]; 0 switches it off. */
QXDLL_API int32_t qxdll_SetDeviceWatchdog(uint64_t handle, uint32_t watchdog);
QXDLL_API int32_t qxdll_SetDeviceWatchdogById(uint64_t handle, int32_t deviceId, uint32_t watchdog);
QXDLL_API int32_t qxdll_GetDeviceWatchdog(uint64_t handle, uint32_t* watchdog, uint32_t* count);
QXDLL_API int32_t qxdll_ResetDeviceWatchdog(uint64_t handle);
QXDLL_API int32_t qxdll_AutoQuitWithoutActiveDev(uint64_t handle, uint8_t on);
QXDLL_API int32_t qxdll_SetStatistic(uint64_t handle, uint8_t on);
/* record: QXDLL_STATISTIC_SIZE bytes. */
QXDLL_API int32_t qxdll_GetStatistic(uint64_t handle, void* record);
QXDLL_API int32_t qxdll_SetDeviceWaitEvent(uint64_t handle, int32_t errorCode);
QXDLL_API int32_t qxdll_ResetDeviceWaitEvent(uint64_t handle);
/* waitMs [ms]; *errorCode (may be null) gets the code given to the set. 330 on time-out. */
QXDLL_API int32_t qxdll_WaitForDeviceWaitEvent(uint64_t handle, uint32_t waitMs,
                                               int32_t* errorCode);
/* This platform's own addition: the calling thread's interrupt check. A
 * call that blocks (a command waiting for its answer, a wait for the device
 * wait event) runs check(context) at least every 50 ms and, when it returns
 * non-zero, gives up as on a time-out (270 for a command, whose handler the
 * engine then stops; 330 for a wait event). Null removes the check. */
QXDLL_API void qxdll_SetInterruptCheck(int (*check)(void* context), void* context);
/* 1 when the calling thread has a check and it asks to stop, else 0. */
QXDLL_API int32_t qxdll_InterruptRequested(void);
/* Mode 1: commands of this device are recorded into its queue, not executed. */
QXDLL_API int32_t qxdll_GetDeviceDeterMode(uint64_t handle, int32_t* mode);
QXDLL_API int32_t qxdll_SetDeviceDeterMode(uint64_t handle, int32_t mode);
/* Captured standard output of the engine. *wide says whether buffer holds UTF-16. */
QXDLL_API int32_t qxdll_GetStdOutStr(void* buffer, uint32_t size, uint8_t* wide, uint32_t* length);
QXDLL_API int32_t qxdll_GetStdOutDataSize(void);
QXDLL_API int32_t qxdll_ClearStdOut(void);
QXDLL_API int32_t qxdll_ReleaseStdOut(void);
QXDLL_API int32_t qxdll_GetLibVersion(int32_t* major, int32_t* minor);

/* ---- API log ----------------------------------------------------------- */

/* options: QXDLL_API_LOG_OPTIONS_SIZE bytes. */
QXDLL_API int32_t qxdll_SetApiLog(uint64_t handle, const char16_t* path, uint32_t bufferSize,
                                  const void* options);
QXDLL_API int32_t qxdll_StartApiLog(uint64_t handle);
QXDLL_API int32_t qxdll_StopApiLog(uint64_t handle);
/* status: QXDLL_API_LOG_STATUS_SIZE bytes {u32 state, queueSize, dataSize, errorCode}. */
QXDLL_API int32_t qxdll_GetApiLogStatus(uint64_t handle, void* status);

/* ---- command queues ---------------------------------------------------- */

QXDLL_API int32_t qxdll_RequestQueue(uint64_t handle, uint32_t queueId, uint32_t bytes,
                                     uint32_t option0, uint32_t option1);
QXDLL_API int32_t qxdll_FreeQueue(uint64_t handle, uint32_t queueId);
QXDLL_API int32_t qxdll_GetDevicQueue(uint64_t handle, uint32_t* queueId);
QXDLL_API int32_t qxdll_SetDevicQueue(uint64_t handle, uint32_t queueId);
/* options: QXDLL_QUEUE_OPTIONS_SIZE bytes. */
QXDLL_API int32_t qxdll_SetQueueOptions(uint64_t handle, uint32_t queueId, const void* options);

#ifdef __cplusplus
}
#endif

#endif
