// The XML parameter file of Config: Export, Import, GetAndExportAll and
// ImportAndSetAll. The writer and the reader are the library's own and
// small: the file format is fixed to the byte (declaration, TAB indentation,
// CR LF line ends, no final line break, doubles as "%lf" in the C locale
// whatever the process locale), and both are driven by the element tables of
// ConfigTables.h.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

#include "ConfigTables.h"
#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "Text.h"
#include "Wire.h"
#include "zyraApi/Config.h"

namespace zyraApi {

using namespace coremotion;
namespace P = coremotion::params;

namespace {

// A path must take fewer than 260 UTF-16 units: 259 units pass CheckPathFits, and 260 are refused.
constexpr size_t kPathUnits = 260;   // the path buffer, its zero included
constexpr size_t kMaxAttribute = 64; // attribute names and values
constexpr size_t kMaxText = 512;     // element text kept
constexpr size_t kAllImageSize = P::kSystemImageSize + P::kAxisImageSize;  // 94 904

// The unsigned cast turns a negative axis into a large value, so one compare refuses both ends.
// Both -1 and maxAxes fail.
bool IsAxis(int32_t axis) { return static_cast<uint32_t>(axis) < constants::maxAxes; }

// The path's length in UTF-16 units, or 1564 when it is no valid text.
int32_t PathUnits(const char* path, size_t* units) {
    const size_t bytes = std::strlen(path);
    // bytes + 1 units always suffice, because a UTF-8 sequence of k bytes yields at most k UTF-16
    // units. For example, a 4-byte character becomes a surrogate pair.
    std::unique_ptr<char16_t[]> wide(new char16_t[bytes + 1]);
    if (!text::Utf8ToUtf16(path, wide.get(), bytes + 1)) return ErrorCode::StringConversionError;
    *units = text::Length16(wide.get());
    return 0;
}

// A path that does not fit the 260-unit buffer is refused, never cut to a
// different file or folder.
int32_t CheckPathFits(size_t units) { return units < kPathUnits ? 0 : ErrorCode::BufferTooSmall; }

// ---------------------------------------------------------------- writing

struct Writer {
    // The document text built so far.
    std::string out;
    // The current nesting depth; each level adds one TAB of indentation.
    int level = 0;

