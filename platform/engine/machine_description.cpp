// The machine description file reader (format: platform/engine/README.md,
// "Machine description"; example: examples/machine.toml).
//
// Everything is read into a fresh description and checked before anything
// is handed back, so a file with a fault is refused whole: no half-applied
// world. Every fault names the file, the line and the reason.
#include "machine_description.h"

#include <toml++/toml.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace zyra::engine {

namespace {

// Every address and wire range below is checked against this size, so BYTE runs 0..7999 and a bit
// range ends at bit 64000.
constexpr uint32_t kImageBytes = 8000;  // each of the input and output images

// Thrown by the readers below and caught in loadMachineDescription, which turns it into
// "path:line: reason"; the readers report faults only by throwing it.
struct Fault {
    uint32_t line;
    std::string reason;
};

// Uses the line where the node's source text begins, so a fault points at the offending value
// rather than at its table.
uint32_t lineOf(const toml::node& node) { return node.source().begin.line; }

// The keys a table may have; any other is a fault (a misspelt key would
// otherwise be a switch that silently is not there).
void onlyKeys(const toml::table& t, std::initializer_list<const char*> keys, const char* what) {
    // Each key of the table is compared against the allowed names, and the first one not in the
    // list ends the read.
    for (const auto& [key, node] : t) {
        bool known = false;
        for (const char* k : keys) known = known || key.str() == k;
        if (!known) throw Fault{lineOf(node), std::string("unknown key '") + std::string(key.str()) +
                                                  "' in " + what};
    }
}

// Returns nullopt when the key is absent, so callers choose between a default and a fault. An
// integer is accepted and widened to double, so "inertia = 2" and "inertia = 2.0" read alike.
// TOML's inf and nan are refused.
std::optional<double> number(const toml::table& t, const char* key) {
    const toml::node* n = t.get(key);
    if (!n) return std::nullopt;
    double v;
    if (const auto* f = n->as_floating_point()) v = f->get();
    else if (const auto* i = n->as_integer()) v = static_cast<double>(i->get());
    else throw Fault{lineOf(*n), std::string("'") + key + "' must be a number"};
    if (!std::isfinite(v)) throw Fault{lineOf(*n), std::string("'") + key + "' must be finite"};
    return v;
}

// An absent key yields the fallback, which is not checked. A present value below zero is a fault
// at that value's line.
double nonNegative(const toml::table& t, const char* key, double fallback) {
    std::optional<double> v = number(t, key);
    if (!v) return fallback;
    if (*v < 0) throw Fault{lineOf(*t.get(key)), std::string("'") + key + "' must not be negative"};
    return *v;
}

// Unlike number(), the key is required, and a missing key is reported at the table's own line
// because there is no value to point at. A float is refused even when whole, so "index = 3.0"
// fails. The bounds are inclusive.
int64_t integer(const toml::table& t, const char* key, int64_t lo, int64_t hi, const char* what) {
    const toml::node* n = t.get(key);
    if (!n) throw Fault{lineOf(t), std::string(what) + " needs '" + key + "'"};
    const auto* i = n->as_integer();
    if (!i) throw Fault{lineOf(*n), std::string("'") + key + "' must be an integer"};
    if (i->get() < lo || i->get() > hi) {
        std::ostringstream s;
        s << "'" << key << "' must be " << lo << ".." << hi;
        throw Fault{lineOf(*n), s.str()};
    }
    return i->get();
}

// "BYTE.BIT", such as "200.3": a bit of the image.
struct BitAddress {
    uint32_t byte, bit;
};

// A valid text has one or more digits, a dot, then exactly one digit, and is at most 8 characters
// long, so the byte part has at most 6 digits and stoul cannot overflow. For example "200.3" gives
// dot 3 and size 5, so byte 200 and bit 3. "200.10" is refused because dot + 2 != 5, and "8000.0"
// is refused by the range check.
BitAddress bitAddress(const toml::node& n, const char* key) {
    const auto* s = n.as_string();
    const std::string text = s ? s->get() : std::string();
    const size_t dot = text.find('.');
    unsigned long byte = 0, bit = 0;
    bool ok = s && dot != std::string::npos && dot > 0 && dot + 2 == text.size() &&
              text.find_first_not_of("0123456789.") == std::string::npos && text.size() <= 8;
    if (ok) {
        byte = std::stoul(text.substr(0, dot));
        bit = std::stoul(text.substr(dot + 1));
        ok = byte < kImageBytes && bit <= 7;
    }
    if (!ok)
        throw Fault{lineOf(n), std::string("'") + key +
                                   "' must be \"BYTE.BIT\" with BYTE 0..7999 and BIT 0..7"};
    return {static_cast<uint32_t>(byte), static_cast<uint32_t>(bit)};
}

// An absent key yields nullptr, meaning no such entries. A single [axis] table or a plain array is
// a fault, which lets the callers treat every element as a table.
const toml::array* arrayOfTables(const toml::table& root, const char* key) {
    const toml::node* n = root.get(key);
    if (!n) return nullptr;
    const toml::array* a = n->as_array();
    if (!a || !a->is_array_of_tables())
        throw Fault{lineOf(*n), std::string("'") + key + "' must be an array of tables ([[" + key +
                                    "]])"};
    return a;
}

void readAxes(const toml::table& root, MachineDescription& d) {
    const toml::array* axes = arrayOfTables(root, "axis");
    if (!axes) return;
    // Holds the indices already read, so a second [[axis]] with the same index is refused instead
    // of overwriting the first.
    std::set<int64_t> seen;
    for (const toml::node& node : *axes) {
        const toml::table& t = *node.as_table();
        onlyKeys(t, {"index", "neg_limit", "pos_limit", "home_switch", "z_pulse_spacing",
                     "z_pulse_offset", "encoder_resolution", "inertia", "viscous_friction"},
                 "[[axis]]");
        const int64_t index = integer(t, "index", 0, MachineDescription::kAxes - 1, "[[axis]]");
        if (!seen.insert(index).second)
            throw Fault{lineOf(*t.get("index")), "axis " + std::to_string(index) + " described twice"};
        AxisWorld& a = d.axes[static_cast<size_t>(index)];
        // Each present limit sets both its flag and its value, so an absent limit keeps the
        // built-in default of "never on".
        if (auto v = number(t, "neg_limit")) a.hasNegLimit = true, a.negLimit = *v;
        if (auto v = number(t, "pos_limit")) a.hasPosLimit = true, a.posLimit = *v;
        // Compared only when both limits are present, and equal values are refused. For example
        // neg_limit 5 with pos_limit 5 is a fault reported at pos_limit's line.
        if (a.hasNegLimit && a.hasPosLimit && a.negLimit >= a.posLimit)
            throw Fault{lineOf(*t.get("pos_limit")), "'pos_limit' must lie above 'neg_limit'"};
        if (auto v = number(t, "home_switch")) a.hasHomeSwitch = true, a.homeSwitch = *v;
        a.zPulseSpacing = nonNegative(t, "z_pulse_spacing", 0);
        // z_pulse_offset may be negative, so it is read with number() and not nonNegative().
        if (auto v = number(t, "z_pulse_offset")) a.zPulseOffset = *v;
        a.encoderResolution = nonNegative(t, "encoder_resolution", 0);
        a.inertia = nonNegative(t, "inertia", 0);
        a.viscousFriction = nonNegative(t, "viscous_friction", 0);
    }
}

void readWires(const toml::table& root, MachineDescription& d) {
    const toml::array* wires = arrayOfTables(root, "wire");
    if (!wires) return;
    for (const toml::node& node : *wires) {
        const toml::table& t = *node.as_table();
        onlyKeys(t, {"output", "input", "bits", "bytes"}, "[[wire]]");
        const toml::node* out = t.get("output");
        const toml::node* in = t.get("input");
        if (!out || !in) throw Fault{lineOf(t), "[[wire]] needs 'output' and 'input'"};
        IoWire w;
        // The type of 'output' chooses the kind of wire. A string means "BYTE.BIT" for a bit wire,
        // and anything else must be an integer byte number. 'input' is then required to match the
        // same form.
        if (out->is_string()) {
            // A bit range: bits run on through the following bytes.
            if (t.get("bytes")) throw Fault{lineOf(*t.get("bytes")), "a bit wire counts 'bits'"};
            const BitAddress o = bitAddress(*out, "output"), i = bitAddress(*in, "input");
            w.bits = true;
            w.outByte = o.byte, w.outBit = o.bit, w.inByte = i.byte, w.inBit = i.bit;
            // 'bits' defaults to one bit. Its maximum of 64000 is the whole image.
            w.count = t.get("bits")
                          ? static_cast<uint32_t>(integer(t, "bits", 1, kImageBytes * 8, "[[wire]]"))
                          : 1;
            const uint64_t end = uint64_t{kImageBytes} * 8;
            // Computed in 64 bits from the absolute bit number. For example output "7999.7" with
            // bits = 1 gives 63992 + 7 + 1 = 64000, which is accepted, while bits = 2 gives 64001
            // and is refused.
            if (o.byte * 8ull + o.bit + w.count > end || i.byte * 8ull + i.bit + w.count > end)
                throw Fault{lineOf(t), "the wire runs past the end of the image"};
        } else {
            // A byte range.
            if (t.get("bits")) throw Fault{lineOf(*t.get("bits")), "a byte wire counts 'bytes'"};
            w.bits = false;
            w.outByte = static_cast<uint32_t>(integer(t, "output", 0, kImageBytes - 1, "[[wire]]"));
            w.inByte = static_cast<uint32_t>(integer(t, "input", 0, kImageBytes - 1, "[[wire]]"));
            w.count = t.get("bytes")
                          ? static_cast<uint32_t>(integer(t, "bytes", 1, kImageBytes, "[[wire]]"))
                          : 1;
            // The sum stays within uint32, at most 7999 + 8000. For example byte 7990 with bytes =
            // 10 ends exactly at 8000 and is accepted.
            if (w.outByte + w.count > kImageBytes || w.inByte + w.count > kImageBytes)
                throw Fault{lineOf(t), "the wire runs past the end of the image"};
        }
        d.wires.push_back(w);
    }
}

void readCams(const toml::table& root, MachineDescription& d) {
    const toml::array* cams = arrayOfTables(root, "cam");
    if (!cams) return;
    for (const toml::node& node : *cams) {
        const toml::table& t = *node.as_table();
        onlyKeys(t, {"input", "axis", "from", "to"}, "[[cam]]");
        const toml::node* in = t.get("input");
        if (!in) throw Fault{lineOf(t), "[[cam]] needs 'input'"};
        const BitAddress i = bitAddress(*in, "input");
        IoCam c;
        c.inByte = i.byte, c.inBit = i.bit;
        c.axis = static_cast<uint32_t>(integer(t, "axis", 0, MachineDescription::kAxes - 1, "[[cam]]"));
        const std::optional<double> from = number(t, "from"), to = number(t, "to");
        if (!from || !to) throw Fault{lineOf(t), "[[cam]] needs 'from' and 'to'"};
        // from == to is allowed, giving a cam that is on at a single position.
        if (*from > *to) throw Fault{lineOf(*t.get("to")), "'to' must not lie below 'from'"};
        c.from = *from, c.to = *to;
        d.cams.push_back(c);
    }
}

}  // namespace

