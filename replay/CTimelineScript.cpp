// CTimelineScript: reads an AVM1 action list into timeline steps, or says what else it does.
#include "CTimelineScript.h"

#include "ByteReader.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Action codes. Codes from 0x80 on carry a U16 length and that many bytes.
constexpr uint8_t kEnd = 0x00;
constexpr uint8_t kNextFrame = 0x04;
constexpr uint8_t kPrevFrame = 0x05;
constexpr uint8_t kPlay = 0x06;
constexpr uint8_t kStop = 0x07;
constexpr uint8_t kStopSounds = 0x09;
constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetTarget2 = 0x20;
constexpr uint8_t kGetProperty = 0x22;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kStartDrag = 0x27;
constexpr uint8_t kEndDrag = 0x28;
constexpr uint8_t kRandomNumber = 0x30;
constexpr uint8_t kGetTime = 0x34;
constexpr uint8_t kCallFunction = 0x3D;
constexpr uint8_t kNewObject = 0x40;
constexpr uint8_t kPushDuplicate = 0x4C;
constexpr uint8_t kStackSwap = 0x4D;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint8_t kNewMethod = 0x53;
constexpr uint8_t kHasLength = 0x80;
constexpr uint8_t kGotoFrame = 0x81;  // U16 frame (0-based); stops
constexpr uint8_t kGetUrl = 0x83;
constexpr uint8_t kConstantPool = 0x88;   // U16 count, that many strings
constexpr uint8_t kWaitForFrame = 0x8A;   // U16 frame, U8 actions to skip when not loaded
constexpr uint8_t kSetTarget = 0x8B;      // string
constexpr uint8_t kGoToLabel = 0x8C;      // string; stops
constexpr uint8_t kWaitForFrame2 = 0x8D;  // U8 actions to skip; the frame is popped
constexpr uint8_t kPush = 0x96;
constexpr uint8_t kGetUrl2 = 0x9A;
constexpr uint8_t kGotoFrame2 = 0x9F;  // U8 flags, U16 scene bias when flagged; the frame is popped

// GotoFrame2's flags.
constexpr uint8_t kGotoPlay = 0x01;
constexpr uint8_t kGotoSceneBias = 0x02;

// Push value types.
constexpr uint8_t kPushString = 0;
constexpr uint8_t kPushFloat = 1;
constexpr uint8_t kPushNull = 2;
constexpr uint8_t kPushUndefined = 3;
constexpr uint8_t kPushRegister = 4;
constexpr uint8_t kPushBoolean = 5;
constexpr uint8_t kPushDouble = 6;  // the high 32 bits first, each half little-endian
constexpr uint8_t kPushInteger = 7;
constexpr uint8_t kPushConstant8 = 8;
constexpr uint8_t kPushConstant16 = 9;

// The mouse properties of GetProperty.
constexpr double kPropertyXMouse = 20;
constexpr double kPropertyYMouse = 21;

// Names that tell what a script reads, compared without case.
struct Hint {
    // Must be written in lower case: HintOfTop lowers only the script's side of the comparison.
    const char* name;
    CTimelineScript::Verdict verdict;
};
using V = CTimelineScript::Verdict;
// Names are compared whole, so "Key" matches "key" but "keyCount" does not.
const Hint kHints[] = {
    {"gettimer", V::kClock},
    {"date", V::kClock},
    {"random", V::kRandom},
    {"_xmouse", V::kMouse},
    {"_ymouse", V::kMouse},
    {"mouse", V::kMouse},
    {"startdrag", V::kMouse},
    {"key", V::kKeys},
    {"sound", V::kSound},
    {"loadmovie", V::kNetwork},
    {"loadmovienum", V::kNetwork},
    {"loadvariables", V::kNetwork},
    {"loadvariablesnum", V::kNetwork},
    {"geturl", V::kNetwork},
    {"loadvars", V::kNetwork},
    {"xml", V::kNetwork},
    {"xmlsocket", V::kNetwork},
    {"netconnection", V::kNetwork},
    {"netstream", V::kNetwork},
    {"moviecliploader", V::kNetwork},
    {"loadclip", V::kNetwork},
    {"sendandload", V::kNetwork},
    {"sharedobject", V::kSharedObject},
    {"getlocal", V::kSharedObject},
};