    // Each line starts with CR LF rather than ending with one. This keeps the declaration on the
    // first line and leaves the document without a final line break.
    void line(const std::string& body) {
        out += "\r\n";
        out.append(static_cast<size_t>(level), '\t');
        out += body;
    }
    // Depth rises after the start tag, so children are indented one TAB deeper. close lowers it
    // first, which aligns the end tag with its start tag.
    void open(const std::string& name, const std::string& attributes = "") {
        line("<" + name + attributes + ">");
        ++level;
    }
    void close(const std::string& name) {
        --level;
        line("</" + name + ">");
    }
    // A value element sits on one line at the current depth, with its text inserted as given.
    void value(const char* name, const std::string& text) {
        line(std::string("<") + name + ">" + text + "</" + name + ">");
    }
};

// "%lf" in the C locale: six digits after the point.
std::string FormatDouble(double v) {
    char buffer[400];
    // std::to_chars ignores the locale, so the decimal point is always '.', and 1.5 gives
    // "1.500000". 400 bytes hold the largest double in fixed notation: 309 integer digits plus
    // sign, point and six decimals.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0.000000");
}

int32_t Load32(const uint8_t* p) {
    int32_t v;
    // memcpy reads the 4 bytes in native order without requiring p to be aligned.
    std::memcpy(&v, p, 4);
    return v;
}

// One value as the file writes it: doubles "%lf", every integral value "%d"
// (unsigned 32-bit as signed, bytes as stored, the polarity as a signed byte).
std::string FormatValue(P::Kind kind, const uint8_t* value) {
    switch (kind) {
    case P::Kind::F64: {
        double v;
        std::memcpy(&v, value, 8);
        return FormatDouble(v);
    }
    case P::Kind::I32:
    case P::Kind::U32:
    case P::Kind::Enum:
        // Unsigned and enum fields go through the signed load, so 4294967295 is written as "-1".
        return std::to_string(Load32(value));
    case P::Kind::I8:
        // I8 is signed, so byte 0xFF writes "-1". The same byte as U8 or Flag writes "255" through
        // the unsigned *value.
        return std::to_string(static_cast<int8_t>(*value));
    case P::Kind::Flag:
    case P::Kind::U8:
        return std::to_string(*value);
    }
    // Reached only for a kind the switch does not list.
    return "0";
}

// fields[k].native is the field's byte offset in the record. Values appear in table order.
void WriteFields(Writer& w, const P::Field* fields, size_t count, const uint8_t* record) {
    for (size_t k = 0; k < count; ++k)
        w.value(fields[k].name, FormatValue(fields[k].kind, record + fields[k].native));
}

// Each table call refills n with that table's field count.
void WriteGlobals(Writer& w, const Config::SystemParam& p) {
    size_t n = 0;
    w.open("GlobalParameters");
    w.open("FlightRecorderParam");
    const P::Field* fr = P::FlightRecorderGlobals(&n);
    WriteFields(w, fr, n, reinterpret_cast<const uint8_t*>(&p.flightRecorderParam));
    w.close("FlightRecorderParam");
    w.open("EmergencyStopParam");
    const P::Field* es = P::EmergencyStopGlobals(&n);
    WriteFields(w, es, n, reinterpret_cast<const uint8_t*>(&p.emergencyStopParam));
    w.close("EmergencyStopParam");
    w.close("GlobalParameters");
}

void WriteAxis(Writer& w, const Config::SystemParam* sys, const Config::AxisParam* ax, size_t axis) {
    // The axis is written as a decimal attribute such as Axis="3", which AxisOf reads back on
    // import.
    w.open("AxisParameters", " Axis=\"" + std::to_string(axis) + "\"");
    if (sys) {
        for (size_t g = 0; g < P::kGroupCount; ++g) {
            const P::Group& group = P::Groups()[g];
            w.open(group.name);
            // GroupRecord gives the group's record for this axis, and the group's field offsets
            // index into it.
            WriteFields(w, group.fields, group.count, P::GroupRecord(group, sys, axis));
            w.close(group.name);
        }
        w.open("FlightRecorderParam");
        w.value(P::kCollectFlag.name,
                FormatValue(P::Kind::Flag, &sys->flightRecorderParam.collectAxisFlightRecorderData[axis]));
        w.close("FlightRecorderParam");
        w.open("EmergencyStopParam");
        w.value(P::kEStopDec.name, FormatValue(P::Kind::F64, reinterpret_cast<const uint8_t*>(
                                                                 &sys->emergencyStopParam.eStopDec[axis])));
        w.close("EmergencyStopParam");
    }
    if (ax) {
        size_t n = 0;
        const P::AxisField* fields = P::AxisFields(&n);
        const auto* r = reinterpret_cast<const uint8_t*>(ax);
        w.open("AxisParam");
        for (size_t k = 0; k < n; ++k)
            w.value(fields[k].name,
                    FormatValue(fields[k].kind, r + fields[k].native + P::kKindSize(fields[k].kind) * axis));
        w.close("AxisParam");
    }
    w.close("AxisParameters");
}

// The whole document; axis < 0: every axis (and the globals when sys is given).
std::string BuildDocument(const Config::SystemParam* sys, const Config::AxisParam* ax, int32_t axis) {
    Writer w;
    // No line break follows the declaration here, because Writer::line supplies one before the
    // root.
    w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    w.open("Parameters", " ver=\"1.00\"");
    if (axis < 0) {
        // Globals precede all axes. Without sys each AxisParameters holds only AxisParam; without
        // ax it holds only the groups.
        if (sys) WriteGlobals(w, *sys);
        // An all-axes export writes kAxes AxisParameters elements, one per axis, in order.
        for (size_t i = 0; i < Config::kAxes; ++i) WriteAxis(w, sys, ax, i);
    } else {
        WriteAxis(w, sys, ax, static_cast<size_t>(axis));
    }
    w.close("Parameters");
    return w.out;
}

int32_t WriteFile(std::FILE* f, const std::string& document) {
    // The file is closed even when the write falls short. A failure in either step, including the
    // close that may flush buffered data, gives FileOperationFailed.
    const bool written = std::fwrite(document.data(), 1, document.size(), f) == document.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed ? 0 : ErrorCode::FileOperationFailed;
}

int32_t ExportFile(const char* path, const Config::SystemParam* sys, const Config::AxisParam* ax,
                   int32_t axis, bool oneAxis) {
    // Checks run in a fixed order: null path, text conversion, axis range (one-axis only), then
    // path length. The file is opened only after all of them pass, so a refused call creates or
    // truncates nothing.
    if (!path) return ErrorCode::ArgumentIsNull;
    size_t units = 0;
    if (int32_t result = PathUnits(path, &units)) return result;
    if (oneAxis && !IsAxis(axis)) return CoreMotionErrorCode::AxisArgumentOutOfRange;
    if (int32_t result = CheckPathFits(units)) return result;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return ErrorCode::FileOperationFailed;
    // Opening with "wb" truncates an existing file before the document is written.
    return WriteFile(f, BuildDocument(sys, ax, oneAxis ? axis : -1));
}

// ---------------------------------------------------------------- reading

struct Node {
    std::string name;
    // Kept in file order; Reader keeps only the first of a repeated attribute name.
    std::vector<std::pair<std::string, std::string>> attributes;
    // Only the element's first text run is kept; later runs between children are dropped.
    std::string text;
    // Tells an element with no text apart from one whose text is empty. ReadValue parses only when
    // this is set.
    bool hasText = false;
    std::vector<Node> children;