// The result is built in a local description and copied to *out only after every section has been
// read and checked. Any Fault therefore leaves *out as it was, and error may be null. Parse errors
// are reported at the line the parser gives.
bool loadMachineDescription(const std::string& path, MachineDescription* out, std::string* error) {
    auto fail = [&](uint32_t line, const std::string& reason) {
        if (error) *error = path + ":" + std::to_string(line) + ": " + reason;
        return false;
    };
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        const std::string what(e.description());
        // A file that cannot be opened is reported as such, at line 0.
        return fail(e.source().begin.line, what);
    }
    MachineDescription d;
    try {
        // Top-level keys are checked before any section is read, so a misspelt table name is
        // reported even when the other sections hold faults too.
        for (const auto& [key, node] : root)
            if (key.str() != "axis" && key.str() != "wire" && key.str() != "cam")
                throw Fault{lineOf(node), "unknown table '" + std::string(key.str()) + "'"};
        // Each section reader returns at once when its key is absent, so an empty file yields the
        // default description.
        readAxes(root, d);
        readWires(root, d);
        readCams(root, d);
    } catch (const Fault& f) {
        return fail(f.line, f.reason);
    }
    // out may be null, in which case the file is only checked.
    if (out) *out = std::move(d);
    return true;
}

}  // namespace zyra::engine