// A null-terminated string at reader's position; false when it has no end.
bool ReadString(ByteReader& reader, const uint8_t* data, std::string& out)
{
    // The reader's offset is used as an index into data, so data must be the start of the buffer
    // the reader was made on.
    const size_t start = reader.Offset();
    const void* end = std::memchr(data + start, 0, reader.Remaining());
    if (!end) {
        reader.Skip(reader.Remaining() + 1);  // fails the reader
        return false;
    }
    const size_t length = size_t(static_cast<const uint8_t*>(end) - (data + start));
    out.assign(reinterpret_cast<const char*>(data + start), length);
    reader.Skip(length + 1);
    return true;
}

// The limit of nine digits keeps the later conversion small. Longer digit strings are not taken as
// numbers, and GotoFrame2 then treats them as labels.
bool IsDigits(const std::string& text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

const char* CTimelineScript::VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kSteers: return "the movie's scripts only steer its timelines";
    case Verdict::kDamaged: return "the movie's scripts are damaged";
    case Verdict::kClock: return "the movie reads the clock";
    case Verdict::kRandom: return "the movie uses random numbers";
    case Verdict::kMouse: return "the movie follows the mouse";
    case Verdict::kKeys: return "the movie reads the keyboard";
    case Verdict::kSound: return "the movie reads its sound";
    case Verdict::kVariable: return "the movie reads a variable";
    case Verdict::kNetwork: return "the movie loads from the network";
    case Verdict::kSharedObject: return "the movie uses shared objects";
    case Verdict::kOther: return "the movie's scripts do more than steer its timelines";
    }
    return "";
}

void CTimelineScript::Read(const uint8_t* data, size_t size)
{
    *this = CTimelineScript();
    ByteReader reader(data, size);
    while (reader.Remaining() > 0) {
        const uint8_t code = reader.U8();
        if (code == kEnd)
            break;
        const uint16_t length = code >= kHasLength ? reader.U16() : 0;
        // Checked before the body is handed on, so ReadAction gets only bytes that lie inside the
        // script.
        if (!reader.Ok() || length > reader.Remaining()) {
            m_verdict = Verdict::kDamaged;
            break;
        }
        const uint8_t* body = data + reader.Offset();
        // The reader moves on by the record's own length, however much of the body ReadAction
        // uses, so the next action starts at the right place.
        reader.Skip(length);
        // Once refused, the rest is still read for a name that says more than "a variable".
        if (!ReadAction(code, body, length)) {
            // Damage replaces whatever verdict an earlier action left.
            m_verdict = Verdict::kDamaged;
            break;
        }
    }
    // Steps gathered before a refusal are only part of what the script does, so they are dropped
    // and nobody can follow them.
    if (m_verdict != Verdict::kSteers)
        m_steps.clear();
}

// The first refusal sticks, except that a vague one (kVariable, kOther) gives way once to a
// telling one. A script that reads an unknown variable, then the clock, then the mouse goes from
// kVariable to kClock and stays there. No call here leads back to kSteers.
void CTimelineScript::Refuse(Verdict verdict)
{
    const bool telling = verdict != Verdict::kVariable && verdict != Verdict::kOther;
    if (m_verdict == Verdict::kSteers || (telling && !m_bHinted)) {
        m_verdict = verdict;
        m_bHinted = telling;
    }
}

CTimelineScript::Value CTimelineScript::Pop()
{
    // Taking from an empty stack gives a default Value, so a script that pops too much is not
    // treated as damaged.
    if (m_stack.empty())
        return Value();
    Value top = std::move(m_stack.back());
    m_stack.pop_back();
    return top;
}

// Only looks at the top of the stack, so it has to be called before the action pops its operands
// or pushes its result. kOther means that the name gives no hint.
CTimelineScript::Verdict CTimelineScript::HintOfTop() const
{
    if (m_stack.empty() || m_stack.back().kind != Value::Kind::kString)
        return Verdict::kOther;
    std::string name = m_stack.back().text;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const Hint& hint : kHints)
        if (name == hint.name)
            return hint.verdict;
    return Verdict::kOther;
}