    // Linear search that returns the first match, or nullptr when the key is absent.
    const std::string* attribute(const char* key) const {
        for (const auto& a : attributes)
            if (a.first == key) return &a.second;
        return nullptr;
    }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The reader: a tree of elements from the file's text.
class Reader {
public:
    // s_ refers to the caller's string, which must outlive the Reader. ReadTree uses a temporary
    // Reader within a single expression.
    explicit Reader(const std::string& s) : s_(s) {}

    // 0, or 65542 for no root element or a mismatched end tag. complete:
    // the root's end tag was read (otherwise the file ended before it and
    // the tree holds what was read).
    int32_t parse(Node* root, bool* complete) {
        *complete = false;
        // Before the root: declarations <?...?> and items <!...>.
        for (;;) {
            skipSpace();
            if (at("<?")) {
                // A missing terminator runs to the end of the text, after which no root follows
                // and parse fails.
                skipPast("?>");
            } else if (at("<!--")) {
                skipPast("-->");
            } else if (at("<!")) {
                skipPast(">");
            } else {
                break;
            }
        }
        // Anything but a start tag here is a parse error. That includes text, an end tag, and an
        // empty or whitespace-only file.
        if (!at("<") || at("</")) return CoreMotionErrorCode::ParameterFileParseError;
        return element(root, complete);
    }

private:
    // At the end of the text the compare fails for any non-empty t, so at() is false there.
    bool at(const char* t) const { return s_.compare(i_, std::strlen(t), t) == 0; }
    bool end() const { return i_ >= s_.size(); }
    void skipSpace() {
        while (!end() && IsSpace(s_[i_])) ++i_;
    }
    void skipPast(const char* t) {
        const size_t k = s_.find(t, i_);
        // A missing terminator consumes the rest of the text.
        i_ = k == std::string::npos ? s_.size() : k + std::strlen(t);
    }
    // The name stops at white space, '>' or '/'. It can be empty, as in "< a>".
    std::string name() {
        std::string n;
        while (!end() && !IsSpace(s_[i_]) && s_[i_] != '>' && s_[i_] != '/') n += s_[i_++];
        return n;
    }

