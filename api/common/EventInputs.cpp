// The event module's and the API buffer's event blocks (see EventInputs.h).
#include "zyraApi/EventInputs.h"

#include <cstring>

#include "EventBlocks.h"
#include "Wire.h"
#include "zyraApi/CommonEnums.h"

namespace zyraApi {

namespace {

constexpr int32_t kEventModule = 16;
constexpr int32_t kApiBufferModule = 12;

using eventblocks::Begin;
using eventblocks::CheckBlock;

template <typename T>
void Put(uint8_t* at, T value) {
    wire::StoreLE<T>(at, value);
}
template <typename T>
T Get(const uint8_t* at) {
    return wire::LoadLE<T>(at);
}

}  // namespace

// ---- EventApiEventInput -----------------------------------------------------------

EventApiEventInput::EventApiEventInput() : inputFunction(EventApiEventInputType::None) {
    std::memset(&orEvent, 0, sizeof orEvent);  // the largest member: all of the union
}

int32_t EventApiEventInput::GetInputModuleId() { return kEventModule; }

// Begin checks the buffer and zeroes all of it, then the type goes at offset 0 and the fields for
// that type follow. Event ids go at 4 and invert at 8, with the delay time at 12. The two-event
// forms put ids at 4 and 8, inverts at 12 and 13, and the result invert at 14. Device ids go at 4.
// Bytes the type does not use stay zero. On success *dataSize becomes kBlockSize.
int32_t EventApiEventInput::GetInputData(uint8_t* b, int32_t buffSize, int32_t* dataSize,
                                         char* initialState) {
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    // The type is written before the switch, so the default branch has to wipe it again.
    Put<uint32_t>(b, static_cast<uint32_t>(inputFunction));
    switch (inputFunction) {
        case EventApiEventInputType::None: break;
        case EventApiEventInputType::AnotherEvent:
            Put<uint32_t>(b + 4, anotherEvent.eventID);
            b[8] = anotherEvent.invert;
            break;
        case EventApiEventInputType::DelayAnotherEvent:
            Put<uint32_t>(b + 4, delayAnotherEvent.eventID);
            b[8] = delayAnotherEvent.invert;
            Put<uint32_t>(b + 12, delayAnotherEvent.delayTime);
            break;
        case EventApiEventInputType::OrEvent:
        case EventApiEventInputType::AndEvent:
        // Or, And and Xor all read their fields through orEvent.
        case EventApiEventInputType::XorEvent: {
            const auto& m = orEvent;  // the three share one layout
            Put<uint32_t>(b + 4, m.eventID[0]);
            Put<uint32_t>(b + 8, m.eventID[1]);
            b[12] = m.invert[0];
            b[13] = m.invert[1];
            b[14] = m.invertResult;
            break;
        }
        // Close and timeout events both use deviceCloseEvent.deviceId.
        case EventApiEventInputType::DeviceCloseEvent:
        case EventApiEventInputType::DeviceTimeoutEvent:
            Put<int32_t>(b + 4, deviceCloseEvent.deviceId);
            break;
        default:
            // An unknown type leaves the buffer all zero and *dataSize at 0, as Begin set it.
            std::memset(b, 0, static_cast<size_t>(buffSize));
            return ErrorCode::ArgumentOutOfRange;
    }
    if (dataSize) *dataSize = kBlockSize;
    // initialState is 255 after every successful write, whatever the type.
    if (initialState) *initialState = static_cast<char>(255);
    return 0;
}

// The first argument is not used. CheckBlock accepts only a block of exactly kBlockSize. Fields
// are read at the same offsets GetInputData writes, so a block written by one object can be loaded
// into another.
int32_t EventApiEventInput::SetInputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    uint32_t type = Get<uint32_t>(d);
    switch (type) {
        case EventApiEventInputType::None: break;
        case EventApiEventInputType::AnotherEvent:
            anotherEvent.eventID = Get<uint32_t>(d + 4);
            anotherEvent.invert = d[8];
            break;
        case EventApiEventInputType::DelayAnotherEvent:
            delayAnotherEvent.eventID = Get<uint32_t>(d + 4);
            delayAnotherEvent.invert = d[8];
            delayAnotherEvent.delayTime = Get<uint32_t>(d + 12);
            break;
        case EventApiEventInputType::OrEvent:
        case EventApiEventInputType::AndEvent:
        case EventApiEventInputType::XorEvent:
            orEvent.eventID[0] = Get<uint32_t>(d + 4);
            orEvent.eventID[1] = Get<uint32_t>(d + 8);
            orEvent.invert[0] = d[12];
            orEvent.invert[1] = d[13];
            orEvent.invertResult = d[14];
            break;
        case EventApiEventInputType::DeviceCloseEvent:
        case EventApiEventInputType::DeviceTimeoutEvent:
            deviceCloseEvent.deviceId = Get<int32_t>(d + 4);
            break;
        default:
            // This return comes before any field is written, so a rejected type leaves the object
            // as it was.
            return ErrorCode::ArgumentOutOfRange;
    }
    // The type is stored only after its fields are read.
    inputFunction = static_cast<EventApiEventInputType::T>(type);
    return 0;
}

