// The Config adapter: the record operations with an optional error record,
// the out records and the parameter file. The plain forwarders are generated
// from records/config.records.
#include "zyraApiPython/Config.h"

#include <memory>

#include "zyraApi/CoreMotion.h"

namespace zyraApiPython {

namespace {

using N = zyraApi::Config;

// Follows owner to its native object and then to that object's config member. A null owner or a
// null native object gives null, which every caller here turns into DeviceIsNull.
zyraApi::Config* NativeOf(CoreMotion* owner) {
    return owner && owner->Native() ? owner->Native()->config : nullptr;
}

// A setter with its error record: the error record (when given) comes back
// whatever the result; a null record goes to the native operation, which
// answers 1556 after zeroing the error record.
template <class Native, class Adapter, class Call>
int SetWith(zyraApi::Config* native, Adapter* param, Adapter* error, Call call) {
    // The device check comes first, so a missing device answers DeviceIsNull even when param or
    // error is also null.
    if (!native) return ErrorCode::DeviceIsNull;
    // in and out stay null when their adapter record is null, so the native setter sees exactly
    // which records the caller gave; both native records live on the heap.
    std::unique_ptr<Native> in, out;
    if (param) {
        in = std::make_unique<Native>();
        // The caller's values are copied into the native record before the call, and param itself
        // is never written back.
        param->GetData(in.get());
    }
    if (error) out = std::make_unique<Native>();
    const int result = call(native, in.get(), out.get());
    // error receives out's contents even when the call fails, so Python sees whatever the native
    // setter left in it.
    if (error) error->SetData(out.get());
    return result;
}

// A getter: the record comes back whatever the result. keep: the native
// record starts from the caller's (the one-axis forms write only one slot).
template <class Native, class Adapter, class Call>
int GetWith(zyraApi::Config* native, Adapter* param, bool keep, Call call) {
    if (!native) return ErrorCode::DeviceIsNull;
    // Without a record the native getter is still called, with null, so its own null handling
    // decides the result.
    if (!param) return call(native, static_cast<Native*>(nullptr));
    auto out = std::make_unique<Native>();
    // With keep, slots the native getter leaves alone come back as the caller sent them instead of
    // as a fresh native record: a one-axis read changes one slot and keeps the rest.
    if (keep) param->GetData(out.get());
    const int result = call(native, out.get());
    // The record is copied back whatever the result, so a failed read overwrites the caller's
    // values.
    param->SetData(out.get());
    return result;
}

}  // namespace

Config::Config(CoreMotion* coreMotion) : owner_(coreMotion) {}

// Each group expands into a per-axis setter and getter pair. The getter passes keep as false, so a
// freshly constructed native record, as filled by the native getter, replaces the caller's whole
// record.
#define ZYRA_GROUP(Name)                                                                          \
    int Config::Set##Name(int axis, Config_##Name* param, Config_##Name* error) {                 \
        return SetWith<N::Name>(NativeOf(owner_), param, error, [axis](N* n, N::Name* p, N::Name* e) { \
            return n->Set##Name(axis, p, e);                                                      \
        });                                                                                       \
    }                                                                                             \
    int Config::Get##Name(int axis, Config_##Name* param) {                                       \
        return GetWith<N::Name>(NativeOf(owner_), param, false,                                   \
                                [axis](N* n, N::Name* p) { return n->Get##Name(axis, p); });      \
    }
ZYRA_GROUP(FeedbackParam)
ZYRA_GROUP(HomeParam)
ZYRA_GROUP(LimitParam)
ZYRA_GROUP(MotionParam)
ZYRA_GROUP(AlarmParam)
ZYRA_GROUP(SyncParam)
#undef ZYRA_GROUP

int Config::SetParam(Config_SystemParam* param, Config_SystemParam* error) {
    // The whole-record forms pass no axis; each _Axis form selects the native overload that takes
    // one.
    return SetWith<N::SystemParam>(NativeOf(owner_), param, error,
                                   [](N* n, N::SystemParam* p, N::SystemParam* e) { return n->SetParam(p, e); });
}
int Config::SetParam_Axis(int axis, Config_SystemParam* param, Config_SystemParam* error) {
    return SetWith<N::SystemParam>(NativeOf(owner_), param, error, [axis](N* n, N::SystemParam* p, N::SystemParam* e) {
        return n->SetParam(axis, p, e);
    });
}
int Config::GetParam(Config_SystemParam* param) {
    return GetWith<N::SystemParam>(NativeOf(owner_), param, false,
                                   [](N* n, N::SystemParam* p) { return n->GetParam(p); });
}
// keep is true here, unlike GetParam, because the one-axis read fills only that axis's part of the
// record.
int Config::GetParam_Axis(int axis, Config_SystemParam* param) {
    return GetWith<N::SystemParam>(NativeOf(owner_), param, true,
                                   [axis](N* n, N::SystemParam* p) { return n->GetParam(axis, p); });
}
int Config::SetAxisParam(Config_AxisParam* param, Config_AxisParam* error) {
    return SetWith<N::AxisParam>(NativeOf(owner_), param, error,
                                 [](N* n, N::AxisParam* p, N::AxisParam* e) { return n->SetAxisParam(p, e); });
}
int Config::SetAxisParam_Axis(int axis, Config_AxisParam* param, Config_AxisParam* error) {
    return SetWith<N::AxisParam>(NativeOf(owner_), param, error, [axis](N* n, N::AxisParam* p, N::AxisParam* e) {
        return n->SetAxisParam(axis, p, e);
    });
}
int Config::GetAxisParam(Config_AxisParam* param) {
    return GetWith<N::AxisParam>(NativeOf(owner_), param, false,
                                 [](N* n, N::AxisParam* p) { return n->GetAxisParam(p); });
}
int Config::GetAxisParam_Axis(int axis, Config_AxisParam* param) {
    return GetWith<N::AxisParam>(NativeOf(owner_), param, true,
                                 [axis](N* n, N::AxisParam* p) { return n->GetAxisParam(axis, p); });
}
// Defaults are also read through the device's config object, so a missing device gives
// DeviceIsNull here too.
int Config::GetDefaultParam(Config_SystemParam* param) {
    return GetWith<N::SystemParam>(NativeOf(owner_), param, false,
                                   [](N* n, N::SystemParam* p) { return n->GetDefaultParam(p); });
}
int Config::GetDefaultAxisParam(Config_AxisParam* param) {
    return GetWith<N::AxisParam>(NativeOf(owner_), param, false,
                                 [](N* n, N::AxisParam* p) { return n->GetDefaultAxisParam(p); });
}
int Config::SetFlightRecorderParam(Config_FlightRecorderParam* param, Config_FlightRecorderParam* error) {
    return SetWith<N::FlightRecorderParam>(
        NativeOf(owner_), param, error,
        [](N* n, N::FlightRecorderParam* p, N::FlightRecorderParam* e) { return n->SetFlightRecorderParam(p, e); });
}
int Config::GetFlightRecorderParam(Config_FlightRecorderParam* param) {
    return GetWith<N::FlightRecorderParam>(NativeOf(owner_), param, false,
                                           [](N* n, N::FlightRecorderParam* p) { return n->GetFlightRecorderParam(p); });
}
int Config::SetEmergencyStopParam(Config_EmergencyStopParam* param, Config_EmergencyStopParam* error) {
    return SetWith<N::EmergencyStopParam>(
        NativeOf(owner_), param, error,
        [](N* n, N::EmergencyStopParam* p, N::EmergencyStopParam* e) { return n->SetEmergencyStopParam(p, e); });
}
int Config::GetEmergencyStopParam(Config_EmergencyStopParam* param) {
    return GetWith<N::EmergencyStopParam>(NativeOf(owner_), param, false,
                                          [](N* n, N::EmergencyStopParam* p) { return n->GetEmergencyStopParam(p); });
}

// ---- the parameter file: the caller's records alone, no device check ----

namespace {

// An export: the records converted (encoder-range fields zero), then written.
template <class Call>
int ExportWith(Config_SystemParam* sys, Config_AxisParam* ax, bool needSys, bool needAx, Call call) {
    // Needed records are checked before anything is built. A record the form doesn't need is
    // ignored, and null is passed in its place.
    if ((needSys && !sys) || (needAx && !ax)) return ErrorCode::ArgumentIsNull;
    std::unique_ptr<N::SystemParam> s = needSys ? std::make_unique<N::SystemParam>() : nullptr;
    std::unique_ptr<N::AxisParam> a = needAx ? std::make_unique<N::AxisParam>() : nullptr;
    if (s && sys) sys->GetData(s.get());  // (s implies sys; said so for the compiler)
    if (a && ax) ax->GetData(a.get());
    // The temporary Config is built from null instead of from owner_'s native object, so exports
    // never look at this adapter's device.
    N config(nullptr);
    return call(config, s.get(), a.get());
}

// An import into all-zero records, copied over the caller's records only
// when it succeeded: a failed import leaves them as they were.
template <class Call>
int ImportWith(Config_SystemParam* sys, Config_AxisParam* ax, bool needSys, bool needAx, Call call) {
    // The null check runs before the import, so a missing record means the file is never opened by
    // this call.
    if ((needSys && !sys) || (needAx && !ax)) return ErrorCode::ArgumentIsNull;
    std::unique_ptr<N::SystemParam> s = needSys ? std::make_unique<N::SystemParam>() : nullptr;
    std::unique_ptr<N::AxisParam> a = needAx ? std::make_unique<N::AxisParam>() : nullptr;
    N config(nullptr);
    const int result = call(config, s.get(), a.get());
    // Returning here, before any SetData, is what sets imports apart from SetWith and GetWith,
    // which copy back whatever the result.
    if (result != 0) return result;
    if (s && sys) sys->SetData(s.get());
    if (a && ax) ax->SetData(a.get());
    return 0;
}

}  // namespace

int Config::Export_AxisPrm(const char* path, Config_AxisParam* axisParam) {
    return ExportWith(nullptr, axisParam, false, true,
                      [&](N& c, N::SystemParam*, N::AxisParam* a) { return c.Export(path, a); });
}
int Config::Export_AxisPrm_Axis(const char* path, Config_AxisParam* axisParam, int axis) {
    return ExportWith(nullptr, axisParam, false, true,
                      [&](N& c, N::SystemParam*, N::AxisParam* a) { return c.Export(path, a, axis); });
}
int Config::Export_SysPrm(const char* path, Config_SystemParam* systemParam) {
    return ExportWith(systemParam, nullptr, true, false,
                      [&](N& c, N::SystemParam* s, N::AxisParam*) { return c.Export(path, s); });
}
int Config::Export_SysPrm_Axis(const char* path, Config_SystemParam* systemParam, int axis) {
    return ExportWith(systemParam, nullptr, true, false,
                      [&](N& c, N::SystemParam* s, N::AxisParam*) { return c.Export(path, s, axis); });
}
int Config::Export_SysPrm_AxisPrm(const char* path, Config_SystemParam* systemParam, Config_AxisParam* axisParam) {
    return ExportWith(systemParam, axisParam, true, true,
                      [&](N& c, N::SystemParam* s, N::AxisParam* a) { return c.Export(path, s, a); });
}
int Config::Export_SysPrm_AxisPrm_Axis(const char* path, Config_SystemParam* systemParam,
                                        Config_AxisParam* axisParam, int axis) {
    return ExportWith(systemParam, axisParam, true, true,
                      [&](N& c, N::SystemParam* s, N::AxisParam* a) { return c.Export(path, s, a, axis); });
}

namespace {
// Converts axes into out and reports whether axes was given. Callers turn false into
// ArgumentIsNull before any import runs.
bool Selection(AxisSelection* axes, zyraApi::AxisSelection* out) {
    if (!axes) return false;
    axes->GetData(out);
    return true;
}
}  // namespace

int Config::Import_AxisPrm(const char* path, Config_AxisParam* axisParam) {
    return ImportWith(nullptr, axisParam, false, true,
                      [&](N& c, N::SystemParam*, N::AxisParam* a) { return c.Import(path, a); });
}
int Config::Import_AxisPrm_Axis(const char* path, Config_AxisParam* axisParam, int axis, AxisSelection* axes) {
    zyraApi::AxisSelection selection;
    // The selection is converted before ImportWith, so a null selection fails even when every
    // needed record is present.
    if (!Selection(axes, &selection)) return ErrorCode::ArgumentIsNull;
    return ImportWith(nullptr, axisParam, false, true,
                      [&](N& c, N::SystemParam*, N::AxisParam* a) { return c.Import(path, a, axis, &selection); });
}
int Config::Import_SysPrm(const char* path, Config_SystemParam* systemParam) {
    return ImportWith(systemParam, nullptr, true, false,
                      [&](N& c, N::SystemParam* s, N::AxisParam*) { return c.Import(path, s); });
}
int Config::Import_SysPrm_Axis(const char* path, Config_SystemParam* systemParam, int axis, AxisSelection* axes) {
    zyraApi::AxisSelection selection;
    if (!Selection(axes, &selection)) return ErrorCode::ArgumentIsNull;
    return ImportWith(systemParam, nullptr, true, false,
                      [&](N& c, N::SystemParam* s, N::AxisParam*) { return c.Import(path, s, axis, &selection); });
}
int Config::Import_SysPrm_AxisPrm(const char* path, Config_SystemParam* systemParam, Config_AxisParam* axisParam) {
    return ImportWith(systemParam, axisParam, true, true,
                      [&](N& c, N::SystemParam* s, N::AxisParam* a) { return c.Import(path, s, a); });
}
int Config::Import_SysPrm_AxisPrm_Axis(const char* path, Config_SystemParam* systemParam,
                                        Config_AxisParam* axisParam, int axis, AxisSelection* axes) {
    zyraApi::AxisSelection selection;
    if (!Selection(axes, &selection)) return ErrorCode::ArgumentIsNull;
    return ImportWith(systemParam, axisParam, true, true, [&](N& c, N::SystemParam* s, N::AxisParam* a) {
        return c.Import(path, s, a, axis, &selection);
    });
}

// Unlike the file-only imports, this one goes through the device's config object, so it answers
// DeviceIsNull without a device. Both error records are optional, and each one that is given is
// copied back whatever the result.
int Config::ImportAndSetAll(const char* path, Config_SystemParam* systemError, Config_AxisParam* axisError) {
    zyraApi::Config* native = NativeOf(owner_);
    if (!native) return ErrorCode::DeviceIsNull;
    std::unique_ptr<N::SystemParam> s = systemError ? std::make_unique<N::SystemParam>() : nullptr;
    std::unique_ptr<N::AxisParam> a = axisError ? std::make_unique<N::AxisParam>() : nullptr;
    // A null unique_ptr passes null for an error record the caller left out, and the native call
    // decides what that means.
    const int result = native->ImportAndSetAll(path, s.get(), a.get());
    if (systemError) systemError->SetData(s.get());
    if (axisError) axisError->SetData(a.get());
    return result;
}

}  // namespace zyraApiPython