    // At '<' of a start tag. complete: its end tag (or "/>") was read.
    int32_t element(Node* node, bool* complete) {
        ++i_;
        node->name = name();
        // Attributes, up to '>' or "/>".
        for (;;) {
            skipSpace();
            // Text that ends inside a start tag returns success with complete still false.
            if (end()) return 0;
            // A self-closing element has no content, so it is complete at once.
            if (at("/>")) {
                i_ += 2;
                *complete = true;
                return 0;
            }
            if (s_[i_] == '>') {
                ++i_;
                break;
            }
            std::string key;
            while (!end() && s_[i_] != '=' && s_[i_] != '>' && !at("/>")) key += s_[i_++];
            while (!key.empty() && IsSpace(key.back())) key.pop_back();
            if (end() || s_[i_] != '=') continue;  // a name without value: ignored
            ++i_;
            skipSpace();
            std::string value;
            // Only a double-quoted value is read; any other form leaves value empty.
            if (!end() && s_[i_] == '"') {
                ++i_;
                while (!end() && s_[i_] != '"') value += s_[i_++];
                // An unterminated quote runs to the end of the text.
                if (!end()) ++i_;
            }
            // Names and values are cut to 64 characters, and a repeated name keeps its first
            // value.
            key.resize(std::min(key.size(), kMaxAttribute));
            value.resize(std::min(value.size(), kMaxAttribute));
            if (!node->attribute(key.c_str())) node->attributes.emplace_back(key, value);
        }
        // Content: children, comments and text, up to the end tag.
        for (;;) {
            skipSpace();
            if (end()) return 0;  // the file ended inside this element
            if (at("<!--")) {
                skipPast("-->");
            } else if (at("</")) {
                i_ += 2;
                skipSpace();
                // The end tag's name may have white space around it, as in "</ Axis >".
                const std::string closing = name();
                skipSpace();
                // It must match this element's own name. An end tag for an outer element while
                // this one is open is a parse error.
                if (closing != node->name) return CoreMotionErrorCode::ParameterFileParseError;
                // Without a closing '>' the element counts as incomplete.
                if (!end() && s_[i_] == '>') {
                    ++i_;
                    *complete = true;
                }
                return 0;
            } else if (at("<?") || at("<!")) {
                // Other declarations and <!...> items inside content are skipped up to the next
                // '>'.
                skipPast(">");
            } else if (s_[i_] == '<') {
                node->children.emplace_back();
                bool childComplete = false;
                if (int32_t result = element(&node->children.back(), &childComplete)) return result;
                // An incomplete child ends this element too. Incompleteness therefore propagates
                // up to the root, and parsing stops there.
                if (!childComplete) return 0;
            } else {
                std::string t;
                // Text runs up to the next '<'. Leading white space was already skipped, trailing
                // white space is kept, CR and LF are dropped anywhere, and at most 512 characters
                // are kept.
                while (!end() && s_[i_] != '<') {
                    const char c = s_[i_++];
                    if (c != '\r' && c != '\n' && t.size() < kMaxText) t += c;
                }
                if (!node->hasText) {
                    node->text = t;
                    node->hasText = true;
                }
            }
        }
    }