// One record can hold several values; they are pushed in file order, so the last one ends on top.
// False when a value is cut short or its type is unknown.
bool CTimelineScript::ReadPush(const uint8_t* data, size_t size)
{
    ByteReader reader(data, size);
    while (reader.Ok() && reader.Remaining() > 0) {
        Value value;
        const uint8_t type = reader.U8();
        switch (type) {
        case kPushString:
            value.kind = Value::Kind::kString;
            if (!ReadString(reader, data, value.text))
                return false;
            break;
        case kPushFloat: {
            const uint32_t bits = reader.U32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            value.kind = Value::Kind::kNumber;
            value.number = f;
            break;
        }
        case kPushNull:
        case kPushUndefined: break;
        case kPushRegister:
            reader.U8();
            // Register contents are not followed, so the script is refused, but a value is still
            // pushed to keep the stack depth right.
            Refuse(Verdict::kVariable);
            break;
        // The byte is read only to step over it; the boolean's value is not kept.
        case kPushBoolean: reader.U8(); break;
        case kPushDouble: {
            // The high half is read in a statement of its own because the operands of | may be
            // evaluated in either order. For 1.0 the bytes are 00 00 F0 3F 00 00 00 00, which
            // gives high = 0x3FF00000 and a low half of zero.
            const uint64_t high = reader.U32();
            const uint64_t bits = (high << 32) | reader.U32();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            value.kind = Value::Kind::kNumber;
            value.number = d;
            break;
        }
        case kPushInteger:
            value.kind = Value::Kind::kNumber;
            value.number = reader.I32();
            break;
        case kPushConstant8:
        case kPushConstant16: {
            const uint16_t index = type == kPushConstant8 ? reader.U8() : reader.U16();
            // An index beyond the pool is not damage: the value stays a default one, with no text.
            if (index < m_pool.size()) {
                value.kind = Value::Kind::kString;
                value.text = m_pool[index];
            }
            break;
        }
        // The size of an unknown type is not known either, so nothing after it in the record could
        // be read.
        default: return false;
        }
        m_stack.push_back(std::move(value));
    }
    return reader.Ok();
}