// ---- EventApiEventOutput ----------------------------------------------------------

EventApiEventOutput::EventApiEventOutput()
    : outputFunction(EventApiEventOutputType::None), enableAnotherEvent{0, 0, 0} {}

int32_t EventApiEventOutput::GetOutputModuleId() { return kEventModule; }

// EnableAnotherEvent puts the target id at 4, invert at 8 and setOffState at 9. The type goes in
// last, so a rejected type leaves the buffer all zero with *dataSize at 0.
int32_t EventApiEventOutput::GetOutputData(uint8_t* b, int32_t buffSize, int32_t* dataSize) {
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    switch (outputFunction) {
        case EventApiEventOutputType::None: break;
        case EventApiEventOutputType::EnableAnotherEvent:
            Put<uint32_t>(b + 4, enableAnotherEvent.targetEventID);
            b[8] = enableAnotherEvent.invert;
            b[9] = enableAnotherEvent.setOffState;
            break;
        default:
            return ErrorCode::ArgumentOutOfRange;
    }
    Put<uint32_t>(b, static_cast<uint32_t>(outputFunction));
    if (dataSize) *dataSize = kBlockSize;
    return 0;
}

// Same checks and offsets as GetOutputData; a rejected type returns before anything in the object
// changes.
int32_t EventApiEventOutput::SetOutputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    uint32_t type = Get<uint32_t>(d);
    switch (type) {
        case EventApiEventOutputType::None: break;
        case EventApiEventOutputType::EnableAnotherEvent:
            enableAnotherEvent.targetEventID = Get<uint32_t>(d + 4);
            enableAnotherEvent.invert = d[8];
            enableAnotherEvent.setOffState = d[9];
            break;
        default:
            return ErrorCode::ArgumentOutOfRange;
    }
    outputFunction = static_cast<EventApiEventOutputType::T>(type);
    return 0;
}

// ---- ApiBufferEventOutput ---------------------------------------------------------

ApiBufferEventOutput::ApiBufferEventOutput() : type(ApiBufferEventOutputType::StartAPIBuffer) {
    // Channel 0 is the starting value for the default StartAPIBuffer type.
    startAPIBuffer.channel = 0;
}

int32_t ApiBufferEventOutput::GetOutputModuleId() { return kApiBufferModule; }

// Only Start and Halt are accepted. Any other type returns 1555 with the buffer already zeroed by
// Begin. The channel is written at offset 4.
int32_t ApiBufferEventOutput::GetOutputData(uint8_t* b, int32_t buffSize, int32_t* dataSize) {
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    if (type != ApiBufferEventOutputType::StartAPIBuffer &&
        type != ApiBufferEventOutputType::HaltAPIBuffer)
        return ErrorCode::ArgumentOutOfRange;
    Put<uint32_t>(b, static_cast<uint32_t>(type));
    Put<uint32_t>(b + 4, startAPIBuffer.channel);  // both members are the channel
    if (dataSize) *dataSize = kBlockSize;
    return 0;
}

int32_t ApiBufferEventOutput::SetOutputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    uint32_t t = Get<uint32_t>(d);
    if (t != ApiBufferEventOutputType::StartAPIBuffer && t != ApiBufferEventOutputType::HaltAPIBuffer)
        return ErrorCode::ArgumentOutOfRange;
    type = static_cast<ApiBufferEventOutputType::T>(t);
    // The channel is read into startAPIBuffer whether the type is Start or Halt.
    startAPIBuffer.channel = Get<uint32_t>(d + 4);
    return 0;
}

}  // namespace zyraApi