    const std::string& s_;
    size_t i_ = 0;
};

const Node* FindFirst(const Node& from, const char* name) {
    // Searches depth-first in pre-order, starting with the node itself; the first match wins.
    if (from.name == name) return &from;
    for (const Node& child : from.children)
        if (const Node* found = FindFirst(child, name)) return found;
    return nullptr;
}

// The parent of the first element of this name (depth-first), and its index.
bool FindFirstWithParent(const Node& from, const char* name, const Node** parent, size_t* index) {
    // Tests each child before descending into it and never matches the node itself. ApplyTree
    // handles a root named AxisParameters separately.
    for (size_t k = 0; k < from.children.size(); ++k) {
        if (from.children[k].name == name) {
            *parent = &from;
            *index = k;
            return true;
        }
        if (FindFirstWithParent(from.children[k], name, parent, index)) return true;
    }
    return false;
}

// The C locale, for "%lf" whatever the process locale.
locale_t CLocale() {
    // Created once on the first call and kept for the life of the process. The static
    // initialization runs only once, even with concurrent callers.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool ParseDouble(const std::string& t, double* v) {
    const char* s = t.c_str();
    char* stop = nullptr;
    // strtod_l skips leading white space and reads the longest numeric prefix, so "2.5abc" gives
    // 2.5. The text is refused only when nothing is read.
    const double d = strtod_l(s, &stop, CLocale());
    if (stop == s) return false;
    *v = d;
    return true;
}

// "%d" and "%u": leading white space, a sign, decimal digits; the low 32
// bits of the value (so "-1" read as unsigned is 4294967295).
bool ParseInteger(const std::string& t, uint32_t* v) {
    size_t k = 0;
    while (k < t.size() && (IsSpace(t[k]) || t[k] == '\v' || t[k] == '\f')) ++k;
    bool negative = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
    // At least one digit must follow the optional sign, so "", "+" and "x" all fail.
    if (k >= t.size() || t[k] < '0' || t[k] > '9') return false;
    uint64_t value = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') value = value * 10 + static_cast<uint64_t>(t[k++] - '0');
    // Two's complement negation in 64 bits; the cast below keeps the low 32 bits.
    if (negative) value = ~value + 1;
    *v = static_cast<uint32_t>(value);
    return true;
}

// One value into the native field. global: the value is read as "%d" into
// an integer that starts at 0 and stored in the field's own width.
void ReadValue(P::Kind kind, const Node& element, uint8_t* field, bool global) {
    const std::string& t = element.text;  // no text: does not parse
    const bool byteField = kind == P::Kind::Flag || kind == P::Kind::I8 || kind == P::Kind::U8;
    // A double that does not parse leaves the field unchanged.
    if (kind == P::Kind::F64 && !global) {
        double d = 0;
        if (element.hasText && ParseDouble(t, &d)) std::memcpy(field, &d, 8);
        return;
    }
    uint32_t v = 0;
    const bool parsed = element.hasText && ParseInteger(t, &v);
    // Byte fields are always written: 0 when unparsed, and otherwise the low 8 bits, so "300"
    // stores 44.
    if (byteField) {
        *field = static_cast<uint8_t>(parsed ? v : 0);
    } else if (global) {
        // In a global field an unparsed value stores 0. In a per-axis 4-byte field, an unparsed
        // value leaves the old contents.
        if (!parsed) v = 0;
        std::memcpy(field, &v, 4);
    } else if (parsed) {
        std::memcpy(field, &v, 4);
    }
}

void ReadFields(const Node& group, const P::Field* fields, size_t count, uint8_t* record, bool global,
                size_t stride = 0, size_t index = 0) {
    // Each child element is matched to the table by name, and the first matching field takes it.
    // Table fields with no element stay unchanged, and a repeated element is applied again, so its
    // last copy wins.
    for (const Node& element : group.children)
        for (size_t k = 0; k < count; ++k)
            if (element.name == fields[k].name) {
                // stride * index selects one entry of an array field: stride 1 for the flag byte
                // array, 8 for the eStopDec doubles.
                ReadValue(fields[k].kind, element, record + fields[k].native + stride * index, global);
                break;
            }
}

// Applies one AxisParameters element to axis i.
void ApplyAxis(const Node& candidate, Config::SystemParam* sys, Config::AxisParam* ax, size_t i) {
    // Every child group is tested against all names, so a group repeated inside the element is
    // applied each time.
    for (const Node& group : candidate.children) {
        if (sys) {
            for (size_t g = 0; g < P::kGroupCount; ++g) {
                const P::Group& gr = P::Groups()[g];
                // Per-axis values are read with global false, so unparsed 4-byte values keep their
                // old contents.
                if (group.name == gr.name) ReadFields(group, gr.fields, gr.count, P::GroupRecord(gr, sys, i), false);
            }
            if (group.name == "FlightRecorderParam")
                ReadFields(group, &P::kCollectFlag, 1, reinterpret_cast<uint8_t*>(&sys->flightRecorderParam),
                           false, 1, i);
            if (group.name == "EmergencyStopParam")
                ReadFields(group, &P::kEStopDec, 1, reinterpret_cast<uint8_t*>(&sys->emergencyStopParam), false,
                           8, i);
        }
        if (ax && group.name == "AxisParam") {
            size_t n = 0;
            const P::AxisField* fields = P::AxisFields(&n);
            auto* r = reinterpret_cast<uint8_t*>(ax);
            for (const Node& element : group.children)
                for (size_t k = 0; k < n; ++k)
                    if (element.name == fields[k].name) {
                        // Same addressing as WriteAxis: native + kindSize * i.
                        ReadValue(fields[k].kind, element, r + fields[k].native + P::kKindSize(fields[k].kind) * i,
                                  false);
                        break;
                    }
        }
    }
}

// Only the first GlobalParameters element in the tree is used, and sys must be non-null.
void ApplyGlobals(const Node& root, Config::SystemParam* sys) {
    const Node* globals = FindFirst(root, "GlobalParameters");
    if (!globals) return;
    size_t n = 0;
    for (const Node& child : globals->children) {
        // FindFirst also searches each child's descendants. The first child that is, or contains,
        // a FlightRecorderParam supplies the values, and the loop stops there.
        if (const Node* fr = FindFirst(child, "FlightRecorderParam")) {
            const P::Field* fields = P::FlightRecorderGlobals(&n);
            ReadFields(*fr, fields, n, reinterpret_cast<uint8_t*>(&sys->flightRecorderParam), true);
            break;
        }
    }
    for (const Node& child : globals->children) {
        if (const Node* es = FindFirst(child, "EmergencyStopParam")) {
            const P::Field* fields = P::EmergencyStopGlobals(&n);
            // With global true, unparsed 4-byte values become 0.
            ReadFields(*es, fields, n, reinterpret_cast<uint8_t*>(&sys->emergencyStopParam), true);
            break;
        }
    }
}

// Leading digits of the Axis attribute ("02" is 2, "x" is 0).
int32_t AxisOf(const std::string& value) {
    uint32_t v = 0;
    // "-1" reads as 4294967295, which the cast turns into -1, and IsAxis then refuses it.
    return ParseInteger(value, &v) ? static_cast<int32_t>(v) : 0;
}

// Reads the file into a tree: 1562 when it cannot be read, 65542, 1539.
int32_t ReadTree(const char* path, Node* root, bool* complete) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return ErrorCode::FileOperationFailed;
    std::string content;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return ErrorCode::FileOperationFailed;
    // An incomplete tree is not an error here; complete reports it to the caller.
    if (int32_t result = Reader(content).parse(root, complete)) return result;
    const Node* parameters = FindFirst(*root, "Parameters");
    const std::string* ver = parameters ? parameters->attribute("ver") : nullptr;
    // The first Parameters element anywhere must carry ver exactly "1.00". A missing attribute, or
    // one like "1.0", fails.
    if (!ver || *ver != "1.00") return ErrorCode::VersionCheckError;
    return 0;
}

// Lays the tree over the records. axis < 0: every axis (and the globals
// when readGlobals); else the axis, then the selected axes.
void ApplyTree(const Node& root, Config::SystemParam* sys, Config::AxisParam* ax, int32_t axis,
               const AxisSelection* also, bool readGlobals) {
    // Globals are applied before any axis.
    if (sys && readGlobals) ApplyGlobals(root, sys);
    const Node* parent = nullptr;
    size_t first = 0;
    std::vector<const Node*> candidates;
    if (root.name == "AxisParameters") {
        candidates.push_back(&root);
    } else if (FindFirstWithParent(root, "AxisParameters", &parent, &first)) {
        // The candidates are the first AxisParameters found and its later siblings under the same
        // parent. AxisParameters elements elsewhere are ignored.
        for (size_t k = first; k < parent->children.size(); ++k)
            if (parent->children[k].name == "AxisParameters") candidates.push_back(&parent->children[k]);
    }
    for (const Node* c : candidates) {
        const std::string* value = c->attribute("Axis");
        // Candidates without an Axis attribute are skipped.
        if (!value) continue;
        const int32_t a = AxisOf(*value);
        if (axis < 0) {
            // Each candidate goes to the axis it names, and out-of-range axes are skipped. A later
            // element for the same axis overwrites the earlier values.
            if (IsAxis(a)) ApplyAxis(*c, sys, ax, static_cast<size_t>(a));
        } else if (a == axis) {
            ApplyAxis(*c, sys, ax, static_cast<size_t>(axis));
            const int32_t count = also ? also->axisCount : 0;
            // The element for the chosen axis is also applied to every selected axis, copying its
            // values. ImportFile has already range-checked those axes.
            for (int32_t k = 0; k < count; ++k) ApplyAxis(*c, sys, ax, static_cast<size_t>(also->axis[k]));
        }
    }
}

int32_t ImportFile(const char* path, Config::SystemParam* sys, Config::AxisParam* ax, int32_t axis,
                   bool oneAxis, const AxisSelection* also) {
    if (!path) return ErrorCode::ArgumentIsNull;
    size_t units = 0;
    if (int32_t result = PathUnits(path, &units)) return result;
    if (oneAxis) {
        if (!IsAxis(axis)) return CoreMotionErrorCode::AxisArgumentOutOfRange;
        if (also) {
            // The selection is checked only for one-axis imports. A negative count becomes large
            // through the unsigned cast and is refused.
            if (static_cast<uint32_t>(also->axisCount) > constants::maxAxes)
                return ErrorCode::AxisCountOutOfRange;
            for (int32_t k = 0; k < also->axisCount; ++k)
                if (!IsAxis(also->axis[k])) return CoreMotionErrorCode::AxisArgumentOutOfRange;
        }
    }
    // The path length is checked after the arguments and before the file is read.
    if (int32_t result = CheckPathFits(units)) return result;
    Node root;
    bool complete = false;
    if (int32_t result = ReadTree(path, &root, &complete)) return result;
    // Globals are read only for an all-axes import. An incomplete tree is still applied here.
    ApplyTree(root, sys, ax, oneAxis ? axis : -1, also, !oneAxis);
    return 0;
}

}  // namespace

int32_t Config::Export(const char* path, const AxisParam* axisParam) {
    if (!axisParam) return ErrorCode::ArgumentIsNull;
    // The axis value 0 is unused because oneAxis is false.
    return ExportFile(path, nullptr, axisParam, 0, false);
}
int32_t Config::Export(const char* path, const AxisParam* axisParam, int32_t axis) {
    if (!axisParam) return ErrorCode::ArgumentIsNull;
    return ExportFile(path, nullptr, axisParam, axis, true);
}
int32_t Config::Export(const char* path, const SystemParam* systemParam) {
    if (!systemParam) return ErrorCode::ArgumentIsNull;
    return ExportFile(path, systemParam, nullptr, 0, false);
}
int32_t Config::Export(const char* path, const SystemParam* systemParam, int32_t axis) {
    if (!systemParam) return ErrorCode::ArgumentIsNull;
    return ExportFile(path, systemParam, nullptr, axis, true);
}
int32_t Config::Export(const char* path, const SystemParam* systemParam, const AxisParam* axisParam) {
    if (!systemParam || !axisParam) return ErrorCode::ArgumentIsNull;
    return ExportFile(path, systemParam, axisParam, 0, false);
}
int32_t Config::Export(const char* path, const SystemParam* systemParam, const AxisParam* axisParam,
                       int32_t axis) {
    if (!systemParam || !axisParam) return ErrorCode::ArgumentIsNull;
    return ExportFile(path, systemParam, axisParam, axis, true);
}

int32_t Config::Import(const char* path, AxisParam* axisParam) {
    if (!axisParam) return ErrorCode::ArgumentIsNull;
    return ImportFile(path, nullptr, axisParam, 0, false, nullptr);
}
int32_t Config::Import(const char* path, AxisParam* axisParam, int32_t axis, const AxisSelection* also) {
    if (!axisParam) return ErrorCode::ArgumentIsNull;
    return ImportFile(path, nullptr, axisParam, axis, true, also);
}
int32_t Config::Import(const char* path, SystemParam* systemParam) {
    if (!systemParam) return ErrorCode::ArgumentIsNull;
    return ImportFile(path, systemParam, nullptr, 0, false, nullptr);
}
int32_t Config::Import(const char* path, SystemParam* systemParam, int32_t axis, const AxisSelection* also) {
    if (!systemParam) return ErrorCode::ArgumentIsNull;
    return ImportFile(path, systemParam, nullptr, axis, true, also);
}
int32_t Config::Import(const char* path, SystemParam* systemParam, AxisParam* axisParam) {
    if (!systemParam || !axisParam) return ErrorCode::ArgumentIsNull;
    return ImportFile(path, systemParam, axisParam, 0, false, nullptr);
}
int32_t Config::Import(const char* path, SystemParam* systemParam, AxisParam* axisParam, int32_t axis,
                       const AxisSelection* also) {
    if (!systemParam || !axisParam) return ErrorCode::ArgumentIsNull;
    return ImportFile(path, systemParam, axisParam, axis, true, also);
}

int32_t Config::GetAndExportAll(const char* path) {
    // The engine state is checked before the path.
    if (int32_t result = Access::Check(core_)) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    size_t units = 0;
    if (int32_t result = PathUnits(path, &units)) return result;
    wire::Record out(kAllImageSize);
    // The engine is queried before the length check, so a path that is too long is refused after
    // the query but before any file is opened.
    if (int32_t result = Access::Send(core_, kGetAllParamsForFile, nullptr, &out)) return result;
    if (int32_t result = CheckPathFits(units)) return result;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return ErrorCode::FileOperationFailed;
    auto sys = std::make_unique<SystemParam>();
    auto ax = std::make_unique<AxisParam>();
    // The image holds the system parameters first, then the axis parameters starting at
    // kSystemImageSize.
    P::GetSystem(out.data(), sys.get());
    P::GetAxis(out.data() + P::kSystemImageSize, ax.get());
    return WriteFile(f, BuildDocument(sys.get(), ax.get(), -1));
}

int32_t Config::ImportAndSetAll(const char* path, SystemParam* systemError, AxisParam* axisError) {
    if (int32_t result = Access::Check(core_)) return result;
    // The error outputs are reset before any check, so after an early return they hold default
    // values.
    if (systemError) *systemError = SystemParam{};
    if (axisError) *axisError = AxisParam{};
    if (!path) return ErrorCode::ArgumentIsNull;
    size_t units = 0;
    if (int32_t result = PathUnits(path, &units)) return result;
    wire::Record current(kAllImageSize);
    // The engine's current settings form the base, so parameters the file does not mention are
    // sent back unchanged.
    if (int32_t result = Access::Send(core_, kGetAllParamsForFile, nullptr, &current)) return result;
    if (int32_t result = CheckPathFits(units)) return result;
    auto sys = std::make_unique<SystemParam>();
    auto ax = std::make_unique<AxisParam>();
    P::GetSystem(current.data(), sys.get());
    P::GetAxis(current.data() + P::kSystemImageSize, ax.get());
    // Any failure to read, parse or accept the file sends nothing; a file
    // whose root never closes is refused too rather than half applied.
    Node root;
    bool complete = false;
    // Every read, parse or version failure maps to FileOperationFailed here.
    if (ReadTree(path, &root, &complete) != 0 || !complete) return ErrorCode::FileOperationFailed;
    ApplyTree(root, sys.get(), ax.get(), -1, nullptr, true);
    wire::Record in(kAllImageSize), out(kAllImageSize);
    P::PutSystem(*sys, in.data());
    P::PutAxis(*ax, in.data() + P::kSystemImageSize);
    const int32_t result = Access::Send(core_, kImportAndSetAll, &in, &out);
    // The error outputs are filled from the reply whatever the result.
    if (systemError) P::GetSystem(out.data(), systemError);
    if (axisError) P::GetAxis(out.data() + P::kSystemImageSize, axisError);
    return result;
}

}  // namespace zyraApi
