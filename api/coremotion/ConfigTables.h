// The parameter records of Config as tables: one row per field with its
// element name in the parameter file, its place in the native record, its
// wire offset and how it converts. The wire images (ConfigWire.cpp) and the
// parameter file (ParamFile.cpp) are both driven by these rows, in the order
// of the file's elements.
#ifndef ZYRA_API_COREMOTION_CONFIGTABLES_H
#define ZYRA_API_COREMOTION_CONFIGTABLES_H

#include <cstddef>
#include <cstdint>

#include "zyraApi/Config.h"

namespace zyraApi::coremotion::params {

// How a field is held and converted.
enum class Kind : uint8_t {
    F64,   // double
    I32,   // signed 32-bit
    U32,   // unsigned 32-bit
    Enum,  // enumeration (32-bit): 0..max on the wire, anything else 0
    Flag,  // one-byte flag: 0/1 on the wire
    I8,    // signed byte
    U8,    // unsigned byte (not a flag)
};

constexpr uint16_t kNoGate = 0xFFFF;

struct Field {
    const char* name;  // element name in the parameter file
    uint16_t native;   // offset in the native record (of element 0 for arrays)
    uint16_t wire;     // offset in the wire image of the record
    Kind kind;
    uint8_t max;       // Enum: largest member
    // Enum sub-types of LimitParam: native offset of the group type; the
    // sub-type is sent only when the group type is 6.
    uint16_t gate = kNoGate;
};

// A field of AxisParam: one array of 128 per field.
struct AxisField {
    const char* name;
    uint16_t native;  // offset of the array in the native record
    uint16_t image;   // offset of the array in the 11 776-byte image
    uint16_t slice;   // offset in the 120-byte slice of one axis
    Kind kind;
    uint8_t max;
};

// A group record of one axis (FeedbackParam ... SyncParam).
struct Group {
    const char* name;   // element name of the group
    const Field* fields;
    size_t count;
    size_t size;        // wire size of the record
    size_t imageBase;   // offset of element 0 in the SystemParam image
    size_t sliceBase;   // offset in the 656-byte slice of one axis
    size_t nativeBase;  // offset of the array in the native SystemParam
    size_t nativeSize;  // sizeof the native record
};

constexpr size_t kSystemImageSize = 83128;
constexpr size_t kAxisImageSize = 11776;
constexpr size_t kSystemSliceSize = 656;
constexpr size_t kAxisSliceSize = 120;
constexpr size_t kFlightRecorderSize = 131;
constexpr size_t kEmergencyStopSize = 1072;
constexpr size_t kFlightRecorderBase = 81920;
constexpr size_t kEmergencyStopBase = 82056;
constexpr size_t kSliceCollectFlag = 640;
constexpr size_t kSliceEStopDec = 648;

constexpr size_t kKindSize(Kind k) {
    return k == Kind::F64 ? 8 : (k == Kind::Flag || k == Kind::I8 || k == Kind::U8) ? 1 : 4;
}

// The six per-axis groups in file order (FeedbackParam ... SyncParam).
const Group* Groups();
constexpr size_t kGroupCount = 6;
enum GroupIndex : size_t { kFeedback, kHome, kLimit, kMotion, kAlarm, kSync };

// FlightRecorderParam and EmergencyStopParam: their global fields (file
// order, under GlobalParameters) and their per-axis field.
const Field* FlightRecorderGlobals(size_t* count);
const Field* EmergencyStopGlobals(size_t* count);
extern const Field kCollectFlag;  // CollectAxisFlightRecorderData: native/wire of element 0
extern const Field kEStopDec;     // EStopDec: native/wire of element 0

const AxisField* AxisFields(size_t* count);

// ---- one value ----
// Native bytes -> wire bytes (enumeration mapping, flags 0/1). record is the
// native record that holds the field (for the gate).
void PutValue(const Field& f, const uint8_t* record, const uint8_t* value, uint8_t* wire);
// Wire bytes -> native bytes (enumeration mapping, flags 0/1).
void GetValue(Kind kind, uint8_t max, const uint8_t* wire, uint8_t* value);

// ---- records <-> images ----
void PutRecord(const Group& g, const void* record, uint8_t* wire);
void GetRecord(const Group& g, const uint8_t* wire, void* record);
void PutFlightRecorder(const Config::FlightRecorderParam& p, uint8_t* wire);
void GetFlightRecorder(const uint8_t* wire, Config::FlightRecorderParam* p);
void PutEmergencyStop(const Config::EmergencyStopParam& p, uint8_t* wire);
void GetEmergencyStop(const uint8_t* wire, Config::EmergencyStopParam* p);

void PutSystem(const Config::SystemParam& p, uint8_t* image);
void GetSystem(const uint8_t* image, Config::SystemParam* p);
void PutSystemSlice(const Config::SystemParam& p, size_t axis, uint8_t* slice);
void GetSystemSlice(const uint8_t* slice, size_t axis, Config::SystemParam* p);
void PutAxis(const Config::AxisParam& p, uint8_t* image);
void GetAxis(const uint8_t* image, Config::AxisParam* p);
void PutAxisSlice(const Config::AxisParam& p, size_t axis, uint8_t* slice);
void GetAxisSlice(const uint8_t* slice, size_t axis, Config::AxisParam* p);

// The native record of group g of axis i inside a SystemParam.
inline uint8_t* GroupRecord(const Group& g, Config::SystemParam* p, size_t axis) {
    return reinterpret_cast<uint8_t*>(p) + g.nativeBase + axis * g.nativeSize;
}
inline const uint8_t* GroupRecord(const Group& g, const Config::SystemParam* p, size_t axis) {
    return reinterpret_cast<const uint8_t*>(p) + g.nativeBase + axis * g.nativeSize;
}

}  // namespace zyraApi::coremotion::params

#endif