// One action; false when its record is damaged.
bool CTimelineScript::ReadAction(uint8_t code, const uint8_t* data, size_t size)
{
    ByteReader reader(data, size);
    // Cases that break record this step at the end of the method; cases that return record none.
    Step step{Op::kStop};
    switch (code) {
    case kNextFrame: step.op = Op::kNextFrame; break;
    case kPrevFrame: step.op = Op::kPrevFrame; break;
    case kPlay: step.op = Op::kPlay; break;
    case kStop: step.op = Op::kStop; break;
    // Silencing sounds leaves the picture alone, so it neither adds a step nor refuses the script.
    case kStopSounds: return true;
    case kPop:
    case kTrace: Pop(); return true;
    case kPushDuplicate:
        if (!m_stack.empty())
            m_stack.push_back(m_stack.back());
        return true;
    case kStackSwap:
        if (m_stack.size() >= 2)
            std::swap(m_stack[m_stack.size() - 1], m_stack[m_stack.size() - 2]);
        return true;
    case kPush: return ReadPush(data, size);
    case kConstantPool: {
        // A new pool replaces the old one entirely. Strings pushed earlier are copies and keep
        // their text.
        m_pool.assign(reader.U16(), std::string());
        for (std::string& entry : m_pool)
            if (!ReadString(reader, data, entry))
                return false;
        return reader.Ok();
    }
    case kWaitForFrame:  // a movie played from a file has all its frames: nothing is skipped
        // Read has already moved past the record, so this skip only checks that its three bytes
        // are there.
        reader.Skip(3);
        return reader.Ok();
    case kWaitForFrame2:
        Pop();
        reader.Skip(1);
        return reader.Ok();
    case kGotoFrame:
        step.op = Op::kGotoFrame;
        // Already counted from 0, unlike the number GotoFrame2 pops.
        step.frame = reader.U16();
        if (!reader.Ok())
            return false;
        break;
    case kGoToLabel:
    case kSetTarget:
        step.op = code == kGoToLabel ? Op::kGotoLabel : Op::kSetTarget;
        if (!ReadString(reader, data, step.name))
            return false;
        break;
    case kSetTarget2: {
        Value target = Pop();
        // Only a constant string names a target that can be known without running the script.
        if (target.kind != Value::Kind::kString) {
            Refuse(Verdict::kOther);
            return true;
        }
        step.op = Op::kSetTarget;
        step.name = std::move(target.text);
        break;
    }
    case kGotoFrame2: {
        const uint8_t flags = reader.U8();
        const uint16_t bias = (flags & kGotoSceneBias) ? reader.U16() : 0;
        if (!reader.Ok())
            return false;
        Value frame = Pop();
        step.play = (flags & kGotoPlay) != 0;
        // Digits in a string count as a frame number: "12" goes to frame 11, counted from 0.
        if (frame.kind == Value::Kind::kString && IsDigits(frame.text)) {
            frame.kind = Value::Kind::kNumber;
            frame.number = std::stod(frame.text);
        }
        // Only whole numbers from 1 to 65535 are accepted; a NaN fails the comparisons. With 5 on
        // the stack and a bias of 10, the step goes to 5 - 1 + 10 = 14.
        if (frame.kind == Value::Kind::kNumber && frame.number >= 1 && frame.number < 65536
            && frame.number == std::floor(frame.number)) {
            step.op = Op::kGotoFrame;  // the popped number counts from 1
            step.frame = uint32_t(frame.number) - 1 + bias;
        } else if (frame.kind == Value::Kind::kString && !frame.text.empty()
                   && frame.text.find_first_of(":/.") == std::string::npos) {
            // A text with ':', '/' or '.' may be a path to another timeline, so it is not taken as
            // a plain label.
            step.op = Op::kGotoLabel;
            step.name = std::move(frame.text);
        } else {
            // A value of unknown kind is reported as a variable. A fraction, a number out of
            // range, an empty text or a path is known but cannot be followed, hence kOther.
            Refuse(frame.kind == Value::Kind::kOther ? Verdict::kVariable : Verdict::kOther);
            return true;
        }
        break;
    }
    case kGetTime:
        Refuse(Verdict::kClock);
        m_stack.push_back(Value());
        return true;
    case kRandomNumber:
        // Takes off the upper limit, which the result then replaces.
        Pop();
        Refuse(Verdict::kRandom);
        m_stack.push_back(Value());
        return true;
    case kGetUrl:
    case kGetUrl2: Refuse(Verdict::kNetwork); return true;
    case kStartDrag:
    case kEndDrag: Refuse(Verdict::kMouse); return true;
    case kGetProperty: {
        // The property number is on top, with the target clip below it.
        const Value index = Pop();
        Pop();
        const bool mouse = index.kind == Value::Kind::kNumber
            && (index.number == kPropertyXMouse || index.number == kPropertyYMouse);
        Refuse(mouse ? Verdict::kMouse : Verdict::kVariable);
        m_stack.push_back(Value());
        return true;
    }
    case kGetVariable:
    case kGetMember: {
        // The hint is read while the name is still on top. Reading "Key" gives kKeys; a name not
        // in the table gives kVariable.
        const Verdict hint = HintOfTop();
        Refuse(hint != Verdict::kOther ? hint : Verdict::kVariable);
        Pop();
        // GetMember also takes the object below the name, which GetVariable does not have.
        if (code == kGetMember)
            Pop();
        m_stack.push_back(Value());
        return true;
    }
    case kCallFunction:
    case kCallMethod:
    case kNewObject:
    case kNewMethod:
        // The top is the name of the function, class or method, so creating a "Date" is reported
        // as the clock. The name and arguments stay on the stack: the script is refused by now,
        // and the stack serves only to find a better hint.
        Refuse(HintOfTop());
        m_stack.push_back(Value());
        return true;
    // An unlisted action refuses the script but is not damage, since Read has already stepped over
    // its body.
    default: Refuse(Verdict::kOther); return true;
    }
    // After a refusal no more steps are kept, though the actions are still read.
    if (m_verdict == Verdict::kSteers)
        m_steps.push_back(std::move(step));
    return true;
}
